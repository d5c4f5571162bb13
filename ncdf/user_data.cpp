// The data of user-defined types, read and written by NCDF_VARGET,
// NCDF_VARGET1, NCDF_VARPUT, NCDF_ATTGET and NCDF_ATTPUT:
//
//   enum     the values of its base type, as the host holds that type; a
//            value written must be one of the members'
//   opaque   BYTE, the type's size the first dimension
//   vlen     {LENGTHS, VALUES}: each element's count (LONG, the selection's
//            shape) and all the values joined in storage order
//
//     NCDF_VARGET, id, 'quality', q            # an enum of UBYTE: BYTE data
//     NCDF_VARGET, id, 'ragged', r             # r.LENGTHS, r.VALUES
//
// The library reads and writes every one of these in its own memory layout
// (nc_get_vara and nc_put_vara of the type itself); the conversions to and
// from the host's values are made here. The library's vlen memory is given
// back to it (nc_reclaim_data) before anything can end the call.
#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <strings.h>

#include "routines.h"
#include "user_types.h"

namespace {

// Where the values come from or go to: a variable's selection (the working
// vectors) or a whole attribute.
struct user_target {
    int cdfid;
    int varid;
    const char *att; // the attribute's name; null for the variable's data
    const ncdf_selection *sel; // the variable's selection, of rank entries
    int rank;
    bool strided;
    const char *label; // "variable x" or "attribute a", for messages
};

int get_native(const user_target &t, void *data) {
    if (t.att) return ncdf_v2_code(nc_get_att(t.cdfid, t.varid, t.att, data));
    const ncdf_slab slab = slab_of(*t.sel, t.rank);
    return ncdf_v2_code(t.strided ? nc_get_vars(t.cdfid, t.varid, slab.start, slab.count, slab.stride, data)
                                  : nc_get_vara(t.cdfid, t.varid, slab.start, slab.count, data));
}

int put_native(const user_target &t, nc_type type, size_t n, const void *data) {
    if (t.att) return ncdf_v2_code(nc_put_att(t.cdfid, t.varid, t.att, type, n, data));
    const ncdf_slab slab = slab_of(*t.sel, t.rank);
    return ncdf_v2_code(t.strided ? nc_put_vars(t.cdfid, t.varid, slab.start, slab.count, slab.stride, data)
                                  : nc_put_vara(t.cdfid, t.varid, slab.start, slab.count, data));
}

[[noreturn]] void bad_value(const user_target &t, const char *tname, const char *detail) {
    VYR_MessageFromBlock(vyr_netcdf_msg_block, VYR_M_NCDF_USERDATA_BADVALUE, VYR_MSG_ERROR, t.label, tname,
                         detail);
    std::abort();
}

// A user type's facts.
struct user_type {
    nc_type id;
    char name[NC_MAX_NAME + 1];
    size_t size;
    nc_type base;
    size_t nfields;
    int cls;
};

user_type facts_of(int cdfid, nc_type type) {
    user_type u{};
    u.id = type;
    nc_inq_user_type(cdfid, type, u.name, &u.size, &u.base, &u.nfields, &u.cls);
    return u;
}

// A new temporary of host type for n elements of the shape dims (host
// order): a scalar for one element. *data receives where they go.
VYR_VPTR make_value(int host, int n_dim, const VYR_MEMINT *dims, VYR_MEMINT n, char **data) {
    VYR_VPTR v = nullptr;
    if (n == 1 && n_dim <= 1) {
        v = VYR_Gettmp();
        v->value = VYR_ALLTYPES{};
        v->type = static_cast<uint8_t>(host);
        if (host == VYR_TYP_STRING) v->flags |= VYR_V_DYNAMIC;
        *data = host == VYR_TYP_STRING ? reinterpret_cast<char *>(&v->value.str)
                                       : reinterpret_cast<char *>(&v->value);
        return v;
    }
    *data = VYR_MakeTempArray(host, n_dim, dims, VYR_ARR_INI_ZERO, &v);
    return v;
}

// n values of the integer type base stored at data, each in base's width,
// rewritten in place as the host type of base (as wide or wider), from the
// last: each is read before anything overwrites it. False when a UINT64
// value lies beyond the INT64 range.
bool widen_in_place(nc_type base, char *data, size_t n) {
    switch (base) {
    case NC_USHORT: {
        auto *from = reinterpret_cast<const uint16_t *>(data);
        auto *to = reinterpret_cast<int32_t *>(data);
        for (size_t i = n; i-- > 0;) to[i] = from[i];
        return true;
    }
    case NC_UINT: {
        auto *from = reinterpret_cast<const uint32_t *>(data);
        auto *to = reinterpret_cast<int64_t *>(data);
        for (size_t i = n; i-- > 0;) to[i] = from[i];
        return true;
    }
    case NC_UINT64: {
        auto *v = reinterpret_cast<const uint64_t *>(data);
        for (size_t i = 0; i < n; i++)
            if (v[i] > static_cast<uint64_t>(INT64_MAX)) return false;
        return true;
    }
    default: return true;
    }
}

[[noreturn]] void beyond_int64(const user_target &t) {
    char name[NC_MAX_NAME + 1] = "";
    if (t.att) {
        VYR_MessageFromBlock(vyr_netcdf_msg_block, VYR_M_NCDF_ATT_BEYOND_INT64, VYR_MSG_ERROR, t.att);
    } else {
        nc_inq_varname(t.cdfid, t.varid, name);
        VYR_MessageFromBlock(vyr_netcdf_msg_block, VYR_M_NCDF_VAR_BEYOND_INT64, VYR_MSG_ERROR, name);
    }
    std::abort();
}

[[noreturn]] void read_failed(const user_target &t, int code) {
    if (t.att) {
        VYR_MessageFromBlock(vyr_netcdf_msg_block, VYR_M_NCDF_ATTR_DEFAULT, VYR_MSG_ERROR, "read", code);
        std::abort();
    }
    error_putget(code, t.cdfid, t.varid);
}

// ---- Reading -----------------------------------------------------------------

// n enum values of the selection's shape.
VYR_VPTR read_enum(const user_target &t, const user_type &u, int n_dim, const VYR_MEMINT *dims, VYR_MEMINT n) {
    const int host = host_type_of(u.base);
    char *data = nullptr;
    VYR_VPTR v = make_value(host, n_dim, dims, n, &data);
    int code = get_native(t, data);
    if (code != NC_NOERR) read_failed(t, code);
    if (!widen_in_place(u.base, data, static_cast<size_t>(n))) beyond_int64(t);
    return v;
}

// n opaque values: BYTE, the type's size first.
VYR_VPTR read_opaque(const user_target &t, const user_type &u, int n_dim, const VYR_MEMINT *dims, VYR_MEMINT n) {
    if (n_dim >= VYR_MAX_ARRAY_DIM) VYR_Message_BADARRDNUM(VYR_MSG_ERROR);
    VYR_MEMINT shape[VYR_MAX_ARRAY_DIM];
    shape[0] = static_cast<VYR_MEMINT>(u.size);
    int k = 1;
    if (n > 1)
        for (int i = 0; i < n_dim; i++) shape[k++] = dims[i];
    VYR_VPTR v = nullptr;
    char *data = VYR_MakeTempArray(VYR_TYP_BYTE, k, shape, VYR_ARR_INI_ZERO, &v);
    int code = get_native(t, data);
    if (code != NC_NOERR) read_failed(t, code);
    return v;
}

// The base of a vlen, which must be atomic or an enum.
ncdf_scalar_type vlen_base(const user_target &t, const user_type &u) {
    const ncdf_scalar_type st = ncdf_scalar_type_of(t.cdfid, u.base);
    if (!st.host) {
        char what[NC_MAX_NAME + 32];
        std::snprintf(what, sizeof what, "The base of the vlen \"%s\"", u.name);
        ncdf_refuse_user_type(t.cdfid, u.base, what, "a vlen of this kind");
    }
    return st;
}

// n vlen elements as the record {LENGTHS, VALUES}.
VYR_VPTR read_vlen(const user_target &t, const user_type &u, int n_dim, const VYR_MEMINT *dims, VYR_MEMINT n) {
    const ncdf_scalar_type st = vlen_base(t, u);
    // The room for the library's vlen descriptors is a host temporary, so
    // that an abandoned call leaks none of it. What they point to is the
    // library's: it is reclaimed as soon as the values are copied, and only
    // a failure to allocate the result in between could leave it behind.
    static_assert(sizeof(nc_vlen_t) == 2 * sizeof(int64_t));
    VYR_VPTR room = nullptr;
    auto *vl = reinterpret_cast<nc_vlen_t *>(VYR_MakeTempVector(VYR_TYP_INT64, 2 * n, VYR_ARR_INI_ZERO, &room));
    int code = get_native(t, vl);
    if (code != NC_NOERR) {
        VYR_Deltmp(room);
        read_failed(t, code);
    }
    VYR_MEMINT total = 0;
    for (VYR_MEMINT i = 0; i < n; i++) total += static_cast<VYR_MEMINT>(vl[i].len);

    VYR_MEMINT lengths_shape[VYR_MAX_ARRAY_DIM + 1] = {n_dim};
    for (int k = 0; k < n_dim; k++) lengths_shape[k + 1] = dims[k];
    VYR_MEMINT values_shape[2] = {1, total};
    const VYR_STRUCT_TAG_DEF tags[] = {
        {"LENGTHS", n > 1 ? lengths_shape : nullptr, VYR_TYP_LONG, 0},
        {"VALUES",  total > 1 ? values_shape : nullptr, st.host, 0},
        {nullptr,   nullptr, 0, 0},
    };
    VYR_VPTR result = nullptr;
    char *rec = VYR_MakeTempStructVector(VYR_MakeStruct(nullptr, tags), 1, &result, 1);
    const size_t hw = ncdf_slot_width(st.host);
    const size_t lengths_bytes = 4 * static_cast<size_t>(n);
    const size_t values_at = (lengths_bytes + (hw > 4 ? 7 : hw - 1)) / (hw > 4 ? 8 : hw) * (hw > 4 ? 8 : hw);
    auto *lengths = reinterpret_cast<int32_t *>(rec);
    char *values = rec + values_at;

    const size_t bw = static_cast<size_t>(nctypelen(st.atomic));
    bool in_range = true;
    size_t at = 0;
    for (VYR_MEMINT i = 0; i < n; i++) {
        const size_t len = vl[i].len;
        lengths[i] = len > INT32_MAX ? INT32_MAX : static_cast<int32_t>(len);
        if (st.atomic == NC_STRING) {
            auto *texts = static_cast<char **>(vl[i].p);
            for (size_t j = 0; j < len; j++)
                VYR_StrStore(reinterpret_cast<VYR_STRING *>(values) + at + j, texts[j] ? texts[j] : "");
        } else {
            if (len) std::memcpy(values + at * hw, vl[i].p, len * bw);
            // Widened where it lies: the element's slots hold its values.
            in_range = widen_in_place(st.atomic, values + at * hw, len) && in_range;
        }
        at += len;
    }
    nc_reclaim_data(t.cdfid, u.id, vl, static_cast<size_t>(n));
    VYR_Deltmp(room);
    if (!in_range) beyond_int64(t);
    return result;
}

// A compound member as the host holds it.
struct member_facts {
    char name[NC_MAX_NAME + 1];
    size_t offset;
    nc_type type;
    ncdf_scalar_type st;
    size_t count; // elements of the member's own dimensions
    int nd;
    int sizes[VYR_MAX_ARRAY_DIM];
};

member_facts member_of(const user_target &t, const user_type &u, int i) {
    member_facts m{};
    // A member of more dimensions than a host array has cannot be read
    // into one; asked first, so that its sizes fit the room here.
    int nd = 0;
    nc_inq_compound_fieldndims(t.cdfid, u.id, i, &nd);
    if (nd > VYR_MAX_ARRAY_DIM) VYR_Message_BADARRDNUM(VYR_MSG_ERROR);
    nc_inq_compound_field(t.cdfid, u.id, i, m.name, &m.offset, &m.type, &m.nd, m.sizes);
    m.st = ncdf_scalar_type_of(t.cdfid, m.type);
    if (!m.st.host) {
        char what[2 * NC_MAX_NAME + 40];
        std::snprintf(what, sizeof what, "Member %s of the compound \"%s\"", m.name, u.name);
        ncdf_refuse_user_type(t.cdfid, m.type, what, "a member of this kind");
    }
    m.count = 1;
    for (int k = 0; k < m.nd; k++) m.count *= static_cast<size_t>(m.sizes[k]);
    return m;
}

// n compound values as a structure of arrays: one field per member, named
// as the member in upper case, of the member's dimensions then the
// selection's (host order).
VYR_VPTR read_compound(const user_target &t, const user_type &u, int n_dim, const VYR_MEMINT *dims, VYR_MEMINT n) {
    const int nm = static_cast<int>(u.nfields);
    if (nm > 64) ncdf_refuse_user_type(t.cdfid, u.id, "A compound of more than 64 members", "reading it");
    member_facts members[64];
    char upper[64][NC_MAX_NAME + 1];
    VYR_MEMINT shapes[64][VYR_MAX_ARRAY_DIM + 1];
    VYR_STRUCT_TAG_DEF tags[65];
    bool has_strings = false;
    for (int i = 0; i < nm; i++) {
        members[i] = member_of(t, u, i);
        const member_facts &m = members[i];
        has_strings = has_strings || m.st.atomic == NC_STRING;
        for (int c = 0; c <= NC_MAX_NAME; c++) {
            upper[i][c] = static_cast<char>(m.name[c] >= 'a' && m.name[c] <= 'z' ? m.name[c] - 32 : m.name[c]);
            if (!m.name[c]) break;
        }
        int k = 0;
        for (int d = m.nd - 1; d >= 0; d--) shapes[i][1 + k++] = m.sizes[d];
        if (n > 1)
            for (int d = 0; d < n_dim; d++) shapes[i][1 + k++] = dims[d];
        if (k > VYR_MAX_ARRAY_DIM) VYR_Message_BADARRDNUM(VYR_MSG_ERROR);
        shapes[i][0] = k;
        const bool scalar = m.count * static_cast<size_t>(n) == 1;
        tags[i] = {upper[i], scalar ? nullptr : shapes[i], m.st.host, 0};
    }
    tags[nm] = {nullptr, nullptr, 0, 0};

    VYR_VPTR raw = nullptr;
    char *buf = VYR_MakeTempVector(VYR_TYP_BYTE, std::max<VYR_MEMINT>(1, n * static_cast<VYR_MEMINT>(u.size)),
                                   VYR_ARR_INI_ZERO, &raw);
    VYR_VPTR result = nullptr;
    char *rec = VYR_MakeTempStructVector(VYR_MakeStruct(nullptr, tags), 1, &result, 1);
    int code = get_native(t, buf);
    if (code != NC_NOERR) read_failed(t, code);

    // The fields lie as the host lays them out: each aligned to its
    // element's size (a string slot to 8), in order.
    size_t at = 0;
    bool in_range = true;
    for (int i = 0; i < nm; i++) {
        const member_facts &m = members[i];
        const size_t hw = ncdf_slot_width(m.st.host);
        const size_t align = m.st.host == VYR_TYP_STRING ? 8 : hw;
        at = (at + align - 1) / align * align;
        char *field = rec + at;
        const size_t bw = static_cast<size_t>(nctypelen(m.st.atomic));
        for (VYR_MEMINT e = 0; e < n; e++) {
            for (size_t k = 0; k < m.count; k++) {
                const char *src = buf + static_cast<size_t>(e) * u.size + m.offset + k * bw;
                char *dst = field + (static_cast<size_t>(e) * m.count + k) * hw;
                if (m.st.atomic == NC_STRING) {
                    const char *text = *reinterpret_cast<char *const *>(src);
                    VYR_StrStore(reinterpret_cast<VYR_STRING *>(dst), text ? text : "");
                    continue;
                }
                ncdf_external ext{};
                std::memcpy(&ext, src, bw);
                if (m.st.atomic == NC_UINT64 && ext.u64 > static_cast<unsigned long long>(INT64_MAX)) in_range = false;
                VYR_ALLTYPES v{};
                ncdf_external_to_host(m.st.atomic, ext, &v);
                std::memcpy(dst, &v, hw);
            }
        }
        at += hw * m.count * static_cast<size_t>(n);
    }
    if (has_strings) nc_reclaim_data(t.cdfid, u.id, buf, static_cast<size_t>(n));
    VYR_Deltmp(raw);
    if (!in_range) beyond_int64(t);
    return result;
}

// What the selection of a read holds: its shape in host order and its
// element count.
struct user_shape {
    int n_dim;
    VYR_MEMINT dims[VYR_MAX_ARRAY_DIM];
    VYR_MEMINT n;
};

VYR_VPTR read_user(const user_target &t, nc_type type, const user_shape &s) {
    const user_type u = facts_of(t.cdfid, type);
    switch (u.cls) {
    case NC_ENUM: return read_enum(t, u, s.n_dim, s.dims, s.n);
    case NC_OPAQUE: return read_opaque(t, u, s.n_dim, s.dims, s.n);
    case NC_VLEN: return read_vlen(t, u, s.n_dim, s.dims, s.n);
    case NC_COMPOUND: return read_compound(t, u, s.n_dim, s.dims, s.n);
    default: {
        char what[NC_MAX_NAME + 32];
        std::snprintf(what, sizeof what, "%c%s", t.label[0] - 32, t.label + 1);
        ncdf_refuse_user_type(t.cdfid, type, what, "reading it");
    }
    }
}

user_shape shape_of_selection(const ncdf_selection &sel, int rank) {
    user_shape s{};
    s.n_dim = rank;
    s.n = 1;
    for (int k = 0; k < rank; k++) {
        s.dims[k] = sel.count[rank - 1 - k];
        s.n *= s.dims[k];
    }
    return s;
}

} // namespace

