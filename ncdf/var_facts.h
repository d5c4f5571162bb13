// Internal to the module: what the data routines know of the variables of
// the open datasets, kept between calls (var_facts.cpp).
//
// A variable's type, rank and dimensions never change while its dataset is
// open: netCDF adds variables and renames them but never redefines or
// removes one. So the facts, once asked of the library, serve every later
// call, until the dataset is closed or aborted (its id may then name another
// file). They are also forgotten when the dataset enters define mode and
// when a variable is renamed, which costs one inquiry afterwards.
//
//     const ncdf_var_facts *f = ncdf_facts_find(cdfid, varid);
//     if (!f) { ...inquire...; ncdf_facts_store(cdfid, varid, facts); }
//     ncdf_facts_forget(root);                 // at close, abort, define mode
#pragma once

#include <netcdf.h>

#include "vyr_host.h"

struct ncdf_var_facts {
    nc_type type;
    int rank; // at most VYR_MAX_ARRAY_DIM: larger ranks are not kept
    int dimids[VYR_MAX_ARRAY_DIM];
};

// The kept facts of variable varid of dataset or group id; null when none.
const ncdf_var_facts *ncdf_facts_find(int id, int varid);

// Keeps the facts of varid; without memory to keep them, does nothing.
void ncdf_facts_store(int id, int varid, const ncdf_var_facts &facts);

// Forgets the facts of every variable of the file whose root id is root,
// its groups' included, and those of its attributes (att_facts.h).
void ncdf_facts_forget(int root);
