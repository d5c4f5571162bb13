// Hyperslab selection: the COUNT, OFFSET and STRIDE keywords of the data
// routines, taken in from host order into the library's order, checked, and
// completed with the counts a read derives from the dimensions' lengths.
//
// The caller writes the vectors in host order (fastest-varying dimension
// first); the library reads them slowest-varying first. A vector longer than
// the variable's rank is reversed whole, so the caller's last `rank`
// elements count: OFFSET=[9,2,5] on a 2-D variable gives offsets 2 and 5.
//
//     take_keyword(KEY_OFFSET, c.keys.offset, c.sel.start, c.var.rank);
//     if (!c.keys.count) derive_read_counts(c.cdfid, c.varid, c.var, c.sel);
#include "hyperslab.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "data_calls.h"
#include "dataset_table.h"
#include "dim_inquiry.h"
#include "errors.h"
#include "ids.h"
#include "messages.h"
#include "options.h"
#include "values.h"

namespace {

// The host writes the keywords of a data routine here, as its keyword
// interface needs static targets; putget_start copies them into the call
// record at once, and nothing else reads them.
putget_keys putget_box;

// Each selection keyword hands over the caller's own value (VYR_KW_F_IN), so
// that a LONG COUNT can be left holding the counts a read used. DECODE and
// MISSING belong to the reads, ENCODE to NCDF_VARPUT: each routine sees only
// its own, so no prefix that works without them has become ambiguous.
// clang-format off
const VYR_KW_PAR putget_keywords[] = {
    {"COUNT",   VYR_TYP_LONG, 1, VYR_KW_F_IN,   nullptr, &putget_box.count},
    {"DECODE",  VYR_TYP_LONG, 4, VYR_KW_F_FLAG, nullptr, &putget_box.decode},
    {"ENCODE",  VYR_TYP_LONG, 8, VYR_KW_F_FLAG, nullptr, &putget_box.encode},
    {"MISSING", VYR_TYP_LONG, 4, VYR_KW_F_OUT,  nullptr, &putget_box.missing},
    {"OFFSET",  VYR_TYP_LONG, 3, VYR_KW_F_IN,   nullptr, &putget_box.offset},
    {"STRIDE",  VYR_TYP_LONG, 3, VYR_KW_F_IN,   nullptr, &putget_box.stride},
    {nullptr,   0,            0, 0,             nullptr, nullptr},
};
// clang-format on

// The checks of a keyword vector, by keyword, and its name in messages.
struct keyword_checks {
    const char *name;
    int too_few;  // fewer elements than the variable has dimensions
    int negative; // a negative element among those used
};

// clang-format off
const keyword_checks checks[] = {
    /* KEY_COUNT  */ {"COUNT",  VYR_M_NCDF_INSUFFICIENT_COUNT,  VYR_M_NCDF_NONEG_COUNT},
    /* KEY_OFFSET */ {"OFFSET", VYR_M_NCDF_INSUFFICIENT_OFFSET, VYR_M_NCDF_NONEG_OFFSET},
    /* KEY_STRIDE */ {"STRIDE", VYR_M_NCDF_INSUFFICIENT_STRIDE, VYR_M_NCDF_NONEG_STRIDE},
};
// clang-format on

// The host converts a float that is NaN, infinite or beyond the INT64 range
// to 0, so that OFFSET=0.0/0 would read element 0 without a word. Such an
// element among those the keyword uses ends the call instead, as it ends a
// subscript.
template <typename F>
void refuse_unfit(const keyword_checks &c, const F *elts, VYR_MEMINT n, int rank, bool front) {
    const VYR_MEMINT first = front ? 0 : n > rank ? n - rank : 0;
    const VYR_MEMINT end = front ? std::min<VYR_MEMINT>(n, rank) : n;
    for (VYR_MEMINT i = first; i < end; i++) {
        const double d = elts[i];
        if (d >= -0x1p63 && d < 0x1p63) continue;
        char text[40];
        std::snprintf(text, sizeof text, "%g", std::isnan(d) ? NAN : d); // "nan", as the host prints it
        const int msg = std::isfinite(d) ? VYR_M_NCDF_POSITION_BEYOND_INT64 : VYR_M_NCDF_POSITION_NOT_INTEGER;
        VYR_MessageFromBlock(vyr_netcdf_msg_block, msg, VYR_MSG_ERROR, c.name, text);
    }
}

} // namespace

