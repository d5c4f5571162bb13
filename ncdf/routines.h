// Internal to the module: the implementations of the NCDF_ routines of
// routine_list.h, as the routine tables of module/ register them. Functions
// return a host temporary; procedures store their results into the caller's
// variables.
#pragma once

#include "vyr_host.h"

#define FUNCTION(name, impl, min, max, kw) VYR_VPTR VYR_ncdf_##impl(int argc, VYR_VPTR argv[], VYR_KW_ARGS *argk);
#define PROCEDURE(name, impl, min, max, kw) void VYR_ncdf_##impl(int argc, VYR_VPTR argv[], VYR_KW_ARGS *argk);
#include "routine_list.h"
#undef FUNCTION
#undef PROCEDURE

// The module's version and the netCDF library's, for the host (version.cpp).
const char *ncdf_version_text();
