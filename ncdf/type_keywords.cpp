// The type keywords that NCDF_VARDEF and the attribute routines share, and
// the type they name: one of the flags (/SHORT, /UINT64, ...) or TYPE= with
// any type's name, STRING included.
//
//     type_keys keys;
//     int n = take_type_keywords(argc, argv, argk, TYPE_KW_TYPES, args, &kwfree, &keys);
//     int type = get_type(keys, NC_FLOAT);
#include "type_keywords.h"

#include "ids.h"
#include "messages.h"
#include "types.h"

namespace {

// The host writes the type keywords here, as its keyword interface needs
// static targets; take_type_keywords copies them out at once.
type_keys type_box;

// STRING has no flag: /S must stay SHORT's.
// clang-format off
const VYR_KW_PAR nc_type_keywords[] = {
    {"",       0,            0,              0,             nullptr,             nullptr},
    {"BYTE",   VYR_TYP_LONG, TYPE_KW_TYPES,  VYR_KW_F_FLAG, nullptr,             &type_box.flag[NC_BYTE]},
    {"CHAR",   VYR_TYP_LONG, TYPE_KW_TYPES,  VYR_KW_F_FLAG, nullptr,             &type_box.flag[NC_CHAR]},
    {"DOUBLE", VYR_TYP_LONG, TYPE_KW_TYPES,  VYR_KW_F_FLAG, nullptr,             &type_box.flag[NC_DOUBLE]},
    {"FLOAT",  VYR_TYP_LONG, TYPE_KW_TYPES,  VYR_KW_F_FLAG, nullptr,             &type_box.flag[NC_FLOAT]},
    {"GLOBAL", VYR_TYP_LONG, TYPE_KW_GLOBAL, VYR_KW_F_FLAG, nullptr,             &type_box.global},
    {"INT64",  VYR_TYP_LONG, TYPE_KW_TYPES,  VYR_KW_F_FLAG, nullptr,             &type_box.flag[NC_INT64]},
    {"LENGTH", VYR_TYP_LONG, TYPE_KW_LENGTH, VYR_KW_F_IN,   &type_box.has_length, &type_box.length},
    {"LONG",   VYR_TYP_LONG, TYPE_KW_TYPES,  VYR_KW_F_FLAG, nullptr,             &type_box.flag[NC_INT]},
    {"NONULL", VYR_TYP_LONG, TYPE_KW_TYPES,  VYR_KW_F_FLAG, nullptr,             &type_box.nonull},
    {"SHORT",  VYR_TYP_LONG, TYPE_KW_TYPES,  VYR_KW_F_FLAG, nullptr,             &type_box.flag[NC_SHORT]},
    {"TEXT",   VYR_TYP_LONG, TYPE_KW_TEXT,   VYR_KW_F_FLAG, nullptr,             &type_box.text},
    {"TYPE",   VYR_TYP_LONG, TYPE_KW_TYPES,  VYR_KW_F_IN,   nullptr,             &type_box.type_name},
    {"UBYTE",  VYR_TYP_LONG, TYPE_KW_TYPES,  VYR_KW_F_FLAG, nullptr,             &type_box.flag[NC_UBYTE]},
    {"UINT",   VYR_TYP_LONG, TYPE_KW_TYPES,  VYR_KW_F_FLAG, nullptr,             &type_box.flag[NC_UINT]},
    {"UINT64", VYR_TYP_LONG, TYPE_KW_TYPES,  VYR_KW_F_FLAG, nullptr,             &type_box.flag[NC_UINT64]},
    {"USHORT", VYR_TYP_LONG, TYPE_KW_TYPES,  VYR_KW_F_FLAG, nullptr,             &type_box.flag[NC_USHORT]},
    {nullptr,  0,            0,              0,             nullptr,             nullptr},
};
// clang-format on

} // namespace

int take_type_keywords(int argc, VYR_VPTR argv[], VYR_KW_ARGS *argk, int mask, VYR_VPTR *args, int *kwfree,
                       type_keys *keys) {
    int n = VYR_KWProcessByAddr(argc, argv, argk, nc_type_keywords, args, mask, kwfree);
    *keys = type_box;
    return n;
}

int get_type(const type_keys &keys, int default_type) {
    int set = 0;
    int flagged = NC_NAT;
    // In the order of the types, the classic six first, as they always were.
    for (int t = NC_BYTE; t <= NCDF_LAST_TYPE; t++) {
        if (!keys.flag[t]) continue;
        if (!set) flagged = t;
        set++;
    }
    if (set > 1) VYR_MessageFromBlock(vyr_netcdf_msg_block, VYR_M_NCDF_TOOMANY_TYPES, VYR_MSG_ERROR);
    if (!keys.type_name) return set ? flagged : default_type;

    const char *name = VYR_NCDFStringArg(keys.type_name);
    int named = type_by_name(name);
    if (named == NC_NAT)
        VYR_MessageFromBlock(vyr_netcdf_msg_block, VYR_M_NCDF_BADTYPENAME, VYR_MSG_ERROR, name,
                             type_name_list());
    if (set && named != flagged)
        VYR_MessageFromBlock(vyr_netcdf_msg_block, VYR_M_NCDF_TOOMANY_TYPES, VYR_MSG_ERROR);
    return named;
}
