// netCDF types and the host values that carry data to and from the library:
// the type keywords shared by NCDF_VARDEF and the attribute routines, the
// type tables, the reversal of host-order dimension vectors, and the small
// value helpers.
//
//     VYR_KWProcessByAddr(argc, argv, argk, nc_type_keywords, args, 1, &kwfree);
//     int type = get_type(NC_FLOAT);           // after the keyword processing
#include <climits>

#include "ncdf.h"

int is_byte, is_char, is_short, is_long, is_float, is_double;
int no_null, is_global, haslen;
VYR_VPTR att_len_v;

// Mask 1: the types and NONULL; 2: GLOBAL; 4: LENGTH. Each routine enables
// its own groups.
// clang-format off
const VYR_KW_PAR nc_type_keywords[] = {
    {"",       0,            0, 0,             nullptr, nullptr},
    {"BYTE",   VYR_TYP_LONG, 1, VYR_KW_F_FLAG, nullptr, &is_byte},
    {"CHAR",   VYR_TYP_LONG, 1, VYR_KW_F_FLAG, nullptr, &is_char},
    {"DOUBLE", VYR_TYP_LONG, 1, VYR_KW_F_FLAG, nullptr, &is_double},
    {"FLOAT",  VYR_TYP_LONG, 1, VYR_KW_F_FLAG, nullptr, &is_float},
    {"GLOBAL", VYR_TYP_LONG, 2, VYR_KW_F_FLAG, nullptr, &is_global},
    {"LENGTH", VYR_TYP_LONG, 4, VYR_KW_F_IN,   &haslen, &att_len_v},
    {"LONG",   VYR_TYP_LONG, 1, VYR_KW_F_FLAG, nullptr, &is_long},
    {"NONULL", VYR_TYP_LONG, 1, VYR_KW_F_FLAG, nullptr, &no_null},
    {"SHORT",  VYR_TYP_LONG, 1, VYR_KW_F_FLAG, nullptr, &is_short},
    {nullptr,  0,            0, 0,             nullptr, nullptr},
};

const char *const datanames[7] = {"UNKNOWN", "BYTE", "CHAR", "SHORT", "LONG", "FLOAT", "DOUBLE"};

const int vyr_types[7] = {
    VYR_TYP_UNDEF,  // none
    VYR_TYP_BYTE,   // NC_BYTE
    VYR_TYP_BYTE,   // NC_CHAR
    VYR_TYP_INT,    // NC_SHORT
    VYR_TYP_LONG,   // NC_LONG
    VYR_TYP_FLOAT,  // NC_FLOAT
    VYR_TYP_DOUBLE, // NC_DOUBLE
};
// clang-format on

int get_type(int default_type) {
    int set = is_byte + is_char + is_short + is_long + is_float + is_double;
    if (set == 0) return default_type;
    if (set > 1) VYR_MessageFromBlock(vyr_netcdf_msg_block, VYR_M_NCDF_TOOMANY_TYPES, VYR_MSG_ERROR);
    if (is_byte) return NC_BYTE;
    if (is_char) return NC_CHAR;
    if (is_short) return NC_SHORT;
    if (is_long) return NC_LONG;
    if (is_float) return NC_FLOAT;
    return NC_DOUBLE;
}

long *revdims(VYR_VPTR v, VYR_VPTR *longform, int *n, long *buffer) {
    static long own[VYR_MAX_ARRAY_DIM];
    if (!buffer) buffer = own;

    VYR_VPTR c = VYR_VarTypeConvert(v, VYR_TYP_INT64);
    if (c->flags & VYR_V_ARR) {
        *longform = c;
    } else {
        auto *d = reinterpret_cast<int64_t *>(VYR_MakeTempVector(VYR_TYP_INT64, 1, VYR_ARR_INI_ZERO, longform));
        d[0] = c->value.l64;
        if (c != v) VYR_Deltmp(c);
    }

    const VYR_ARRAY *arr = (*longform)->value.arr;
    // The count is checked before it is narrowed, so a huge vector cannot
    // wrap round to a small one.
    *n = arr->n_elts > VYR_MAX_ARRAY_DIM ? VYR_MAX_ARRAY_DIM + 1 : static_cast<int>(arr->n_elts);
    if (arr->n_elts > VYR_MAX_ARRAY_DIM) VYR_Message_BADARRDNUM(VYR_MSG_ERROR);

    const auto *elts = reinterpret_cast<const int64_t *>(arr->data);
    for (int i = 0; i < *n; i++) buffer[i] = elts[*n - 1 - i];
    return buffer;
}

int64_t VYR_NCDFInt64Scalar(VYR_VPTR v) {
    VYR_VarEnsureSimple(v);
    VYR_VPTR c = VYR_VarTypeConvert(v, VYR_TYP_INT64);
    int64_t n = c->value.l64;
    if (c != v) VYR_Deltmp(c);
    return n;
}

int ncdf_diminq(int cdfid, int dimid, char *name, long *size) {
    int r = ncdiminq(cdfid, dimid, name, size);
    size_t whole = 0;
    if (r != -1 && size && nc_inq_dimlen(cdfid, dimid, &whole) == NC_NOERR)
        *size = static_cast<long>(whole);
    return r;
}

void *VYR_NCDFValueAddr(VYR_VPTR v) {
    if (v->flags & VYR_V_ARR) return v->value.arr->data;
    if (v->type == VYR_TYP_STRING) return v->value.str.s;
    return &v->value;
}

void VYR_NCDFStrStore(const char *text, VYR_VPTR v) {
    if (v->flags & VYR_V_NOT_NAMED) VYR_MessageVE_NOEXPR(v, VYR_MSG_ERROR);
    VYR_VPTR t = VYR_Gettmp();
    t->flags |= VYR_V_DYNAMIC;
    t->type = VYR_TYP_STRING;
    t->value.str = VYR_STRING{};
    VYR_StrStore(&t->value.str, text);
    VYR_VarCopy(t, v);
}

int VYR_NCDFGetLen(VYR_VPTR v) {
    if (v->flags & VYR_V_ARR) {
        if (v->type == VYR_TYP_STRING) return 0;
        // No attribute or value of the classic format comes near 2 GiB;
        // saturate rather than wrap, so that a caller never sees a small or
        // negative length for a huge array.
        VYR_MEMINT len = v->value.arr->arr_len;
        return len > INT_MAX ? INT_MAX : static_cast<int>(len);
    }
    switch (v->type) {
    case VYR_TYP_BYTE: return 1;
    case VYR_TYP_INT: return 2;
    case VYR_TYP_LONG: return 4;
    case VYR_TYP_FLOAT: return 4;
    case VYR_TYP_DOUBLE: return 8;
    case VYR_TYP_STRING: return v->value.str.slen ? v->value.str.slen + 1 : 0;
    default: return 0;
    }
}
