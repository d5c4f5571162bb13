// Internal to the module: many files as one dataset (aggregate.cpp).
//
// NCDF_OPEN of a list of files opens the first as the dataset the id names
// (every inquiry answers from it) and records the others, joined along one
// dimension of the root group. Only the joined dimension's length (the sum)
// and the reads of joined variables need to know: ncdf_diminq reads the
// length from the dataset's entry, NCDF_VARGET asks ncdf_agg_joins and reads
// through ncdf_agg_read. The record (ncdf_joined) is the dataset entry's,
// plain data from malloc, freed with the entry when the dataset closes.
//
//     int k;
//     if (ncdf_agg_joins(cdfid, varid, var, &k)) ...   // read through ncdf_agg_read
#pragma once

#include <cstdint>

#include "hyperslab.h"
#include "vyr_host.h"

// NCDF_OPEN of a STRING array of paths (AGGDIM=, /NOWRITE; /WRITE refused).
VYR_VPTR ncdf_agg_open(int argc, VYR_VPTR argv[], VYR_KW_ARGS *argk);

// Whether v, NCDF_OPEN's first argument, is a list of files (a STRING array).
bool ncdf_agg_is_list(VYR_VPTR v);

// Whether a variable of cdfid is joined: true, with the position of the
// joined dimension among its dimensions (netCDF order), when it has it.
bool ncdf_agg_joins(int cdfid, int varid, const ncdf_var &var, int *k);

// Reads the selection sel of a joined variable (k the joined dimension's
// position) into data, elements of the host type host, each file's share
// from that file (the same group, the variable of the same name) with
// read(ncid, varid, var, piece selection, into, context): the same read as
// for one file. Time values in units that differ from the first file's are
// converted to the first file's (refused in another calendar); read without
// /DECODE (decoded false), a variable packed otherwise than in the first
// file is refused. Returns the first failure's status; past the joined
// dimension's end, NC_EINVALCOORDS.
typedef int (*ncdf_agg_reader)(int ncid, int varid, const ncdf_var &var, const ncdf_selection &sel, void *into,
                               void *context);
int ncdf_agg_read(int cdfid, int varid, const ncdf_var &var, const ncdf_selection &sel, int k, int host,
                  bool decoded, void *data, ncdf_agg_reader read, void *context);

// NCDF_AGGINQ(id): {FILES, DIM, LENGTHS}.
VYR_VPTR VYR_ncdf_agginq(int argc, VYR_VPTR argv[], VYR_KW_ARGS *argk);
