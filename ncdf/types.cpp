// netCDF types and the host values that carry data to and from the library:
// the type keywords shared by NCDF_VARDEF and the attribute routines, the
// table of the atomic types with the library calls that move their data in
// the host's storage, the reversal of host-order dimension vectors, and the
// small value helpers.
//
//     VYR_KWProcessByAddr(argc, argv, argk, nc_type_keywords, args, 1, &kwfree);
//     int type = get_type(NC_FLOAT);           // after the keyword processing
//     ncdf_get(cdfid, varid, ncdf_type_of(type)->memory, start, count, nullptr, data);
#include <strings.h>

#include <climits>
#include <cstring>

#include "ncdf.h"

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

namespace {

static_assert(NC_UBYTE == 7 && NC_USHORT == 8 && NC_UINT == 9 && NC_INT64 == 10 && NC_UINT64 == 11 &&
              NC_STRING == 12, "the table below is indexed by nc_type");

// Indexed by nc_type. The flags are tested in this order, the classic six
// first, as they always were.
const ncdf_type types[NCDF_LAST_TYPE + 1] = {
    /* NC_NAT    */ {"UNKNOWN", VYR_TYP_UNDEF,  NC_NAT,    nullptr},
    /* NC_BYTE   */ {"BYTE",    VYR_TYP_BYTE,   NC_BYTE,   &is_byte},
    /* NC_CHAR   */ {"CHAR",    VYR_TYP_BYTE,   NC_CHAR,   &is_char},
    /* NC_SHORT  */ {"SHORT",   VYR_TYP_INT,    NC_SHORT,  &is_short},
    /* NC_INT    */ {"LONG",    VYR_TYP_LONG,   NC_INT,    &is_long},
    /* NC_FLOAT  */ {"FLOAT",   VYR_TYP_FLOAT,  NC_FLOAT,  &is_float},
    /* NC_DOUBLE */ {"DOUBLE",  VYR_TYP_DOUBLE, NC_DOUBLE, &is_double},
    /* NC_UBYTE  */ {"UBYTE",   VYR_TYP_BYTE,   NC_UBYTE,  &is_ubyte},   // the same bits
    /* NC_USHORT */ {"USHORT",  VYR_TYP_LONG,   NC_INT,    &is_ushort},
    /* NC_UINT   */ {"UINT",    VYR_TYP_INT64,  NC_INT64,  &is_uint},
    /* NC_INT64  */ {"INT64",   VYR_TYP_INT64,  NC_INT64,  &is_int64},
    /* NC_UINT64 */ {"UINT64",  VYR_TYP_INT64,  NC_INT64,  &is_uint64},  // above INT64: NC_ERANGE
    /* NC_STRING */ {"STRING",  VYR_TYP_STRING, NC_STRING, nullptr},     // TYPE='STRING' only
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

int get_type(int default_type) {
    int set = 0;
    int flagged = NC_NAT;
    for (int t = NC_BYTE; t <= NCDF_LAST_TYPE; t++) {
        const int *flag = types[t].flag;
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

namespace {

// The library's calls by storage type, as they return their status.
int get_in(int cdfid, int varid, nc_type memory, const size_t *start, const size_t *count,
           const ptrdiff_t *stride, void *data) {
    switch (memory) {
    case NC_INT: {
        auto *d = static_cast<int *>(data);
        return stride ? nc_get_vars_int(cdfid, varid, start, count, stride, d)
                      : nc_get_vara_int(cdfid, varid, start, count, d);
    }
    case NC_INT64: {
        auto *d = static_cast<long long *>(data);
        return stride ? nc_get_vars_longlong(cdfid, varid, start, count, stride, d)
                      : nc_get_vara_longlong(cdfid, varid, start, count, d);
    }
    case NC_STRING: {
        auto *d = static_cast<char **>(data);
        return stride ? nc_get_vars_string(cdfid, varid, start, count, stride, d)
                      : nc_get_vara_string(cdfid, varid, start, count, d);
    }
    default: // the variable's own type
        return stride ? nc_get_vars(cdfid, varid, start, count, stride, data)
                      : nc_get_vara(cdfid, varid, start, count, data);
    }
}

int put_in(int cdfid, int varid, nc_type memory, const size_t *start, const size_t *count,
           const ptrdiff_t *stride, const void *data) {
    switch (memory) {
    case NC_INT: {
        const auto *d = static_cast<const int *>(data);
        return stride ? nc_put_vars_int(cdfid, varid, start, count, stride, d)
                      : nc_put_vara_int(cdfid, varid, start, count, d);
    }
    case NC_INT64: {
        const auto *d = static_cast<const long long *>(data);
        return stride ? nc_put_vars_longlong(cdfid, varid, start, count, stride, d)
                      : nc_put_vara_longlong(cdfid, varid, start, count, d);
    }
    case NC_STRING: {
        auto **d = const_cast<const char **>(static_cast<const char *const *>(data));
        return stride ? nc_put_vars_string(cdfid, varid, start, count, stride, d)
                      : nc_put_vara_string(cdfid, varid, start, count, d);
    }
    default:
        return stride ? nc_put_vars(cdfid, varid, start, count, stride, data)
                      : nc_put_vara(cdfid, varid, start, count, data);
    }
}

int get_att_in(int cdfid, int varid, const char *name, nc_type memory, void *data) {
    switch (memory) {
    case NC_INT: return nc_get_att_int(cdfid, varid, name, static_cast<int *>(data));
    case NC_INT64: return nc_get_att_longlong(cdfid, varid, name, static_cast<long long *>(data));
    case NC_STRING: return nc_get_att_string(cdfid, varid, name, static_cast<char **>(data));
    default: return nc_get_att(cdfid, varid, name, data);
    }
}

int put_att_in(int cdfid, int varid, const char *name, nc_type type, nc_type memory, size_t len,
               const void *data) {
    switch (memory) {
    case NC_INT: return nc_put_att_int(cdfid, varid, name, type, len, static_cast<const int *>(data));
    case NC_INT64:
        return nc_put_att_longlong(cdfid, varid, name, type, len, static_cast<const long long *>(data));
    case NC_STRING:
        return nc_put_att_string(cdfid, varid, name, len,
                                 const_cast<const char **>(static_cast<const char *const *>(data)));
    default: return nc_put_att(cdfid, varid, name, type, len, data);
    }
}

} // namespace

// The version-2 interface reports a system error (a positive errno) as
// NC_SYSERR, leaving the cause in errno; these calls report as it does.
int ncdf_get(int cdfid, int varid, nc_type memory, const size_t *start, const size_t *count,
             const ptrdiff_t *stride, void *data) {
    return ncdf_v2_code(get_in(cdfid, varid, memory, start, count, stride, data));
}

int ncdf_put(int cdfid, int varid, nc_type memory, const size_t *start, const size_t *count,
             const ptrdiff_t *stride, const void *data) {
    return ncdf_v2_code(put_in(cdfid, varid, memory, start, count, stride, data));
}

int ncdf_get_att(int cdfid, int varid, const char *name, nc_type memory, void *data) {
    return ncdf_v2_code(get_att_in(cdfid, varid, name, memory, data));
}

int ncdf_put_att(int cdfid, int varid, const char *name, nc_type type, nc_type memory, size_t len,
                 const void *data) {
    return ncdf_v2_code(put_att_in(cdfid, varid, name, type, memory, len, data));
}

void ncdf_take_strings(char **got, VYR_STRING *dst, VYR_MEMINT n) {
    for (VYR_MEMINT i = 0; i < n; i++) {
        VYR_StrStore(&dst[i], got[i] ? got[i] : "");
        nc_free_string(1, &got[i]); // one by one: each is gone once it is stored
        got[i] = nullptr;
    }
}

// The pointer rooms are host LONG64 vectors: a pointer has their width, and a
// temporary of the call's frame is reclaimed when a message abandons it.
static_assert(sizeof(char *) == sizeof(int64_t));

char **ncdf_pointer_room(VYR_MEMINT n, VYR_VPTR *holder) {
    return reinterpret_cast<char **>(VYR_MakeTempVector(VYR_TYP_INT64, n, VYR_ARR_INI_ZERO, holder));
}

const char **ncdf_string_pointers(const VYR_STRING *src, VYR_MEMINT n, VYR_VPTR *holder) {
    auto **p = const_cast<const char **>(ncdf_pointer_room(n, holder));
    for (VYR_MEMINT i = 0; i < n; i++) p[i] = src[i].slen ? src[i].s : "";
    return p;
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
    case VYR_TYP_INT64: return 8;
    case VYR_TYP_STRING: return v->value.str.slen ? v->value.str.slen + 1 : 0;
    default: return 0;
    }
}
