// Internal to the module: a _FillValue written in its variable's own type
// (fill_values.cpp). The library takes a _FillValue of the variable's type
// only: a classic file in fill mode accepts another and then fails /ENDEF
// and its close (the file is lost), netCDF-4 refuses it after leaving a
// broken, empty one. NCDF_ATTPUT and NCDF_ATTCOPY convert the values to the
// variable's type instead, as Python's netCDF4 does, when the type holds
// each exactly (1e20 as FLOAT, -999.0 as SHORT), and refuse them before
// anything is written when it does not (2.5 for a LONG).
//
//     nc_type own;
//     if (fill_in_own_type(cdfid, varid, name, xtype, &own)) code = fill_put_host(...);
#pragma once

#include <netcdf.h>

#include <cstddef>

#include "vyr_host.h"

// Whether name is the _FillValue of a variable (not NC_GLOBAL) whose own
// type, put in *own, is another than xtype.
bool fill_in_own_type(int cdfid, int varid, const char *name, nc_type xtype, nc_type *own);

// Writes the first n values of value, a host value of the external type
// xtype (as NCDF_ATTPUT has made it), as the _FillValue of varid in its
// type own. Ends the call with VYR_M_NCDF_FILL_NOT_HELD, nothing written,
// when own does not hold one of them exactly. Returns the library's code.
int fill_put_host(int cdfid, int varid, nc_type own, nc_type xtype, VYR_VPTR value, size_t n);

// Copies the _FillValue of in_varid of in_cdfid, of type xtype and length n,
// onto out_varid of out_cdfid in its type own, under the same rule.
int fill_copy(int in_cdfid, int in_varid, nc_type xtype, size_t n, int out_cdfid, int out_varid, nc_type own);
