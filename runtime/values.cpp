// Host values: clearing, copying and moving them, strings, arrays, and the
// pool of temporaries that the per-call frames own.
//
//     VYR_VPTR t = VYR_Gettmp();          // UNDEF, owned by the running call
//     t->type = VYR_TYP_LONG; t->value.l = 7;
//     VYR_VarCopy(t, named);              // named now holds 7; t is gone
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "internal.h"

namespace vyr::rt {
namespace detail {

// Ends the process instead of raising a HostError: std::abort runs no destructors and no exit
// handlers, so ~Pool doesn't run either.
[[noreturn]] void api_misuse(const char *what, const char *file, int line) {
    std::fprintf(stderr, "vyr: host API misuse: %s (%s:%d)\n", what, file, line);
    std::abort();
}

// ---- The pool ------------------------------------------------------------

namespace {

constexpr int slab_nodes = 256;

// Constant-initialised, so that the runtime works even from the static
// initialisers of other files.
constinit Frame root_frame;

// Each slab is an allocation of its own, so growing the vector moves only the unique_ptrs; nodes
// keep their addresses, and a VYR_VPTR stays good while slabs are added. Slabs are kept until the
// pool itself is destroyed.
struct Pool {
    std::vector<std::unique_ptr<TempNode[]>> slabs;
    Links *free = nullptr; // through link.next

