// Internal to the module: dataset, variable and dimension ids as the
// routines take them (ids.cpp). get_cdfid runs the one-time set-up
// (options.h).
//
//     int cdfid = get_cdfid(argv[0]);
//     int varid = get_varid(cdfid, argv[1]);   // -1 for a name not found
#pragma once

#include <netcdf.h>

#include "vyr_host.h"

struct ncdf_dataset; // dataset_table.h

// The dataset id held by v; ends the call when v is no scalar or names no
// open dataset.
int get_cdfid(VYR_VPTR v);

// get_cdfid, the id into *cdfid, and the entry of the table that it names.
ncdf_dataset *get_dataset(VYR_VPTR v, int *cdfid);

// The variable id held by v (a number, not checked) or named by v (a
// string, looked up). A name that is not found gives -1 and, when
// not_found is given, sets *not_found to 1 so that the caller can tell it
// from NC_GLOBAL (-1); otherwise *not_found is set to 0.
int get_varid(int cdfid, VYR_VPTR v, int *not_found = nullptr);

// The dimension id held by or named by v; -1 for a name not found.
int get_dimid(int cdfid, VYR_VPTR v);

// A LONG temporary holding result; ends the call with "Operation Failed."
// when result is -1 and report is nonzero.
VYR_VPTR ncdf_ok(int result, int report);

// The text of a scalar string argument, or "" for the empty string; ends
// the call when v is no simple scalar string.
const char *VYR_NCDFStringArg(VYR_VPTR v);
