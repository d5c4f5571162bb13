// Internal to the module: the user-defined types of netCDF-4 files (enum,
// opaque, variable-length, compound) and the scalar conversions that fill
// values share with them (user_types.cpp, user_data.cpp).
//
//     ncdf_scalar_type st = ncdf_scalar_type_of(cdfid, type);  // an enum: its base
//     if (ncdf_is_user_type(var.type)) { ncdf_user_varget(c, out); return; }
#pragma once

#include <cstddef>

#include "data_calls.h"
#include "errors.h"
#include "groups.h"
#include "hyperslab.h"
#include "ids.h"
#include "messages.h"
#include "options.h"
#include "type_keywords.h"
#include "types.h"
#include "values.h"

// Whether a type id names a user-defined type (no atomic one).
inline bool ncdf_is_user_type(nc_type type) { return type > NC_MAX_ATOMIC_TYPE; }

// A variable as a message names it: the name the user gave, or the
// library's name for the id, or the id itself.
struct ncdf_var_label {
    int varid;
    ncdf_label label;
};
ncdf_var_label ncdf_resolve_var(int cdfid, VYR_VPTR given);

// The bytes of one value in a library type (atomic, or an enum's base);
// text is a STRING's, which the library allocates on a read.
union ncdf_external {
    signed char b;
    unsigned char ub;
    short s;
    unsigned short us;
    int i;
    unsigned u;
    long long i64;
    unsigned long long u64;
    float f;
    double d;
    char *text;
    char bytes[8];
};

// The atomic type whose values a type's data are (an enum's base; the type
// itself for an atomic one) and its host type; host 0 for the other
// user-defined types.
struct ncdf_scalar_type {
    nc_type atomic;
    int host;
};
ncdf_scalar_type ncdf_scalar_type_of(int cdfid, nc_type type);

// Bytes per element of a host type, a string slot's size for STRING.
size_t ncdf_slot_width(int host);

// One value of atomic type, as the host holds it (the type's host type); a
// UINT64 above the INT64 range keeps its bits.
void ncdf_external_to_host(nc_type atomic, const ncdf_external &ext, VYR_ALLTYPES *value);

// The scalar v (or a one-element array) as a value of type (atomic, or an
// enum whose base is atomic), into ext. False, with why filled, for what
// does not fit: no single value, a number outside the type's range, a
// value that is no member of the enum. A string's text is v's own.
bool ncdf_host_to_external(int cdfid, nc_type type, nc_type atomic, VYR_VPTR v, ncdf_external *ext,
                           char *why, size_t why_size);

// One element of host type at elt (a structure field's, say) as a value of
// atomic, into ext; false, with why filled, when it does not fit. A
// string's text is the host's own.
bool ncdf_host_element_to_external(int host, const char *elt, nc_type atomic, ncdf_external *ext, char *why,
                                   size_t why_size);

// The name of a type as DATATYPE gives it: an atomic type's DATATYPE name,
// a user-defined type's own name; "UNKNOWN" for what the library does not
// know. Into name (NC_MAX_NAME + 1 bytes).
void ncdf_type_label(int cdfid, nc_type type, char *name);

// Ends the call: the user-defined type of what (a variable, an attribute)
// is not supported for this use.
[[noreturn]] void ncdf_refuse_user_type(int cdfid, nc_type type, const char *what, const char *use);

// The type that keys name for NCDF_VARDEF, NCDF_ATTPUT and NCDF_TYPEDEF: a
// user-defined type of the dataset that TYPE= names, else get_type's.
int ncdf_type_from_keywords(int cdfid, const type_keys &keys, int default_type);

// The data routines on a variable of a user-defined type (user_data.cpp),
// called once putget_start has described the variable.
void ncdf_user_varget(putget_call &c, VYR_VPTR out, bool one);
void ncdf_user_varput(putget_call &c);

// The attribute routines on an attribute of a user-defined type: reads the
// len values of type into out; writes count values of value.
// With text, the attribute is refused as no text.
void ncdf_user_attget(int cdfid, int varid, const char *name, nc_type type, size_t len, VYR_VPTR out,
                      bool text);
int ncdf_user_attput(int cdfid, int varid, const char *name, nc_type type, VYR_VPTR value);
