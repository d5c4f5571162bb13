// Internal to the module: the type keywords shared by NCDF_VARDEF and the
// attribute routines, and the type they name (type_keywords.cpp).
//
//     type_keys keys;
//     int n = take_type_keywords(argc, argv, argk, 1, args, &kwfree, &keys);
//     int type = get_type(keys, NC_FLOAT);
#pragma once

#include "types.h"
#include "vyr_host.h"

// Enable masks of the type keywords: the type flags, TYPE= and NONULL;
// GLOBAL; LENGTH; TEXT. Each routine enables its own groups.
constexpr int TYPE_KW_TYPES = 1;
constexpr int TYPE_KW_GLOBAL = 2;
constexpr int TYPE_KW_LENGTH = 4;
constexpr int TYPE_KW_TEXT = 8;

// The type keywords of one call, as its caller gave them.
struct type_keys {
    int flag[NCDF_LAST_TYPE + 1]; // each type's flag (/BYTE ... /USHORT) by nc_type; STRING has none
    int nonull, global, text;
    int has_length;
    VYR_VPTR length;    // LENGTH, taken whole by VYR_NCDFInt64Scalar
    VYR_VPTR type_name; // TYPE=, the caller's own value; null when absent
};

// VYR_KWProcessByAddr of the type keywords that mask enables, the
// positional arguments into args and whether VYR_KWFree is due into
// *kwfree; the keywords go into *keys. Returns the positional count.
int take_type_keywords(int argc, VYR_VPTR argv[], VYR_KW_ARGS *argk, int mask, VYR_VPTR *args, int *kwfree,
                       type_keys *keys);

// The type that keys name (a flag, or TYPE= with any type's name), or
// default_type when none is given; ends the call when two disagree or the
// name is no type's.
int get_type(const type_keys &keys, int default_type);