void refuse_unfit_floats(ncdf_keyword which, VYR_VPTR value, int rank, bool front) {
    if (value->flags & VYR_V_STRUCT) return; // refused by the conversion
    const keyword_checks &c = checks[which];
    const bool array = value->flags & VYR_V_ARR;
    const void *data = array ? static_cast<const void *>(value->value.arr->data) : &value->value;
    const VYR_MEMINT n = array ? value->value.arr->n_elts : 1;
    if (value->type == VYR_TYP_FLOAT) refuse_unfit(c, static_cast<const float *>(data), n, rank, front);
    if (value->type == VYR_TYP_DOUBLE) refuse_unfit(c, static_cast<const double *>(data), n, rank, front);
}

ncdf_selection whole_first_elements() {
    ncdf_selection sel{};
    for (int i = 0; i < VYR_MAX_ARRAY_DIM; i++) sel.count[i] = sel.stride[i] = 1;
    return sel;
}

ncdf_slab slab_of(const ncdf_selection &sel, int rank) {
    ncdf_slab s{};
    for (int i = 0; i < rank; i++) {
        s.start[i] = static_cast<size_t>(sel.start[i]);
        s.count[i] = static_cast<size_t>(sel.count[i]);
        s.stride[i] = static_cast<ptrdiff_t>(sel.stride[i]);
    }
    return s;
}

void ncdf_first_piece(ncdf_pieces *p, const ncdf_selection &sel, int rank, long most) {
    const long *count = sel.count;
    int k = rank - 1;
    long inner = 1;
    while (k > 0 && count[k] <= most / inner) inner *= count[k--];
    p->k = k;
    p->inner = inner;
    p->block = std::max(1L, std::min(count[k], most / inner));
    p->j = 0;
    for (int i = 0; i < rank; i++) {
        p->idx[i] = 0;
        p->start[i] = sel.start[i];
        p->count[i] = i < k ? 1 : count[i];
    }
    p->first = p->n = 0;
}

bool ncdf_next_piece(ncdf_pieces *p, const ncdf_selection &sel) {
    const long *start = sel.start, *count = sel.count, *stride = sel.stride;
    const int k = p->k;
    p->first += p->n;
    if (p->j == count[k]) { // the next index of the dimensions before k
        int d = k - 1;
        while (d >= 0 && ++p->idx[d] == count[d]) {
            p->idx[d] = 0;
            p->start[d] = start[d];
            d--;
        }
        if (d < 0) return false;
        p->start[d] = start[d] + p->idx[d] * stride[d];
        p->j = 0;
    }
    p->count[k] = std::min(p->block, count[k] - p->j);
    p->start[k] = start[k] + p->j * stride[k];
    p->j += p->count[k];
    p->n = static_cast<size_t>(p->count[k]) * static_cast<size_t>(p->inner);
    return true;
}

ncdf_slab slab_of_piece(const ncdf_pieces &p, const ncdf_selection &sel, int rank) {
    ncdf_slab s{};
    for (int i = 0; i < rank; i++) {
        s.start[i] = static_cast<size_t>(p.start[i]);
        s.count[i] = static_cast<size_t>(p.count[i]);
        s.stride[i] = static_cast<ptrdiff_t>(sel.stride[i]);
    }
    return s;
}

