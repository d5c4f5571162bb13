// The type keywords that NCDF_VARDEF and the attribute routines share, and
// the type they name: one of the flags (/SHORT, /UINT64, ...) or TYPE= with
// any type's name, STRING included.
//
//     VYR_KWProcessByAddr(argc, argv, argk, nc_type_keywords, args, 1, &kwfree);
//     int type = get_type(NC_FLOAT);           // after the keyword processing
#include "type_keywords.h"

#include "ids.h"
#include "messages.h"
#include "types.h"

int is_byte, is_char, is_short, is_long, is_float, is_double;
int is_ubyte, is_ushort, is_uint, is_int64, is_uint64;
int no_null, is_global, haslen, as_text;
VYR_VPTR att_len_v;
VYR_VPTR type_name_v;

// Mask 1: the types and NONULL; 2: GLOBAL; 4: LENGTH; 8: TEXT. Each routine
// enables its own groups. STRING has no flag: /S must stay SHORT's.
// clang-format off
const VYR_KW_PAR nc_type_keywords[] = {
    {"",       0,            0, 0,             nullptr, nullptr},
    {"BYTE",   VYR_TYP_LONG, 1, VYR_KW_F_FLAG, nullptr, &is_byte},
    {"CHAR",   VYR_TYP_LONG, 1, VYR_KW_F_FLAG, nullptr, &is_char},
    {"DOUBLE", VYR_TYP_LONG, 1, VYR_KW_F_FLAG, nullptr, &is_double},
    {"FLOAT",  VYR_TYP_LONG, 1, VYR_KW_F_FLAG, nullptr, &is_float},
    {"GLOBAL", VYR_TYP_LONG, 2, VYR_KW_F_FLAG, nullptr, &is_global},
    {"INT64",  VYR_TYP_LONG, 1, VYR_KW_F_FLAG, nullptr, &is_int64},
    {"LENGTH", VYR_TYP_LONG, 4, VYR_KW_F_IN,   &haslen, &att_len_v},
    {"LONG",   VYR_TYP_LONG, 1, VYR_KW_F_FLAG, nullptr, &is_long},
    {"NONULL", VYR_TYP_LONG, 1, VYR_KW_F_FLAG, nullptr, &no_null},
    {"SHORT",  VYR_TYP_LONG, 1, VYR_KW_F_FLAG, nullptr, &is_short},
    {"TEXT",   VYR_TYP_LONG, 8, VYR_KW_F_FLAG, nullptr, &as_text},
    {"TYPE",   VYR_TYP_LONG, 1, VYR_KW_F_IN,   nullptr, &type_name_v},
    {"UBYTE",  VYR_TYP_LONG, 1, VYR_KW_F_FLAG, nullptr, &is_ubyte},
    {"UINT",   VYR_TYP_LONG, 1, VYR_KW_F_FLAG, nullptr, &is_uint},
    {"UINT64", VYR_TYP_LONG, 1, VYR_KW_F_FLAG, nullptr, &is_uint64},
    {"USHORT", VYR_TYP_LONG, 1, VYR_KW_F_FLAG, nullptr, &is_ushort},
    {nullptr,  0,            0, 0,             nullptr, nullptr},
};
// clang-format on

int get_type(int default_type) {
    int set = 0;
    int flagged = NC_NAT;
    for (int t = NC_BYTE; t <= NCDF_LAST_TYPE; t++) {
        const int *flag = ncdf_type_of(t)->flag;
        if (!flag || !*flag) continue;
        if (!set) flagged = t;
        set++;
    }
    if (set > 1) VYR_MessageFromBlock(vyr_netcdf_msg_block, VYR_M_NCDF_TOOMANY_TYPES, VYR_MSG_ERROR);
    if (!type_name_v) return set ? flagged : default_type;

    const char *name = VYR_NCDFStringArg(type_name_v);
    int named = type_by_name(name);
    if (named == NC_NAT)
        VYR_MessageFromBlock(vyr_netcdf_msg_block, VYR_M_NCDF_BADTYPENAME, VYR_MSG_ERROR, name,
                             type_name_list());
    if (set && named != flagged)
        VYR_MessageFromBlock(vyr_netcdf_msg_block, VYR_M_NCDF_TOOMANY_TYPES, VYR_MSG_ERROR);
    return named;
}
