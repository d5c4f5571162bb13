// Structures: definitions made from tag tables, structure temporaries, and
// field access for the interpreter.
//
//     VYR_StructDefPtr d = VYR_MakeStruct(nullptr, tags);   // anonymous
//     char *data = VYR_MakeTempStructVector(d, 1, &result, 1);
//
// A definition counts the values that use it. A new one is held by the
// call that made it until the call ends, so that one no value ever took is
// freed too; an anonymous definition goes with the last value using it. A
// named one also stays registered under its name until reset_registry.
//
// A routine that returns a structure makes its anonymous definition on every
// call, from the same tags: a definition still alive with the same fields is
// given again instead of a new one (nothing tells two such definitions apart).
#include <cctype>
#include <cstring>
#include <algorithm>
#include <unordered_map>
#include <vector>

#include "call_rule.h"
#include "internal.h"

namespace vyr::rt {

using namespace detail;

namespace {

std::unordered_map<std::string, vyr_structdef *> &named_defs() {
    static std::unordered_map<std::string, vyr_structdef *> m;
    return m;
}

VYR_MEMINT align_of(int type) { return type == VYR_TYP_STRING ? 8 : element_size(type); }

VYR_MEMINT round_up(VYR_MEMINT x, VYR_MEMINT a) { return (x + a - 1) / a * a; }

std::string upper_of(const char *s) {
    std::string u(s);
    for (char &c : u) c = ascii_upper(c);
    return u;
}

// Lays out the fields in order; an empty list is a misuse.
void lay_out(vyr_structdef &d) {
    VYR_ASSERT(!d.fields.empty());
    VYR_MEMINT offset = 0, widest = 1;
    for (auto &f : d.fields) {
        VYR_MEMINT a = align_of(f.type);
        widest = std::max(widest, a);
        offset = round_up(offset, a);
        f.offset = offset;
        offset += element_size(f.type) * f.n_elts;
        if (f.type == VYR_TYP_STRING) d.has_strings = true;
    }
    d.size = round_up(offset, widest);
}

vyr_structdef *new_def(const char *name) {
    auto *d = new vyr_structdef;
    if (name) d->name = upper_of(name);
    count_struct_def(1);
    return d;
}

void hold(vyr_structdef *d) {
    d->refs++;
    d->next_held = current_frame->held;
    d->held = true;
    current_frame->held = d;
}

// Anonymous definitions made lately and still alive, for VYR_MakeStruct to
// give again; release takes a definition out before freeing it.
constexpr int n_recent = 8;
vyr_structdef *recent[n_recent];
int next_recent = 0;

void remember(vyr_structdef *d) {
    recent[next_recent] = d;
    next_recent = (next_recent + 1) % n_recent;
}

void forget(vyr_structdef *d) {
    for (vyr_structdef *&r : recent)
        if (r == d) r = nullptr;
}

// Whether d's fields are those that tags would make (names compared without
// case, as they are stored in upper case).
bool same_fields(const vyr_structdef &d, const VYR_STRUCT_TAG_DEF *tags) {
    size_t i = 0;
    for (const VYR_STRUCT_TAG_DEF *t = tags; t->name; t++, i++) {
        if (i == d.fields.size()) return false;
        const vyr_structdef::Field &f = d.fields[i];
        if (f.type != t->type) return false;
        size_t k = 0;
        for (; t->name[k]; k++) {
            if (k == f.name.size()) return false;
            // Mostly upper case already.
            if (f.name[k] != ascii_upper(t->name[k])) return false;
        }
        if (k != f.name.size()) return false;
        int n_dim = t->dims ? static_cast<int>(t->dims[0]) : 0;
        if (f.n_dim != n_dim) return false;
        for (int j = 0; j < n_dim; j++)
            if (f.dims[j] != t->dims[j + 1]) return false;
    }
    return i == d.fields.size();
}

// A live anonymous definition with the fields of tags, or null.
vyr_structdef *find_recent(const VYR_STRUCT_TAG_DEF *tags) {
    for (vyr_structdef *d : recent)
        if (d && same_fields(*d, tags)) return d;
    return nullptr;
}

char *make_struct_temp(vyr_structdef *d, int n_dim, const VYR_MEMINT *dims, VYR_VPTR *result) {
    VYR_ASSERT(d && result);
    VYR_MEMINT one = 1;
    if (!dims) {
        n_dim = 1;
        dims = &one;
    }
    VYR_MEMINT n = checked_count(n_dim, dims, d->size);
    VYR_VPTR t = new_temp();
    *result = t;
    // Always zeroed: string fields must read as empty strings, whatever the
    // caller asked for.
    VYR_ARRAY *a = alloc_array(d->size, n_dim, dims, n, true);
    t->type = VYR_TYP_STRUCT;
    t->flags |= VYR_V_ARR | VYR_V_STRUCT | VYR_V_DYNAMIC;
    t->value.s.arr = a;
    t->value.s.sdef = d;
    retain(d);
    return a->data;
}

// Copies one field of an element into dst, as its own value.
void field_value(VYR_VARIABLE &dst, const vyr_structdef::Field &f, const char *elt) {
    const char *src = elt + f.offset;
    Fresh out;
    if (f.n_dim == 0) {
        out.v.type = static_cast<uint8_t>(f.type);
        if (f.type == VYR_TYP_STRING) {
            store_text(out.v.value.str, string_of(*reinterpret_cast<const VYR_STRING *>(src)));
            if (out.v.value.str.s) out.v.flags |= VYR_V_DYNAMIC;
        } else {
            std::memcpy(&out.v.value, src, size_t(element_size(f.type)));
        }
    } else {
        char *to = make_array_value(out.v, f.type, f.n_dim, f.dims, VYR_ARR_INI_NOP);
        if (f.type == VYR_TYP_STRING)
            copy_strings(reinterpret_cast<VYR_STRING *>(to), reinterpret_cast<const VYR_STRING *>(src), f.n_elts);
        else
            std::memcpy(to, src, size_t(element_size(f.type) * f.n_elts));
    }
    adopt(dst, out.v);
}

} // namespace

namespace detail {

void retain(vyr_structdef *d) { d->refs++; }

void release(vyr_structdef *d) {
    VYR_ASSERT(d->refs > 0);
    if (--d->refs > 0) return;
    if (d->name.empty()) forget(d);
    count_struct_def(-1);
    delete d;
}

void free_struct_data(vyr_structdef *d, char *data, VYR_MEMINT n_elts) {
    if (!d || !d->has_strings) return;
    for (VYR_MEMINT e = 0; e < n_elts; e++)
        for (const auto &f : d->fields)
            if (f.type == VYR_TYP_STRING)
                free_strings(reinterpret_cast<VYR_STRING *>(data + e * d->size + f.offset), f.n_elts);
}

void copy_struct_data(vyr_structdef *d, char *dst, const char *src, VYR_MEMINT n_elts) {
    if (!d->has_strings) {
        std::memcpy(dst, src, size_t(d->size * n_elts));
        return;
    }
    // Numbers by one copy, then each string slot by a copy of its own; the
    // storage is zeroed, so an abandoned copy frees only what it made.
    for (VYR_MEMINT e = 0; e < n_elts; e++) {
        for (const auto &f : d->fields) {
            VYR_MEMINT at = e * d->size + f.offset;
            if (f.type == VYR_TYP_STRING)
                copy_strings(reinterpret_cast<VYR_STRING *>(dst + at), reinterpret_cast<const VYR_STRING *>(src + at), f.n_elts);
            else
                std::memcpy(dst + at, src + at, size_t(element_size(f.type) * f.n_elts));
        }
    }
}

void release_named_structs() {
    for (auto &[name, d] : named_defs()) release(d);
    named_defs().clear();
}

} // namespace detail

int struct_field_count(VYR_StructDefPtr sdef) { return static_cast<int>(sdef->fields.size()); }

std::string_view struct_field_name(VYR_StructDefPtr sdef, int i) {
    VYR_ASSERT(i >= 0 && i < struct_field_count(sdef));
    return sdef->fields[size_t(i)].name;
}

int struct_field_index(VYR_StructDefPtr sdef, std::string_view upper_name) {
    for (size_t i = 0; i < sdef->fields.size(); i++)
        if (sdef->fields[i].name == upper_name) return static_cast<int>(i);
    return -1;
}

void struct_get_field(VYR_VARIABLE &dst, const VYR_VARIABLE &s, int i) {
    VYR_ASSERT(s.type == VYR_TYP_STRUCT && (s.flags & VYR_V_STRUCT));
    vyr_structdef *d = s.value.s.sdef;
    VYR_ASSERT(i >= 0 && i < struct_field_count(d));
    field_value(dst, d->fields[size_t(i)], s.value.s.arr->data);
}

void struct_set_field(VYR_VARIABLE &s, int i, const VYR_VARIABLE &v) {
    VYR_ASSERT(s.type == VYR_TYP_STRUCT && (s.flags & VYR_V_STRUCT));
    VYR_ASSERT(v.type == VYR_TYP_STRING || is_numeric(v.type));
    vyr_structdef *d = s.value.s.sdef;
    VYR_ASSERT(i >= 0 && i < struct_field_count(d));
    const auto &f = d->fields[size_t(i)];
    bool arr = (v.flags & VYR_V_ARR) != 0;
    bool same = f.type == v.type && (arr ? f.n_dim == v.value.arr->n_dim &&
                                               std::equal(f.dims, f.dims + f.n_dim, v.value.arr->dim)
                                         : f.n_dim == 0);
    if (same) {
        // The same type and shape: the new value goes where the old one was.
        char *to = s.value.s.arr->data + f.offset;
        const char *from = arr ? v.value.arr->data : reinterpret_cast<const char *>(&v.value);
        if (f.type == VYR_TYP_STRING) {
            auto *t = reinterpret_cast<VYR_STRING *>(to);
            auto *src = reinterpret_cast<const VYR_STRING *>(from);
            for (VYR_MEMINT k = 0; k < f.n_elts; k++) store_text(t[k], string_of(src[k]));
        } else {
            std::memmove(to, from, size_t(element_size(f.type) * f.n_elts));
        }
        return;
    }
    // Another type or shape: another layout, so the structure is made anew.
    int n = struct_field_count(d);
    std::vector<std::string> names(static_cast<size_t>(n));
    struct Values {
        std::vector<VYR_VARIABLE> v;
        ~Values() {
            for (VYR_VARIABLE &x : v) clear_value(x);
        }
    } values;
    values.v.resize(size_t(n));
    for (int k = 0; k < n; k++) {
        names[size_t(k)] = d->fields[size_t(k)].name;
        if (k == i) copy_value(values.v[size_t(k)], v);
        else field_value(values.v[size_t(k)], d->fields[size_t(k)], s.value.s.arr->data);
    }
    make_struct(s, names.data(), values.v.data(), n);
}

void make_struct(VYR_VARIABLE &dst, const std::string *names, const VYR_VARIABLE *values, int n) {
    VYR_ASSERT(n > 0 && names && values);
    vyr_structdef *d = new_def(nullptr);
    d->refs = 1; // ours until the value takes it
    for (int i = 0; i < n; i++) {
        const VYR_VARIABLE &v = values[i];
        VYR_ASSERT(v.type == VYR_TYP_STRING || is_numeric(v.type));
        vyr_structdef::Field f{upper_of(names[size_t(i)].c_str()), v.type, 0, {}, 1, 0};
        if (v.flags & VYR_V_ARR) {
            f.n_dim = v.value.arr->n_dim;
            std::memcpy(f.dims, v.value.arr->dim, sizeof f.dims);
            f.n_elts = v.value.arr->n_elts;
        }
        d->fields.push_back(std::move(f));
    }
    lay_out(*d);

    Fresh out;
    out.v.type = VYR_TYP_STRUCT;
    out.v.flags = VYR_V_ARR | VYR_V_STRUCT | VYR_V_DYNAMIC;
    out.v.value.s.sdef = d; // takes our reference
    VYR_MEMINT one = 1;
    VYR_ARRAY *a = alloc_array(d->size, 1, &one, 1, true);
    out.v.value.s.arr = a;
    for (int i = 0; i < n; i++) {
        const auto &f = d->fields[size_t(i)];
        const VYR_VARIABLE &v = values[i];
        char *to = a->data + f.offset;
        const char *from = (v.flags & VYR_V_ARR) ? v.value.arr->data : reinterpret_cast<const char *>(&v.value);
        if (f.type == VYR_TYP_STRING)
            copy_strings(reinterpret_cast<VYR_STRING *>(to), reinterpret_cast<const VYR_STRING *>(from), f.n_elts);
        else
            std::memcpy(to, from, size_t(element_size(f.type) * f.n_elts));
    }
    adopt(dst, out.v);
}

} // namespace vyr::rt

