// Internal to the module: the library's data calls in a host storage type,
// and the string rooms they fill and read (data_calls.cpp).
//
//     ncdf_get(cdfid, varid, ncdf_type_of(type)->memory, start, count, nullptr, data);
#pragma once

#include <netcdf.h>

#include <cstddef>

#include "vyr_host.h"

// A version-3 call's status as the version-2 interface reports it: a system
// error (a positive errno) is NC_SYSERR, errno keeping the cause.
inline int ncdf_v2_code(int status) { return status > 0 ? NC_SYSERR : status; }

// The native call when memory is the variable's own type, else the typed
// call that converts. stride null is a contiguous selection. For NC_STRING,
// data is a char *[] (filled by the get, which allocates each string).
// Return the library's status, a system error as NC_SYSERR (ncdf_v2_code).
int ncdf_get(int cdfid, int varid, nc_type memory, const size_t *start, const size_t *count,
             const ptrdiff_t *stride, void *data);
int ncdf_put(int cdfid, int varid, nc_type memory, const size_t *start, const size_t *count,
             const ptrdiff_t *stride, const void *data);
int ncdf_get_att(int cdfid, int varid, const char *name, nc_type memory, void *data);
int ncdf_put_att(int cdfid, int varid, const char *name, nc_type type, nc_type memory, size_t len,
                 const void *data);

// The n strings the library allocated in got, stored into the host slots
// dst and each freed; every one is freed before the first host call, so that
// an abandoned call loses none. NC_NOERR, or NC_ENOMEM (all freed, nothing
// stored) when there is no memory to hold their texts.
int ncdf_take_strings(char **got, VYR_STRING *dst, VYR_MEMINT n);

// A pointer to the text of each of the n host strings of src ("" for an
// empty one), in a temporary the caller releases (*holder); for
// ncdf_put and ncdf_put_att of NC_STRING.
const char **ncdf_string_pointers(const VYR_STRING *src, VYR_MEMINT n, VYR_VPTR *holder);

// A room of n pointers for ncdf_get of NC_STRING, in a temporary the caller
// releases (*holder), so that an abandoned call leaks none of it.
char **ncdf_pointer_room(VYR_MEMINT n, VYR_VPTR *holder);
