// Internal to the module: the type keywords shared by NCDF_VARDEF and the
// attribute routines, and the type they name (type_keywords.cpp).
//
//     VYR_KWProcessByAddr(argc, argv, argk, nc_type_keywords, args, 1, &kwfree);
//     int type = get_type(NC_FLOAT);           // after the keyword processing
#pragma once

#include "vyr_host.h"

extern int is_byte, is_char, is_short, is_long, is_float, is_double;
extern int is_ubyte, is_ushort, is_uint, is_int64, is_uint64;
extern int no_null, is_global, haslen, as_text;
extern VYR_VPTR att_len_v;   // LENGTH, taken whole by VYR_NCDFInt64Scalar
extern VYR_VPTR type_name_v; // TYPE=, the caller's own value; null when absent
extern const VYR_KW_PAR nc_type_keywords[];

// The type that the type keywords name (a flag, or TYPE= with any type's
// name), or default_type when none is given; ends the call when two
// disagree or the name is no type's.
int get_type(int default_type);