    // A destructor's body runs before its members go, so the slabs still exist while free_frame
    // puts the nodes back.
    ~Pool() { free_frame(root_frame); } // whatever the interpreter left behind
};

Pool &pool() {
    static Pool p;
    return p;
}

// Turns a link back into the node around it. It must not be given a frame's list head, which is a
// bare Links with no TempNode around it.
TempNode *node_of(Links *l) {
    return reinterpret_cast<TempNode *>(reinterpret_cast<char *>(l) - offsetof(TempNode, link));
}

// Each node is pushed in front of the last, so the first one handed out afterwards is slab[255],
// then slab[254], and so on down.
void grow(Pool &p) {
    auto slab = std::make_unique<TempNode[]>(slab_nodes);
    for (int i = 0; i < slab_nodes; i++) {
        slab[i].live = false;
        slab[i].link.next = p.free;
        p.free = &slab[i].link;
    }
    p.slabs.push_back(std::move(slab));
}

} // namespace

constinit Frame *current_frame = &root_frame;

// Takes the first free node, resets it to an undefined value and links it right after the head of
// the current frame's ring. free_frame therefore frees the newest temporary first.
VYR_VPTR new_temp() {
    Pool &p = pool();
    if (!p.free) grow(p);
    TempNode *n = node_of(p.free);
    p.free = p.free->next;
    n->v = VYR_VARIABLE{};
    n->v.flags = VYR_V_TEMP;
    n->live = true;
    Links &head = current_frame->temps;
    n->link.next = head.next;
    n->link.prev = &head;
    // The old first node must be reached through head.next before the next line overwrites it.
    head.next->prev = &n->link;
    head.next = &n->link;
    count_temp(1);
    return &n->v;
}

// Finds the live node that holds v, or null for anything else. The flag alone doesn't prove that v
// lies in the pool, so its address is checked against each slab as well.
TempNode *pool_node(const VYR_VARIABLE *v) {
    if (!v || !(v->flags & VYR_V_TEMP)) return nullptr;
    auto addr = reinterpret_cast<std::uintptr_t>(v);
    for (const auto &slab : pool().slabs) {
        auto base = reinterpret_cast<std::uintptr_t>(slab.get());
        if (addr < base || addr >= base + slab_nodes * sizeof(TempNode)) continue;
        // An address inside a slab but not at a node's start is refused. This relies on v being at
        // offset 0 of TempNode; otherwise the remainder would not be 0 for any temporary.
        if ((addr - base) % sizeof(TempNode) != 0) return nullptr;
        TempNode *n = reinterpret_cast<TempNode *>(slab.get() + (addr - base) / sizeof(TempNode));
        return n->live ? n : nullptr;
    }
    return nullptr;
}

void free_temp(TempNode *n) {
    clear_value(n->v);
    // clear_value keeps the VYR_V_NOT_NAMED bits, so the flags are zeroed separately. With flags
    // and live both reset, pool_node answers null for this address until new_temp hands the node
    // out again.
    n->v.flags = 0;
    n->live = false;
    n->link.prev->next = n->link.next;
    n->link.next->prev = n->link.prev;
    Pool &p = pool();
    n->link.next = p.free;
    p.free = &n->link;
    count_temp(-1);
}

void free_frame(Frame &f) {
    while (f.temps.next != &f.temps) free_temp(node_of(f.temps.next));
    // Each definition is taken off the chain and its fields reset before release; d is not touched
    // after that call.
    while (f.held) {
        vyr_structdef *d = f.held;
        f.held = d->next_held;
        d->next_held = nullptr;
        d->held = false;
        release(d);
    }
}

// ---- Strings ---------------------------------------------------------------

void free_text(VYR_STRING &s) {
    if (s.s) count_string(-1);
    std::free(s.s);
    s = VYR_STRING{};
}

// Copies text before freeing the old string, so text may be a view of s itself, and running out of
// memory leaves s as it was. "abc" takes 4 bytes with slen 3; empty text takes no storage and
// leaves a null pointer with slen 0.
void store_text(VYR_STRING &s, std::string_view text) {
    VYR_ASSERT(text.size() <= INT32_MAX);
    char *copy = nullptr;
    if (!text.empty()) {
        copy = injected_failure() ? nullptr : static_cast<char *>(std::malloc(text.size() + 1));
        if (!copy) raise(HostError::NOMEM, routine_prefix() + "out of memory for a string.");
        count_string(1);
        std::memcpy(copy, text.data(), text.size());
        copy[text.size()] = '\0';
    }
    if (s.s) count_string(-1);
    std::free(s.s);
    s.s = copy;
    s.slen = static_cast<int32_t>(text.size());
    s.stype = 0;
}

void free_strings(VYR_STRING *s, VYR_MEMINT n) {
    for (VYR_MEMINT i = 0; i < n; i++) free_text(s[i]);
}

// Treats dst as raw slots: each is reset without being freed, so it must not own text yet.
void copy_strings(VYR_STRING *dst, const VYR_STRING *src, VYR_MEMINT n) {
    for (VYR_MEMINT i = 0; i < n; i++) {
        dst[i] = VYR_STRING{};
        store_text(dst[i], string_of(src[i]));
    }
}

bool is_numeric(int type) {
    switch (type) {
    case VYR_TYP_BYTE:
    case VYR_TYP_INT:
    case VYR_TYP_LONG:
    case VYR_TYP_FLOAT:
    case VYR_TYP_DOUBLE:
    case VYR_TYP_INT64: return true;
    default: return false;
    }
}

// Refuses types for which type_size gives 0, such as VYR_TYP_STRUCT and VYR_TYP_UNDEF.
int element_size(int type) {
    int n = type_size(type);
    VYR_ASSERT(n > 0);
    return n;
}

// ---- Arrays and moves ------------------------------------------------------

char *make_array_value(VYR_VARIABLE &v, int type, int n_dim, const VYR_MEMINT *dims, int init) {
    VYR_ASSERT(type != VYR_TYP_STRUCT && type != VYR_TYP_UNDEF);
    VYR_ASSERT(init == VYR_ARR_INI_NOP || init == VYR_ARR_INI_ZERO);
    VYR_MEMINT elt = element_size(type);
    VYR_MEMINT n = checked_count(n_dim, dims, elt);
    // Strings are always zeroed: a slot is only ever read as a valid string.
    bool zero = init == VYR_ARR_INI_ZERO || type == VYR_TYP_STRING;
    VYR_VARIABLE fresh{};
    fresh.type = static_cast<uint8_t>(type);
    fresh.flags = VYR_V_ARR | VYR_V_DYNAMIC;
    fresh.value.arr = alloc_array(elt, n_dim, dims, n, zero);
    // v is touched only here, once the count is checked and the array allocated, so an error
    // raised earlier leaves its old value in place.
    adopt(v, fresh);
    return v.value.arr->data;
}

// Moves the value without copying storage, and leaves src undefined so that the storage has one
// owner. src is read after dst is cleared, so it must not lie in storage that dst owns.
void adopt(VYR_VARIABLE &dst, VYR_VARIABLE &src) {
    if (&dst == &src) return;
    clear_value(dst);
    dst.type = src.type;
    dst.value = src.value;
    // The VYR_V_NOT_NAMED bits belong to the variable and stay with dst; the other flags describe
    // the value and come from src.
    dst.flags = static_cast<uint8_t>((dst.flags & VYR_V_NOT_NAMED) | (src.flags & ~VYR_V_NOT_NAMED));
    src.type = VYR_TYP_UNDEF;
    src.flags &= VYR_V_NOT_NAMED;
    src.value = VYR_ALLTYPES{};
}

} // namespace detail

using namespace detail;

std::string_view type_name(int type) {
    switch (type) {
    case VYR_TYP_BYTE: return "BYTE";
    case VYR_TYP_INT: return "SHORT";
    case VYR_TYP_LONG: return "LONG";
    case VYR_TYP_FLOAT: return "FLOAT";
    case VYR_TYP_DOUBLE: return "DOUBLE";
    case VYR_TYP_STRING: return "STRING";
    case VYR_TYP_STRUCT: return "STRUCT";
    case VYR_TYP_INT64: return "INT64";
    default: return "UNDEFINED";
    }
}

int type_size(int type) {
    switch (type) {
    case VYR_TYP_BYTE: return 1;
    case VYR_TYP_INT: return 2;
    case VYR_TYP_LONG: return 4;
    case VYR_TYP_FLOAT: return 4;
    case VYR_TYP_DOUBLE: return 8;
    case VYR_TYP_STRING: return sizeof(VYR_STRING);
    case VYR_TYP_INT64: return 8;
    default: return 0;
    }
}

// Frees what v owns and leaves it undefined. VYR_V_STRUCT is tested first because copy_value sets
// VYR_V_ARR on structures too, and the array branch would read value.arr instead of value.s.
void clear_value(VYR_VARIABLE &v) {
    if (v.flags & VYR_V_STRUCT) {
        VYR_ARRAY *a = v.value.s.arr;
        if (a) {
            // Needs the definition to find what the elements own, so it comes before both
            // free_array and the release of sdef.
            free_struct_data(v.value.s.sdef, a->data, a->n_elts);
            free_array(a);
        }
        if (v.value.s.sdef) release(v.value.s.sdef);
    } else if (v.flags & VYR_V_ARR) {
        VYR_ARRAY *a = v.value.arr;
        if (a) {
            if (v.type == VYR_TYP_STRING) free_strings(reinterpret_cast<VYR_STRING *>(a->data), a->n_elts);
            free_array(a);
        }
    } else if (v.type == VYR_TYP_STRING) {
        free_text(v.value.str);
    }
    v.type = VYR_TYP_UNDEF;
    v.flags &= VYR_V_NOT_NAMED;
    v.value = VYR_ALLTYPES{};
}

// Makes a deep copy in a separate value and adopts it last, so src may even lie in storage that
// dst owns.
void copy_value(VYR_VARIABLE &dst, const VYR_VARIABLE &src) {
    if (&dst == &src) return;
    Fresh f;
    VYR_VARIABLE &fresh = f.v;
    if (src.flags & VYR_V_STRUCT) {
        const VYR_ARRAY *a = src.value.s.arr;
        fresh.type = VYR_TYP_STRUCT;
        fresh.flags = VYR_V_ARR | VYR_V_STRUCT | VYR_V_DYNAMIC;
        fresh.value.s.sdef = src.value.s.sdef;
        // clear_value releases any sdef it finds, so the copy needs a reference of its own.
        retain(fresh.value.s.sdef);
        fresh.value.s.arr = alloc_array(a->elt_len, a->n_dim, a->dim, a->n_elts, true);
        copy_struct_data(fresh.value.s.sdef, fresh.value.s.arr->data, a->data, a->n_elts);
    } else if (src.flags & VYR_V_ARR) {
        const VYR_ARRAY *a = src.value.arr;
        bool strings = src.type == VYR_TYP_STRING;
        fresh.type = src.type;
        fresh.flags = VYR_V_ARR | VYR_V_DYNAMIC;
        // String slots start zeroed, so if copy_strings fails partway, the slots not yet reached
        // hold null pointers that free_strings can pass over.
        fresh.value.arr = alloc_array(a->elt_len, a->n_dim, a->dim, a->n_elts, strings);
        if (strings)
            copy_strings(reinterpret_cast<VYR_STRING *>(fresh.value.arr->data),
                         reinterpret_cast<const VYR_STRING *>(a->data), a->n_elts);
        else
            std::memcpy(fresh.value.arr->data, a->data, static_cast<size_t>(a->arr_len));
    } else if (src.type == VYR_TYP_STRING) {
        fresh.type = VYR_TYP_STRING;
        store_text(fresh.value.str, string_of(src.value.str));
        // An empty string has no storage, so it isn't marked dynamic.
        if (fresh.value.str.s) fresh.flags = VYR_V_DYNAMIC;
    } else {
        fresh.type = src.type;
        fresh.value = src.value;
    }
    adopt(dst, fresh);
}

void move_value(VYR_VARIABLE &dst, VYR_VARIABLE &src) { adopt(dst, src); }

char *make_array(VYR_VARIABLE &v, int type, int n_dim, const VYR_MEMINT *dims, int init) {
    return make_array_value(v, type, n_dim, dims, init);
}

// text may be a view of v's own string: it is copied before adopt clears v.
void set_string(VYR_VARIABLE &v, std::string_view text) {
    VYR_VARIABLE fresh{};
    fresh.type = VYR_TYP_STRING;
    store_text(fresh.value.str, text);
    if (fresh.value.str.s) fresh.flags = VYR_V_DYNAMIC;
    adopt(v, fresh);
}

// The view borrows the text and ends when s is changed or freed. A null pointer or a length of 0
// or less gives an empty view.
std::string_view string_of(const VYR_STRING &s) {
    return s.slen > 0 && s.s ? std::string_view(s.s, static_cast<size_t>(s.slen)) : std::string_view();
}

} // namespace vyr::rt