using namespace vyr::rt;
using namespace vyr::rt::detail;

extern "C" {

VYR_StructDefPtr VYR_MakeStruct(const char *name, const VYR_STRUCT_TAG_DEF *tags) {
    return host_op([&]() -> VYR_StructDefPtr {
        VYR_ASSERT(tags);
        if (!name) {
            // Its fields passed the checks below when it was made. Alive until
            // this call ends at least: held by this frame or an enclosing
            // one, whose call ends later.
            if (vyr_structdef *d = find_recent(tags)) {
                if (!d->held) hold(d);
                return d;
            }
        }
        // Shapes are checked before anything is made, so a bad one leaks nothing.
        for (const VYR_STRUCT_TAG_DEF *t = tags; t->name; t++) {
            VYR_ASSERT(t->type == VYR_TYP_STRING || is_numeric(t->type));
            if (t->dims) checked_count(static_cast<int>(t->dims[0]), t->dims + 1, element_size(t->type));
        }
        vyr_structdef *d = new_def(name);
        for (const VYR_STRUCT_TAG_DEF *t = tags; t->name; t++) {
            vyr_structdef::Field f{upper_of(t->name), t->type, 0, {}, 1, 0};
            if (t->dims) {
                f.n_dim = static_cast<int>(t->dims[0]);
                for (int i = 0; i < f.n_dim; i++) f.dims[i] = t->dims[i + 1];
                f.n_elts = checked_count(f.n_dim, f.dims, element_size(t->type));
            }
            d->fields.push_back(std::move(f));
        }
        lay_out(*d);
        hold(d);
        if (!name) remember(d);
        if (name) {
            auto &slot = named_defs()[d->name];
            if (slot) release(slot); // a redefinition replaces the name's definition
            slot = d;
            retain(d);
        }
        return d;
    });
}

char *VYR_MakeTempStruct(VYR_StructDefPtr sdef, int n_dim, VYR_MEMINT *dims, VYR_VPTR *result, int zero) {
    return host_op([&]() -> char * {
        (void)zero; // structure storage is always zeroed
        return make_struct_temp(sdef, n_dim, dims, result);
    });
}

char *VYR_MakeTempStructVector(VYR_StructDefPtr sdef, VYR_MEMINT n, VYR_VPTR *result, int zero) {
    return host_op([&]() -> char * {
        (void)zero;
        return make_struct_temp(sdef, 1, &n, result);
    });
}

VYR_VPTR VYR_StructField(VYR_VPTR s, const char *name) {
    return host_op([&]() -> VYR_VPTR {
        VYR_ASSERT(s && name);
        if (s->type != VYR_TYP_STRUCT || !(s->flags & VYR_V_STRUCT)) return nullptr;
        const int i = struct_field_index(s->value.s.sdef, upper_of(name));
        if (i < 0) return nullptr;
        VYR_VPTR t = new_temp();
        struct_get_field(*t, *s, i);
        return t;
    });
}

int VYR_StructFieldAt(VYR_StructDefPtr sdef, int i, VYR_STRUCT_FIELD *field) {
    VYR_ASSERT(sdef && field);
    if (i < 0 || static_cast<size_t>(i) >= sdef->fields.size()) return 0;
    const auto &f = sdef->fields[static_cast<size_t>(i)];
    field->name = f.name.c_str();
    field->type = f.type;
    field->n_dim = f.n_dim;
    for (int k = 0; k < VYR_MAX_ARRAY_DIM; k++) field->dim[k] = k < f.n_dim ? f.dims[k] : 0;
    field->n_elts = f.n_elts;
    field->offset = f.offset;
    return 1;
}

} // extern "C"