void ncdf_user_varget(putget_call &c, VYR_VPTR out, bool one) {
    const int r = c.var.rank;
    char name[NC_MAX_NAME + 1] = "";
    nc_inq_varname(c.cdfid, c.varid, name);
    char label[NC_MAX_NAME + 16];
    std::snprintf(label, sizeof label, "variable %s", name);
    if (c.keys.decode) {
        char what[NC_MAX_NAME + 16];
        std::snprintf(what, sizeof what, "Variable %s", name);
        ncdf_refuse_user_type(c.cdfid, c.var.type, what, "/DECODE");
    }
    take_keyword(KEY_OFFSET, c.keys.offset, c.sel.start, r);
    bool strided = false;
    if (!one && r > 0) {
        take_keyword(KEY_STRIDE, c.keys.stride, c.sel.stride, r);
        take_keyword(KEY_COUNT, c.keys.count, c.sel.count, r);
        refuse_zero_stride(c.sel, r);
        if (c.keys.count)
            reduce_read_counts(c.cdfid, c.varid, c.var, c.sel, c.keys.count);
        else
            derive_read_counts(c.cdfid, c.varid, c.var, c.sel);
        strided = c.keys.stride != nullptr;
    }
    const user_target t{c.cdfid, c.varid, nullptr, &c.sel, r, strided, label};
    VYR_VPTR v = read_user(t, c.var.type, shape_of_selection(c.sel, r));
    VYR_VarCopy(v, out);
    if (c.kwfree) VYR_KWFree();
}

