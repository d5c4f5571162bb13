// The table of the netCDF atomic types: one row per type, holding every fact
// the module knows of it, and the lookups by code and by name.
//
//     const ncdf_type *t = ncdf_type_of(var.type);     // null: no atomic type
//     nc_type named = type_by_name("ushort");          // NC_USHORT
#include "types.h"

#include <strings.h>

#include <cstring>

namespace {

static_assert(NC_UBYTE == 7 && NC_USHORT == 8 && NC_UINT == 9 && NC_INT64 == 10 && NC_UINT64 == 11 &&
              NC_STRING == 12, "the table below is indexed by nc_type");

constexpr int F = VYR_TYP_FLOAT, D = VYR_TYP_DOUBLE, U = VYR_TYP_UNDEF;

// Indexed by nc_type. The decoded type is DOUBLE where a float would lose
// digits of the stored values.
// clang-format off
const ncdf_type types[NCDF_LAST_TYPE + 1] = {
    //               name       host             memory      numeric   unsigned    fill?   fill             decoded
    /* NC_NAT    */ {"UNKNOWN",  VYR_TYP_UNDEF,   NC_NAT,     false,    NC_NAT,     false,  0,               U},
    /* NC_BYTE   */ {"BYTE",     VYR_TYP_BYTE,    NC_BYTE,    true,     NC_UBYTE,   false,  0,               F},
    /* NC_CHAR   */ {"CHAR",     VYR_TYP_BYTE,    NC_CHAR,    false,    NC_CHAR,    false,  0,               F},
    /* NC_SHORT  */ {"SHORT",    VYR_TYP_INT,     NC_SHORT,   true,     NC_USHORT,  true,   NC_FILL_SHORT,   F},
    /* NC_INT    */ {"LONG",     VYR_TYP_LONG,    NC_INT,     true,     NC_UINT,    true,   NC_FILL_INT,     F},
    /* NC_FLOAT  */ {"FLOAT",    VYR_TYP_FLOAT,   NC_FLOAT,   true,     NC_FLOAT,   true,   NC_FILL_FLOAT,   F},
    /* NC_DOUBLE */ {"DOUBLE",   VYR_TYP_DOUBLE,  NC_DOUBLE,  true,     NC_DOUBLE,  true,   NC_FILL_DOUBLE,  D},
    /* NC_UBYTE  */ {"UBYTE",    VYR_TYP_BYTE,    NC_UBYTE,   true,     NC_UBYTE,   false,  0,               F}, // the same bits
    /* NC_USHORT */ {"USHORT",   VYR_TYP_LONG,    NC_INT,     true,     NC_USHORT,  true,   NC_FILL_USHORT,  F},
    /* NC_UINT   */ {"UINT",     VYR_TYP_INT64,   NC_INT64,   true,     NC_UINT,    true,   NC_FILL_UINT,    D},
    /* NC_INT64  */ {"INT64",    VYR_TYP_INT64,   NC_INT64,   true,     NC_UINT64,  true,   NC_FILL_INT64,   D},
    /* NC_UINT64 */ {"UINT64",   VYR_TYP_INT64,   NC_INT64,   true,     NC_UINT64,  true,   NC_FILL_UINT64,  D}, // above INT64: NC_ERANGE
    /* NC_STRING */ {"STRING",   VYR_TYP_STRING,  NC_STRING,  false,    NC_STRING,  false,  0,               F}, // TYPE='STRING' only
};

// The width of each numeric host type.
const struct {
    int host;
    size_t width;
} host_widths[] = {
    {VYR_TYP_BYTE,   1},
    {VYR_TYP_INT,    2},
    {VYR_TYP_LONG,   4},
    {VYR_TYP_FLOAT,  4},
    {VYR_TYP_DOUBLE, 8},
    {VYR_TYP_INT64,  8},
};
// clang-format on

} // namespace

const ncdf_type *ncdf_type_of(int type) {
    return (type >= NC_BYTE && type <= NCDF_LAST_TYPE) ? &types[type] : nullptr;
}

const char *dataname(int type) {
    const ncdf_type *t = ncdf_type_of(type);
    return t ? t->name : types[NC_NAT].name;
}

int host_type_of(int type) {
    const ncdf_type *t = ncdf_type_of(type);
    return t ? t->host : VYR_TYP_UNDEF;
}

nc_type type_by_name(const char *name) {
    for (int t = NC_BYTE; t <= NCDF_LAST_TYPE; t++)
        if (strcasecmp(name, types[t].name) == 0) return static_cast<nc_type>(t);
    return NC_NAT;
}

const char *type_name_list() {
    static char list[128]; // made once from the table
    if (!list[0]) {
        for (int t = NC_BYTE; t <= NCDF_LAST_TYPE; t++) {
            if (t > NC_BYTE) std::strcat(list, ", ");
            std::strcat(list, types[t].name);
        }
    }
    return list;
}

size_t ncdf_host_width(int host_type) {
    for (const auto &w : host_widths)
        if (w.host == host_type) return w.width;
    return 0;
}