void ncdf_inquire_var(int cdfid, int varid, ncdf_var *var) {
    ncerr = 0;
    if (const ncdf_var_facts *kept = ncdf_kept_var(cdfid, varid)) {
        var->type = kept->type;
        var->rank = kept->rank;
        std::memcpy(var->dimids, kept->dimids, sizeof var->dimids);
        return;
    }
    int natts = 0;
    // The rank first: a file may hold a variable of more dimensions than any
    // buffer of ours, and only a rank the host's arrays can take is asked for
    // its dimension ids.
    if (ncvarinq(cdfid, varid, nullptr, &var->type, &var->rank, nullptr, &natts) == -1)
        error_varinq(ncerr, cdfid, varid);
    if (var->rank > VYR_MAX_ARRAY_DIM) VYR_Message_BADARRDNUM(VYR_MSG_IO_ERROR);
    if (ncvarinq(cdfid, varid, nullptr, nullptr, nullptr, var->dimids, nullptr) == -1)
        error_varinq(ncerr, cdfid, varid);
    ncdf_var_facts facts{var->type, var->rank, {}};
    std::memcpy(facts.dimids, var->dimids, sizeof facts.dimids);
    ncdf_keep_var(cdfid, varid, facts);
}

namespace {

// The index of one element as the library takes it.
struct element_index {
    size_t at[VYR_MAX_ARRAY_DIM];
};

element_index index_of(int rank, const long *start) {
    element_index index{};
    for (int i = 0; i < rank; i++) index.at[i] = static_cast<size_t>(start[i]);
    return index;
}

} // namespace

int ncdf_get_element(int cdfid, int varid, int rank, const long *start, void *value) {
    return ncdf_v2_code(nc_get_var1(cdfid, varid, index_of(rank, start).at, value));
}

int ncdf_put_element(int cdfid, int varid, int rank, const long *start, const void *value) {
    return ncdf_v2_code(nc_put_var1(cdfid, varid, index_of(rank, start).at, value));
}

void putget_start(putget_call &c, putget_kind kind, int argc, VYR_VPTR argv[], VYR_KW_ARGS *argk) {
    c.kwfree = 0;
    const int mask = kind == PUTGET_READ_ONE ? PUTGET_MASK_GET1 | PUTGET_MASK_DECODE
                     : kind == PUTGET_READ   ? PUTGET_MASK_RW | PUTGET_MASK_DECODE
                                             : PUTGET_MASK_RW | PUTGET_MASK_ENCODE;
    VYR_KWProcessByAddr(argc, argv, argk, putget_keywords, c.args, mask, &c.kwfree);
    c.keys = putget_box;

    ncerr = 0;
    c.cdfid = get_cdfid(c.args[0]);
    c.varid = get_varid(c.cdfid, c.args[1]);
    VYR_VPTR data = c.args[2];
    if (kind != PUTGET_WRITE && (data->flags & VYR_V_NOT_NAMED)) VYR_MessageVE_NOEXPR(data, VYR_MSG_ERROR);
    ncdf_inquire_var(c.cdfid, c.varid, &c.var);
    c.sel = whole_first_elements();
}

void take_keyword(ncdf_keyword which, VYR_VPTR value, long *vec, int rank) {
    if (!value) return;
    refuse_unfit_floats(which, value, rank);
    int n = 0;
    if (!(value->flags & VYR_V_ARR)) {
        // A scalar is the one-element vector revdims would make of it, taken
        // without making it: OFFSET=i in a loop of NCDF_VARGET1 calls then
        // allocates nothing. The conversion is the one revdims applies; an
        // integer widens to 64 bits as it stands.
        switch (value->type) {
        case VYR_TYP_BYTE: vec[0] = value->value.c; break;
        case VYR_TYP_INT: vec[0] = value->value.i; break;
        case VYR_TYP_LONG: vec[0] = value->value.l; break;
        case VYR_TYP_INT64: vec[0] = value->value.l64; break;
        default: {
            VYR_VPTR wide = VYR_VarTypeConvert(value, VYR_TYP_INT64);
            vec[0] = wide->value.l64;
            if (wide != value) VYR_Deltmp(wide);
        }
        }
        n = 1;
    } else {
        VYR_VPTR longform = nullptr;
        revdims(value, &longform, &n, vec);
        if (longform != value) VYR_Deltmp(longform);
    }
    const keyword_checks &c = checks[which];
    if (n < rank) VYR_MessageFromBlock(vyr_netcdf_msg_block, c.too_few, VYR_MSG_ERROR, VYR_VarName(value));
    for (int i = 0; i < rank; i++)
        if (vec[i] < 0)
            VYR_MessageFromBlock(vyr_netcdf_msg_block, c.negative, VYR_MSG_ERROR, VYR_VarName(value));
}