void ncdf_user_attget(int cdfid, int varid, const char *name, nc_type type, size_t len, VYR_VPTR out,
                      bool text) {
    if (text) {
        char tname[NC_MAX_NAME + 1];
        ncdf_type_label(cdfid, type, tname);
        VYR_MessageFromBlock(vyr_netcdf_msg_block, VYR_M_NCDF_ATTGET_NOTTEXT, VYR_MSG_ERROR, name, tname);
    }
    char label[NC_MAX_NAME + 16];
    std::snprintf(label, sizeof label, "attribute %s", name);
    const user_target t{cdfid, varid, name, nullptr, 0, false, label};
    user_shape s{};
    s.n_dim = 1;
    s.dims[0] = static_cast<VYR_MEMINT>(len);
    s.n = static_cast<VYR_MEMINT>(len);
    if (len == 0) { // nothing to read: the output keeps its value
        return;
    }
    VYR_VarCopy(read_user(t, type, s), out);
}

namespace {

// ---- Writing -----------------------------------------------------------------

// The values of v (numbers) as the enum's base type, each a member, packed
// into a new host temporary (*holder). n is how many are written.
const void *pack_enum(const user_target &t, const user_type &u, VYR_VPTR v, VYR_MEMINT n, VYR_VPTR *holder) {
    if ((v->flags & VYR_V_STRUCT) || v->type == VYR_TYP_STRING || v->type == VYR_TYP_UNDEF)
        bad_value(t, u.name, "an enum takes numbers");
    VYR_VPTR members_room = nullptr;
    auto *members = reinterpret_cast<long long *>(
        VYR_MakeTempVector(VYR_TYP_INT64, static_cast<VYR_MEMINT>(u.nfields ? u.nfields : 1), VYR_ARR_INI_ZERO,
                           &members_room));
    for (size_t i = 0; i < u.nfields; i++) {
        ncdf_external ext{};
        char mname[NC_MAX_NAME + 1];
        nc_inq_enum_member(t.cdfid, u.id, static_cast<int>(i), mname, &ext);
        long long m = 0;
        switch (u.base) {
        case NC_BYTE: m = ext.b; break;
        case NC_UBYTE: m = ext.ub; break;
        case NC_SHORT: m = ext.s; break;
        case NC_USHORT: m = ext.us; break;
        case NC_INT: m = ext.i; break;
        case NC_UINT: m = ext.u; break;
        default: m = ext.i64; break;
        }
        members[i] = m;
    }
    std::sort(members, members + u.nfields);

    VYR_VPTR c = VYR_VarTypeConvert(v, VYR_TYP_INT64);
    const auto *values = static_cast<const long long *>(VYR_NCDFValueAddr(c));
    const size_t bw = static_cast<size_t>(nctypelen(u.base));
    char *packed = VYR_MakeTempVector(VYR_TYP_BYTE, std::max<VYR_MEMINT>(1, n * static_cast<VYR_MEMINT>(bw)),
                                      VYR_ARR_INI_ZERO, holder);
    for (VYR_MEMINT i = 0; i < n; i++) {
        const long long x = values[i];
        if (!std::binary_search(members, members + u.nfields, x)) {
            char detail[128];
            std::snprintf(detail, sizeof detail, "%lld (element %lld) is no member of the enum", x,
                          static_cast<long long>(i));
            bad_value(t, u.name, detail);
        }
        switch (bw) {
        case 1: packed[i] = static_cast<char>(x); break;
        case 2: reinterpret_cast<int16_t *>(packed)[i] = static_cast<int16_t>(x); break;
        case 4: reinterpret_cast<int32_t *>(packed)[i] = static_cast<int32_t>(x); break;
        default: reinterpret_cast<int64_t *>(packed)[i] = x; break;
        }
    }
    if (c != v) VYR_Deltmp(c);
    VYR_Deltmp(members_room);
    return packed;
}

VYR_MEMINT elements_of(VYR_VPTR v) { return (v->flags & VYR_V_ARR) ? v->value.arr->n_elts : 1; }

// The field of the structure v named name (any case), from its first
// element; false when v has none.
bool field_named(VYR_VPTR v, const char *name, VYR_STRUCT_FIELD *f) {
    for (int i = 0; VYR_StructFieldAt(v->value.s.sdef, i, f); i++)
        if (strcasecmp(f->name, name) == 0) return true;
    return false;
}

// A value for a vlen or compound variable: a structure of one element.
void need_record(const user_target &t, const user_type &u, VYR_VPTR v, const char *layout) {
    if (!(v->flags & VYR_V_STRUCT) || v->value.s.arr->n_elts != 1) bad_value(t, u.name, layout);
}

// The data of a vlen write of n elements from the record v {LENGTHS,
// VALUES}: descriptors and packed values in host temporaries (*holders,
// two).
const void *pack_vlen(const user_target &t, const user_type &u, VYR_VPTR v, VYR_MEMINT n, VYR_VPTR *holders) {
    const char *layout = "a vlen takes a structure {LENGTHS, VALUES}";
    const ncdf_scalar_type st = vlen_base(t, u);
    need_record(t, u, v, layout);
    VYR_STRUCT_FIELD lf, vf;
    if (!field_named(v, "LENGTHS", &lf) || !field_named(v, "VALUES", &vf)) bad_value(t, u.name, layout);
    const char *rec = v->value.s.arr->data;
    if (lf.type == VYR_TYP_STRING || lf.type == VYR_TYP_FLOAT || lf.type == VYR_TYP_DOUBLE || lf.n_elts < n)
        bad_value(t, u.name, "LENGTHS holds an integer count for each element written");
    int64_t total = 0;
    for (VYR_MEMINT i = 0; i < n; i++) {
        ncdf_external ext{};
        char why[128];
        if (!ncdf_host_element_to_external(lf.type, rec + lf.offset + i * static_cast<VYR_MEMINT>(ncdf_slot_width(lf.type)),
                                           NC_INT64, &ext, why, sizeof why) || ext.i64 < 0)
            bad_value(t, u.name, "LENGTHS holds counts of 0 or more");
        total += ext.i64;
    }
    if (total > vf.n_elts) {
        char detail[128];
        std::snprintf(detail, sizeof detail, "LENGTHS count %lld values, VALUES holds %lld",
                      static_cast<long long>(total), static_cast<long long>(vf.n_elts));
        bad_value(t, u.name, detail);
    }
    const size_t bw = static_cast<size_t>(nctypelen(st.atomic));
    auto *vl = reinterpret_cast<nc_vlen_t *>(VYR_MakeTempVector(VYR_TYP_INT64, 2 * std::max<VYR_MEMINT>(1, n),
                                                                VYR_ARR_INI_ZERO, &holders[0]));
    char *packed = VYR_MakeTempVector(VYR_TYP_BYTE, std::max<int64_t>(1, total * static_cast<int64_t>(bw)),
                                      VYR_ARR_INI_ZERO, &holders[1]);
    const size_t hw = ncdf_slot_width(vf.type);
    for (int64_t j = 0; j < total; j++) {
        ncdf_external ext{};
        char why[128];
        if (!ncdf_host_element_to_external(vf.type, rec + vf.offset + j * static_cast<int64_t>(hw), st.atomic, &ext,
                                           why, sizeof why))
            bad_value(t, u.name, why);
        std::memcpy(packed + j * static_cast<int64_t>(bw), &ext, bw);
    }
    size_t at = 0;
    for (VYR_MEMINT i = 0; i < n; i++) {
        ncdf_external ext{};
        char why[128];
        ncdf_host_element_to_external(lf.type, rec + lf.offset + i * static_cast<VYR_MEMINT>(ncdf_slot_width(lf.type)),
                                      NC_INT64, &ext, why, sizeof why);
        vl[i].len = static_cast<size_t>(ext.i64);
        vl[i].p = packed + at * bw;
        at += vl[i].len;
    }
    return vl;
}

// The data of a compound write of n elements from a structure with a field
// per member, each of n times the member's elements, packed in the
// library's layout into a host temporary (*holder).
const void *pack_compound(const user_target &t, const user_type &u, VYR_VPTR v, VYR_MEMINT n, VYR_VPTR *holder) {
    need_record(t, u, v, "a compound takes a structure with a field for each member");
    const char *rec = v->value.s.arr->data;
    char *packed = VYR_MakeTempVector(VYR_TYP_BYTE, std::max<VYR_MEMINT>(1, n * static_cast<VYR_MEMINT>(u.size)),
                                      VYR_ARR_INI_ZERO, holder);
    for (int i = 0; i < static_cast<int>(u.nfields); i++) {
        const member_facts m = member_of(t, u, i);
        VYR_STRUCT_FIELD f;
        if (!field_named(v, m.name, &f)) {
            char detail[NC_MAX_NAME + 64];
            std::snprintf(detail, sizeof detail, "the structure has no field %s", m.name);
            bad_value(t, u.name, detail);
        }
        const VYR_MEMINT need = n * static_cast<VYR_MEMINT>(m.count);
        if (f.n_elts < need) {
            char detail[NC_MAX_NAME + 96];
            std::snprintf(detail, sizeof detail, "field %s holds %lld values, %lld are written", f.name,
                          static_cast<long long>(f.n_elts), static_cast<long long>(need));
            bad_value(t, u.name, detail);
        }
        const size_t bw = static_cast<size_t>(nctypelen(m.st.atomic));
        const size_t hw = ncdf_slot_width(f.type);
        for (VYR_MEMINT e = 0; e < n; e++) {
            for (size_t k = 0; k < m.count; k++) {
                ncdf_external ext{};
                char why[128];
                const char *src = rec + f.offset + (static_cast<size_t>(e) * m.count + k) * hw;
                if (!ncdf_host_element_to_external(f.type, src, m.st.atomic, &ext, why, sizeof why)) {
                    char detail[NC_MAX_NAME + 160];
                    std::snprintf(detail, sizeof detail, "field %s: %s", f.name, why);
                    bad_value(t, u.name, detail);
                }
                if (ncdf_is_user_type(m.type)) { // an enum member
                    char ident[NC_MAX_NAME + 1];
                    long long x = 0;
                    VYR_ALLTYPES hv{};
                    ncdf_external_to_host(m.st.atomic, ext, &hv);
                    switch (m.st.host) {
                    case VYR_TYP_BYTE: x = hv.c; break;
                    case VYR_TYP_INT: x = hv.i; break;
                    case VYR_TYP_LONG: x = hv.l; break;
                    default: x = hv.l64; break;
                    }
                    if (nc_inq_enum_ident(t.cdfid, m.type, x, ident) != NC_NOERR) {
                        char detail[NC_MAX_NAME + 96];
                        std::snprintf(detail, sizeof detail, "field %s: %lld is no member of the enum", f.name, x);
                        bad_value(t, u.name, detail);
                    }
                }
                std::memcpy(packed + static_cast<size_t>(e) * u.size + m.offset + k * bw, &ext, bw);
            }
        }
    }
    return packed;
}

} // namespace

