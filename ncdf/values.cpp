// Host values as the routines take them apart and hand them back: dimension
// vectors reversed into the library's order, 64-bit sizes, data addresses,
// byte lengths and strings stored into the caller's variables.
//
//     long *dims = revdims(argv[2], &longform, &n, nullptr);
//     int64_t size = VYR_NCDFInt64Scalar(argv[2]);
#include "values.h"

#include <climits>

#include "types.h"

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

int message_int(int64_t n) {
    if (n > INT_MAX) return INT_MAX;
    if (n < INT_MIN) return INT_MIN;
    return static_cast<int>(n);
}

int64_t VYR_NCDFInt64Scalar(VYR_VPTR v) {
    VYR_VarEnsureSimple(v);
    VYR_VPTR c = VYR_VarTypeConvert(v, VYR_TYP_INT64);
    int64_t n = c->value.l64;
    if (c != v) VYR_Deltmp(c);
    return n;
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
    if (v->type == VYR_TYP_STRING) return v->value.str.slen ? v->value.str.slen + 1 : 0;
    return static_cast<int>(ncdf_host_width(v->type));
}