long dimension_length(int cdfid, int dimid) {
    long len = 0;
    if (ncdf_diminq(cdfid, dimid, nullptr, &len) == -1) error_diminq(ncerr, cdfid, dimid);
    return len;
}

long elements_in_reach(long len, long start, long stride) {
    // Rounded up: from 0 by 3 in a length of 10 reaches 0, 3, 6 and 9. A
    // truncating division would silently drop the last element. Counted
    // from the last index, len - 1 - start, so that nothing overflows: a
    // 64-bit-data file may declare a length near 2^63, and len + stride - 1
    // would pass it.
    if (start >= len) return 0;
    return (len - 1 - start) / stride + 1;
}

long last_index(long start, long count, long stride) {
    long span = 0, last = 0;
    if (__builtin_mul_overflow(count - 1, stride, &span) || __builtin_add_overflow(start, span, &last))
        return LONG_MAX;
    return last;
}

void refuse_zero_stride(const ncdf_selection &sel, int rank) {
    for (int i = 0; i < rank; i++)
        if (sel.stride[i] == 0)
            VYR_MessageFromBlock(vyr_netcdf_msg_block, VYR_M_NCDF_PUTGET_INVAL, VYR_MSG_IO_ERROR);
}

void note_position_refused(int code, int cdfid, int varid, const ncdf_var &var, const long *start, bool writing) {
    if (code != NC_EINVALCOORDS || !ncdf_verbose()) return;
    bool unlimited[VYR_MAX_ARRAY_DIM] = {};
    if (writing) ncdf_mark_unlimited(cdfid, var.rank, var.dimids, unlimited);
    for (int i = 0; i < var.rank; i++) {
        size_t len = 0;
        char dim[NC_MAX_NAME + 1] = "", name[NC_MAX_NAME + 1] = "";
        // A write may start past the records there, which it adds.
        if (unlimited[i] || nc_inq_dimlen(cdfid, var.dimids[i], &len) != NC_NOERR) continue;
        if (start[i] < 0 || static_cast<size_t>(start[i]) < len) continue;
        if (nc_inq_dimname(cdfid, var.dimids[i], dim) != NC_NOERR) dim[0] = '\0';
        if (nc_inq_varname(cdfid, varid, name) != NC_NOERR) name[0] = '\0';
        char at[24], length[24];
        std::snprintf(at, sizeof at, "%ld", start[i]);
        std::snprintf(length, sizeof length, "%zu", len);
        VYR_MessageFromBlock(vyr_netcdf_msg_block, VYR_M_NCDF_PAST_END, VYR_MSG_INFO, at, dim, length, name);
        return;
    }
}

void refuse_empty_read(int cdfid, int varid, int cause) {
    ncdf_raise(VYR_M_NCDF_PUTGET_DEFAULT, cdfid, varid, cause);
}

void derive_read_counts(int cdfid, int varid, const ncdf_var &var, ncdf_selection &sel) {
    ncerr = 0;
    for (int i = 0; i < var.rank; i++) {
        long len = dimension_length(cdfid, var.dimids[i]);
        sel.count[i] = elements_in_reach(len, sel.start[i], sel.stride[i]);
        // An empty record dimension, or an offset at or past the end.
        if (sel.count[i] <= 0) {
            note_position_refused(NC_EINVALCOORDS, cdfid, varid, var, sel.start, false);
            refuse_empty_read(cdfid, varid, NC_EINVALCOORDS);
        }
    }
}