void ncdf_user_varput(putget_call &c) {
    const int r = c.var.rank;
    char name[NC_MAX_NAME + 1] = "";
    nc_inq_varname(c.cdfid, c.varid, name);
    char label[NC_MAX_NAME + 16];
    std::snprintf(label, sizeof label, "variable %s", name);
    const user_type u = facts_of(c.cdfid, c.var.type);
    VYR_VPTR value = c.args[2];
    if (c.keys.encode) {
        char what[NC_MAX_NAME + 16];
        std::snprintf(what, sizeof what, "Variable %s", name);
        ncdf_refuse_user_type(c.cdfid, c.var.type, what, "/ENCODE");
    }
    ncdf_selection &sel = c.sel;
    take_keyword(KEY_OFFSET, c.keys.offset, sel.start, r);
    take_keyword(KEY_COUNT, c.keys.count, sel.count, r);
    take_keyword(KEY_STRIDE, c.keys.stride, sel.stride, r);
    const user_target t{c.cdfid, c.varid, nullptr, &sel, r, c.keys.stride != nullptr, label};

    // The value's element dimensions: an opaque value's first dimension is
    // the type's size, not the variable's.
    const int skip = u.cls == NC_OPAQUE ? 1 : 0;
    VYR_MEMINT offered = elements_of(value);
    if (u.cls == NC_OPAQUE) {
        const bool ok = (value->flags & VYR_V_ARR) && value->value.arr->dim[0] == static_cast<VYR_MEMINT>(u.size);
        if (!ok) {
            char detail[96];
            std::snprintf(detail, sizeof detail, "the first dimension must be the opaque size, %zu", u.size);
            bad_value(t, u.name, detail);
        }
        offered /= static_cast<VYR_MEMINT>(u.size);
    }
    if (u.cls == NC_VLEN || u.cls == NC_COMPOUND) {
        // The counts come from COUNT, or the first field's shape: LENGTHS
        // of a vlen, a compound member's elements beyond its own dimensions.
        if (u.cls == NC_VLEN) vlen_base(t, u);
        need_record(t, u, value, u.cls == NC_VLEN ? "a vlen takes a structure {LENGTHS, VALUES}"
                                                  : "a compound takes a structure with a field for each member");
        VYR_STRUCT_FIELD f;
        size_t per = 1;
        if (u.cls == NC_VLEN) {
            if (!field_named(value, "LENGTHS", &f)) bad_value(t, u.name, "a vlen takes a structure {LENGTHS, VALUES}");
        } else {
            const member_facts m = member_of(t, u, 0);
            if (!field_named(value, m.name, &f)) {
                char detail[NC_MAX_NAME + 64];
                std::snprintf(detail, sizeof detail, "the structure has no field %s", m.name);
                bad_value(t, u.name, detail);
            }
            per = m.count;
        }
        offered = f.n_elts / static_cast<VYR_MEMINT>(per);
        const int own = u.cls == NC_COMPOUND ? member_of(t, u, 0).nd : 0;
        if (!c.keys.count && r > 0 && f.n_dim > own) {
            if (f.n_dim - own > r)
                VYR_MessageFromBlock(vyr_netcdf_msg_block, VYR_M_NCDF_DIM_MISMATCH, VYR_MSG_ERROR, f.n_dim - own, r);
            for (int k = own; k < f.n_dim; k++) sel.count[r - 1 - (k - own)] = static_cast<long>(f.dim[k]);
        }
    } else if (!c.keys.count && r > 0 && (value->flags & VYR_V_ARR)) {
        const VYR_ARRAY *arr = value->value.arr;
        if (arr->n_dim - skip > r)
            VYR_MessageFromBlock(vyr_netcdf_msg_block, VYR_M_NCDF_DIM_MISMATCH, VYR_MSG_ERROR,
                                 static_cast<int>(arr->n_dim - skip), r);
        for (int k = skip; k < arr->n_dim; k++) sel.count[r - 1 - (k - skip)] = static_cast<long>(arr->dim[k]);
    }
    int64_t n = count_product(sel, r);
    if (n > offered)
        VYR_MessageFromBlock(vyr_netcdf_msg_block, VYR_M_NCDF_TOOMUCH, VYR_MSG_ERROR, message_int(n));
    if (c.keys.stride) check_strided_write(c.cdfid, c.var, sel);

    VYR_VPTR holder = nullptr, holders[2] = {};
    const void *data = nullptr;
    switch (u.cls) {
    case NC_ENUM: data = pack_enum(t, u, value, n, &holder); break;
    case NC_OPAQUE:
        holder = VYR_VarTypeConvert(value, VYR_TYP_BYTE);
        data = VYR_NCDFValueAddr(holder);
        if (holder == value) holder = nullptr;
        break;
    case NC_VLEN: data = pack_vlen(t, u, value, n, holders); break;
    default: data = pack_compound(t, u, value, n, &holder); break;
    }
    int code = put_native(t, c.var.type, static_cast<size_t>(n), data);
    if (holder) VYR_Deltmp(holder);
    for (VYR_VPTR h : holders)
        if (h) VYR_Deltmp(h);
    if (code != NC_NOERR) {
        if (ncdf_verbose()) error_putget(code, c.cdfid, c.varid);
        VYR_MessageFromBlock(vyr_netcdf_msg_block, VYR_M_NCDF_OPFAILED, VYR_MSG_IO_ERROR);
    }
    if (c.kwfree) VYR_KWFree();
}

