// Internal to the module: strided reads faster than the library's own
// strided call (strided.cpp).
//
//     if (ncdf_get_strided(cdfid, varid, var.type, r, sel.start, sel.count, sel.stride, data) == -1)
//         error_putget(ncerr, cdfid, varid);
#pragma once

#include <netcdf.h>

#include <cstddef>

// Reads the selection start, count, stride (netCDF order, rank entries) of
// a variable of the given type into data, in the variable's own type, and
// returns what ncvargetg(cdfid, varid, start, count, stride, null, data)
// returns: 0, or -1 with ncerr holding the library's code. The elements,
// the failures and their codes are those of that call: the enclosing data
// are read in pieces of bounded size and picked from in memory, where the
// library's call is slower than that, and that call itself answers every
// other case and every failure. Makes no host call.
int ncdf_get_strided(int cdfid, int varid, nc_type type, int rank, const long *start,
                     const long *count, const long *stride, void *data);

// The most scratch memory one strided read uses, in bytes.
constexpr size_t ncdf_strided_scratch_limit = size_t(16) << 20;