void reduce_read_counts(int cdfid, int varid, const ncdf_var &var, ncdf_selection &sel, VYR_VPTR count) {
    const int r = var.rank;
    for (int i = 0; i < r; i++)
        if (sel.count[i] == 0) refuse_empty_read(cdfid, varid, NC_EINVAL);

    ncerr = 0;
    bool reduced = false;
    for (int i = 0; i < r; i++) {
        long last = last_index(sel.start[i], sel.count[i], sel.stride[i]);
        long len = dimension_length(cdfid, var.dimids[i]);
        if (last < len) continue;
        long reach = elements_in_reach(len, sel.start[i], sel.stride[i]);
        if (reach <= 0) {
            note_position_refused(NC_EINVALCOORDS, cdfid, varid, var, sel.start, false);
            refuse_empty_read(cdfid, varid, NC_EINVALCOORDS);
        }
        sel.count[i] = reach;
        reduced = true;
        VYR_MessageFromBlock(vyr_netcdf_msg_block, VYR_M_NCDF_READ_TOOMUCH, VYR_MSG_INFO, r - 1 - i,
                             message_int(reach));
    }

    // A LONG or INT64 array of the caller's is left holding the counts used,
    // in host order (a reduced count is below the one the caller gave, so it
    // fits); COUNT of another form is converted to a copy, which would be
    // written to in vain. A constant of the program is never written to.
    if (!(count->flags & VYR_V_ARR) || (count->flags & VYR_V_CONST)) return;
    if (count->type == VYR_TYP_LONG) {
        auto *elts = reinterpret_cast<int32_t *>(count->value.arr->data);
        for (int j = 0; j < r; j++) elts[j] = static_cast<int32_t>(sel.count[r - 1 - j]);
    } else if (count->type == VYR_TYP_INT64) {
        auto *elts = reinterpret_cast<int64_t *>(count->value.arr->data);
        for (int j = 0; j < r; j++) elts[j] = sel.count[r - 1 - j];
    } else {
        return;
    }
    // Programs rely on the counts left behind, but a loop over files whose
    // lengths differ (a shorter month) then reads every later file short:
    // the program's own variable is said to hold them now.
    if (reduced && !(count->flags & VYR_V_NOT_NAMED))
        VYR_MessageFromBlock(vyr_netcdf_msg_block, VYR_M_NCDF_COUNT_KEPT, VYR_MSG_INFO, VYR_VarName(count));
}

void check_strided_write(int cdfid, const ncdf_var &var, const ncdf_selection &sel) {
    ncerr = 0;
    bool unlimited[VYR_MAX_ARRAY_DIM];
    ncdf_mark_unlimited(cdfid, var.rank, var.dimids, unlimited);
    for (int i = 0; i < var.rank; i++) {
        long len = dimension_length(cdfid, var.dimids[i]);
        // The last index written, not start-1+count*stride: that would refuse
        // 0, 3, 6, 9 in a length of 10. An unlimited dimension may grow by one
        // record; a fixed dimension not at all, since the library would write
        // the elements before the first one out of reach and only then fail.
        long last = last_index(sel.start[i], sel.count[i], sel.stride[i]);
        bool grows = unlimited[i];
        if (grows ? last > len : last >= len)
            VYR_MessageFromBlock(vyr_netcdf_msg_block, VYR_M_NCDF_WRITE_TOOMUCH, VYR_MSG_ERROR,
                                 message_int(grows || last == LONG_MAX ? last : last + 1), message_int(len));
    }
}

int64_t count_product(const ncdf_selection &sel, int rank) {
    int64_t p = 1;
    for (int i = 0; i < rank; i++) {
        if (sel.count[i] != 0 && p > INT64_MAX / sel.count[i]) return INT64_MAX;
        p *= sel.count[i];
    }
    return p;
}