int ncdf_user_attput(int cdfid, int varid, const char *name, nc_type type, VYR_VPTR value) {
    char label[NC_MAX_NAME + 16];
    std::snprintf(label, sizeof label, "attribute %s", name);
    const user_target t{cdfid, varid, name, nullptr, 0, false, label};
    const user_type u = facts_of(cdfid, type);
    VYR_VPTR holder = nullptr, holders[2] = {};
    const void *data = nullptr;
    VYR_MEMINT n = elements_of(value);
    VYR_STRUCT_FIELD f;
    switch (u.cls) {
    case NC_VLEN:
        vlen_base(t, u);
        need_record(t, u, value, "a vlen takes a structure {LENGTHS, VALUES}");
        if (!field_named(value, "LENGTHS", &f)) bad_value(t, u.name, "a vlen takes a structure {LENGTHS, VALUES}");
        n = f.n_elts;
        data = pack_vlen(t, u, value, n, holders);
        break;
    case NC_COMPOUND: {
        need_record(t, u, value, "a compound takes a structure with a field for each member");
        const member_facts m = member_of(t, u, 0);
        if (!field_named(value, m.name, &f)) {
            char detail[NC_MAX_NAME + 64];
            std::snprintf(detail, sizeof detail, "the structure has no field %s", m.name);
            bad_value(t, u.name, detail);
        }
        n = f.n_elts / static_cast<VYR_MEMINT>(m.count);
        data = pack_compound(t, u, value, n, &holder);
        break;
    }
    case NC_ENUM: data = pack_enum(t, u, value, n, &holder); break;
    case NC_OPAQUE:
        if (!(value->flags & VYR_V_ARR) || value->value.arr->dim[0] != static_cast<VYR_MEMINT>(u.size)) {
            char detail[96];
            std::snprintf(detail, sizeof detail, "the first dimension must be the opaque size, %zu", u.size);
            bad_value(t, u.name, detail);
        }
        n /= static_cast<VYR_MEMINT>(u.size);
        holder = VYR_VarTypeConvert(value, VYR_TYP_BYTE);
        data = VYR_NCDFValueAddr(holder);
        if (holder == value) holder = nullptr;
        break;
    default: {
        char what[NC_MAX_NAME + 16];
        std::snprintf(what, sizeof what, "Attribute %s", name);
        ncdf_refuse_user_type(cdfid, type, what, "writing it");
    }
    }
    int code = put_native(t, type, static_cast<size_t>(n), data);
    if (holder) VYR_Deltmp(holder);
    for (VYR_VPTR h : holders)
        if (h) VYR_Deltmp(h);
    return code;
}

