// Internal to the module: dataset, variable and dimension ids as the
// routines take them, and the module's options (ids.cpp). The routines run
// one at a time on the host's interpreter thread, so nothing here is locked.
//
// Every routine reaches the one-time set-up (ncdf_setup_once, directly or
// through get_cdfid) before its first call of the netCDF library.
//
//     int cdfid = get_cdfid(argv[0]);
//     int varid = get_varid(cdfid, argv[1]);   // -1 for a name not found
#pragma once

#include <netcdf.h>

#include "vyr_host.h"

extern int first_call; // whether the one-time set-up has run
extern int vyr_ncopts; // 2 verbose, 0 quiet

constexpr int NCDF_VERBOSE = 2;
inline bool ncdf_verbose() { return vyr_ncopts == NCDF_VERBOSE; }

// First call: verbose on, and the library made silent and non-fatal.
void ncdf_setup_once();

// The dataset id held by v; ends the call when v is no scalar or names no
// open dataset.
int get_cdfid(VYR_VPTR v);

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