using namespace vyr::rt;
using namespace vyr::rt::detail;

extern "C" {

VYR_VPTR VYR_Gettmp(void) {
    return host_op([&]() -> VYR_VPTR { return new_temp(); });
}


// Null, a named variable or a temporary already freed gives no node and is ignored.
void VYR_Deltmp(VYR_VPTR v) {
    return host_op([&]() -> void {
        if (TempNode *n = pool_node(v)) free_temp(n);
    });
}

// A pool temporary is moved and its node freed, so src must not be used afterwards; any other
// source is deep-copied and kept. With src equal to dst nothing happens, and a temporary stays
// live.
void VYR_VarCopy(VYR_VPTR src, VYR_VPTR dst) {
    return host_op([&]() -> void {
        VYR_ASSERT(src && dst);
        if (src == dst) return;
        if (TempNode *n = pool_node(src)) {
            adopt(*dst, *src);
            free_temp(n);
        } else {
            copy_value(*dst, *src);
        }
    });
}

// s must hold a valid or zeroed string beforehand, because its old text is freed. A null text
// stores the empty string.
void VYR_StrStore(VYR_STRING *s, const char *text) {
    return host_op([&]() -> void {
        VYR_ASSERT(s);
        store_text(*s, text ? std::string_view(text) : std::string_view());
    });
}

void VYR_StoreScalar(VYR_VPTR dest, int type, const VYR_ALLTYPES *value) {
    return host_op([&]() -> void {
        VYR_ASSERT(dest && value);
        VYR_ASSERT(type == VYR_TYP_STRING || is_numeric(type));
        VYR_VARIABLE fresh{};
        fresh.type = static_cast<uint8_t>(type);
        if (type == VYR_TYP_STRING) {
            store_text(fresh.value.str, string_of(value->str));
            if (fresh.value.str.s) fresh.flags = VYR_V_DYNAMIC;
        } else {
            fresh.value = *value;
        }
        // Adopted last, so value may point into dest itself.
        adopt(*dest, fresh);
    });
}

VYR_VPTR VYR_StrToSTRING(const char *text) {
    return host_op([&]() -> VYR_VPTR {
        // If storing the text fails, the temporary stays in its frame's ring and is freed with the
        // frame.
        VYR_VPTR t = new_temp();
        set_string(*t, text ? std::string_view(text) : std::string_view());
        return t;
    });
}

char *VYR_MakeTempArray(int type, int n_dim, const VYR_MEMINT dims[], int init, VYR_VPTR *result) {
    return host_op([&]() -> char * {
        VYR_ASSERT(result && (dims || n_dim == 0));
        checked_count(n_dim, dims, element_size(type)); // before a temporary exists
        VYR_VPTR t = new_temp();
        *result = t;
        return make_array_value(*t, type, n_dim, dims, init);
    });
}

char *VYR_MakeTempVector(int type, VYR_MEMINT n, int init, VYR_VPTR *result) {
    return host_op([&]() -> char * {
        return VYR_MakeTempArray(type, 1, &n, init, result);
    });
}

// The result is borrowed, either the variable's own name or a literal, and must not be freed.
const char *VYR_VarName(VYR_VPTR v) {
    if (v && !(v->flags & VYR_V_NOT_NAMED) && v->name) return v->name;
    return "<Expression>";
}

} // extern "C"