// The external type of a host field of a compound's layout, as NCDF_ATTPUT
// gives a value's: BYTE, SHORT, LONG (int), FLOAT, DOUBLE, INT64, STRING.
nc_type member_type_of(int host) {
    switch (host) {
    case VYR_TYP_BYTE: return NC_BYTE;
    case VYR_TYP_INT: return NC_SHORT;
    case VYR_TYP_LONG: return NC_INT;
    case VYR_TYP_FLOAT: return NC_FLOAT;
    case VYR_TYP_DOUBLE: return NC_DOUBLE;
    case VYR_TYP_INT64: return NC_INT64;
    case VYR_TYP_STRING: return NC_STRING;
    default: return NC_NAT;
    }
}

[[noreturn]] void bad_compound(const char *name, const char *detail) {
    VYR_MessageFromBlock(vyr_netcdf_msg_block, VYR_M_NCDF_TYPEDEF_BADKEY, VYR_MSG_ERROR, name, detail);
    std::abort();
}

nc_type ncdf_define_compound(int cdfid, const char *name, VYR_VPTR layout, VYR_VPTR names) {
    if (!(layout->flags & VYR_V_STRUCT) || layout->value.s.arr->n_elts != 1)
        bad_compound(name, "COMPOUND is a structure whose fields show the members");
    int n = 0;
    VYR_STRUCT_FIELD f;
    while (VYR_StructFieldAt(layout->value.s.sdef, n, &f)) n++;
    const VYR_STRING *given = nullptr;
    if (names) {
        const VYR_MEMINT nn = (names->flags & VYR_V_ARR) ? names->value.arr->n_elts : 1;
        if (names->type != VYR_TYP_STRING || nn != n)
            bad_compound(name, "NAMES are strings, one for each field of COMPOUND");
        given = (names->flags & VYR_V_ARR) ? reinterpret_cast<const VYR_STRING *>(names->value.arr->data)
                                           : &names->value.str;
    }
    // The members lie as a C structure lays them out: each aligned to its
    // size, the whole to the widest.
    size_t at = 0, widest = 1;
    for (int i = 0; i < n; i++) {
        VYR_StructFieldAt(layout->value.s.sdef, i, &f);
        const nc_type t = member_type_of(f.type);
        if (t == NC_NAT) bad_compound(name, "a field is of no type a member can have");
        const size_t w = static_cast<size_t>(nctypelen(t));
        widest = std::max(widest, w);
        at = (at + w - 1) / w * w + w * static_cast<size_t>(f.n_elts);
    }
    const size_t size = (at + widest - 1) / widest * widest;
    nc_type type = NC_NAT;
    int code = nc_def_compound(cdfid, size, name, &type);
    at = 0;
    for (int i = 0; code == NC_NOERR && i < n; i++) {
        VYR_StructFieldAt(layout->value.s.sdef, i, &f);
        const nc_type t = member_type_of(f.type);
        const size_t w = static_cast<size_t>(nctypelen(t));
        at = (at + w - 1) / w * w;
        const char *member = given ? (given[i].slen ? given[i].s : "") : f.name;
        if (f.n_dim == 0) {
            code = nc_insert_compound(cdfid, type, member, at, t);
        } else {
            int sizes[VYR_MAX_ARRAY_DIM];
            for (int k = 0; k < f.n_dim; k++) sizes[k] = static_cast<int>(f.dim[f.n_dim - 1 - k]);
            code = nc_insert_array_compound(cdfid, type, member, at, t, f.n_dim, sizes);
        }
        at += w * static_cast<size_t>(f.n_elts);
    }
    if (code != NC_NOERR) {
        VYR_MessageFromBlock(vyr_netcdf_msg_block, VYR_M_NCDF_TYPEDEF_FAILED, VYR_MSG_IO_ERROR, name, code);
        std::abort();
    }
    return type;
}
