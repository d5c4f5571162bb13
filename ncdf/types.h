// Internal to the module: the table of the netCDF atomic types, every fact
// of a type in one row: its name, the host values that carry its data, and
// what decoding, packing and converting writes know of it (types.cpp).
//
//     const ncdf_type *t = ncdf_type_of(var.type);     // null: no atomic type
//     if (t && t->numeric) ... t->host, t->memory ...
#pragma once

#include <netcdf.h>

#include <cstddef>

#include "vyr_host.h"

// One netCDF atomic type; its type keyword has its name (type_keywords.h).
// Types the library converts (USHORT, UINT, UINT64)
// cross in a host type of another width; the library's typed calls convert
// between the file and host storage of the type `memory`, with its range
// checks.
struct ncdf_type {
    const char *name;      // the DATATYPE name
    int host;              // the host type its data read into and are written from
    nc_type memory;        // the library's name for that host storage
    bool numeric;          // holds numbers (not text): decoded, packed, converted in pieces
    nc_type unsigned_view; // the type of the same width _Unsigned = "true" reads its bits as
    bool has_fill;         // whether it has a default fill value (bytes have none)
    long double fill;      // that value, which unwritten elements of a file in fill mode hold
    int decoded;           // the host type /DECODE gives: FLOAT, or DOUBLE where a float loses digits
};

constexpr int NCDF_LAST_TYPE = NC_STRING;

// The row of an atomic type (NC_BYTE to NC_STRING), or null for any other
// code: NC_NAT, a user-defined type (compound, vlen, enum, opaque).
const ncdf_type *ncdf_type_of(int type);

// The DATATYPE name of a type; "UNKNOWN" for what ncdf_type_of refuses.
const char *dataname(int type);

// The host type of a type's data; 0 for what ncdf_type_of refuses.
int host_type_of(int type);

// The type of a DATATYPE name (any case), or NC_NAT for none.
nc_type type_by_name(const char *name);

// The names of every atomic type, joined by ", ", for messages.
const char *type_name_list();

// The bytes of one element of a numeric host type (BYTE to INT64); 0 for
// the others (strings, structures, undefined).
size_t ncdf_host_width(int host_type);
