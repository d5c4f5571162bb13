// Subscripts, ranges and element assignment (see subscript.h).
//
// A selection is a box: a start and a count along each dimension. Both
// reading and writing walk it as runs along the first dimension, which are
// contiguous in storage, so a copy is one memcpy per run.
#include "subscript.h"

#include <algorithm>
#include <cmath>

namespace vyr::interp {

namespace {

// Turns evaluated subscripts into a Selection and then copies elements through it, out of a value
// or into one. select checks each subscript against the value's dimensions and records starts,
// counts and extents; extract and store take that record as already checked and test no index
// again. Both therefore need a Selection made by select from the same value, with its shape
// unchanged since. One-element selections and numeric index lists take direct paths, and the rest
// goes through walk. Failures are raised as host errors.
[[noreturn]] void subscript_error(std::string text) { rt::raise(rt::HostError::SUBSCRIPT, std::move(text)); }

// With storage set, the subscript counted through the whole value, so the message names the value
// alone. Otherwise k, which counts from 0, is reported from 1: k = 1 reads "dimension 2 of X".
[[noreturn]] void out_of_range(int64_t i, int k, VYR_MEMINT len, const VYR_VARIABLE &v, bool storage) {
    std::string where = storage ? value_label(v) : "dimension " + std::to_string(k + 1) + " of " + value_label(v);
    subscript_error("Subscript " + std::to_string(i) + " is out of range for " + where + ", which has " +
                    std::to_string(len) + (len == 1 ? " element." : " elements."));
}

// Element i of the index list as an index (a float truncated).
VYR_MEMINT index_at(const VYR_VARIABLE &list, VYR_MEMINT i) {
    return with_type(list.type, [&](auto *tag) -> VYR_MEMINT {
        using T = std::remove_pointer_t<decltype(tag)>;
        T x = reinterpret_cast<const T *>(list.value.arr->data)[i];
        if constexpr (std::is_floating_point_v<T>) return float_index(x);
        else return VYR_MEMINT(x);
    });
}

// The index along dimension k at step i of the selection.
VYR_MEMINT index_along(const Selection &s, int k, VYR_MEMINT i) {
    return s.pick[k] ? index_at(*s.pick[k], i) : s.start[k] + i;
}

// Checks the whole list before anything is copied, so a bad index late in it cannot leave an
// assignment half done.
void resolve_list(Selection &s, int k, const VYR_VARIABLE &list, VYR_MEMINT len, const VYR_VARIABLE &v,
                  bool storage) {
    VYR_MEMINT n = list.value.arr->n_elts;
    with_type(list.type, [&](auto *tag) {
        using T = std::remove_pointer_t<decltype(tag)>;
        const T *p = reinterpret_cast<const T *>(list.value.arr->data);
        for (VYR_MEMINT i = 0; i < n; i++) {
            VYR_MEMINT x;
            if constexpr (std::is_floating_point_v<T>) x = float_index(p[i]);
            else x = VYR_MEMINT(p[i]);
            // The test comes after truncation: 2.9 selects element 2, and -0.5 becomes 0 and
            // passes.
            if (x < 0 || x >= len) out_of_range(x, k, len, v, storage);
        }
    });
    // Only the address is kept, and the indices are read again during the copy, so the list must
    // stay alive and unchanged until then.
    s.pick[k] = &list;
    // first_offset reads start alone, so a one-element list must leave its index here. Reading
    // element 0 requires a list that is not empty.
    s.start[k] = index_at(list, 0);
    s.count[k] = n;
    s.keep[k] = true;
}

void resolve(Selection &s, int k, const SubValue &sub, VYR_MEMINT len, const VYR_VARIABLE &v, bool storage) {
    // Set before the early returns, because the strides of later dimensions are built from it
    // whatever kind of subscript this is.
    s.extent[k] = len;
    if (sub.list) {
        resolve_list(s, k, *sub.list, len, v, storage);
        return;
    }
    if (!sub.range) {
        if (sub.lo < 0 || sub.lo >= len) out_of_range(sub.lo, k, len, v, storage);
        s.start[k] = sub.lo;
        s.count[k] = 1;
        s.keep[k] = false;
        return;
    }
    int64_t lo = sub.lo_given ? sub.lo : 0;
    // The upper bound is inclusive: for a length of 5, 2: gives lo = 2, hi = 4 and a count of 3.
    int64_t hi = sub.hi_given ? sub.hi : len - 1;
    if (lo < 0 || lo >= len) out_of_range(lo, k, len, v, storage);
    if (hi < 0 || hi >= len) out_of_range(hi, k, len, v, storage);
    // Equal bounds are a valid range of one element. Reversed bounds raise an error instead of
    // selecting nothing, so a range's count is at least 1.
    if (lo > hi) {
        std::string where = storage ? value_label(v) : "dimension " + std::to_string(k + 1) + " of " + value_label(v);
        subscript_error("Subscript range " + std::to_string(lo) + ":" + std::to_string(hi) + " of " + where +
                        " is empty.");
    }
    s.start[k] = lo;
    s.count[k] = hi - lo + 1;
    s.keep[k] = true;
}

// Calls f(offset, run) for each run of the selection along its first
// dimension, offsets in elements, in storage order; a list of indices along
// the first dimension gives runs of one.
template <class F> void walk(const Selection &s, F f) {
    VYR_MEMINT stride[VYR_MAX_ARRAY_DIM];
    stride[0] = 1;
    // Extents 3, 4, 2 give strides 1, 3, 12: a step along a dimension skips all the elements of
    // the dimensions before it.
    for (int k = 1; k < s.n_dim; k++) stride[k] = stride[k - 1] * s.extent[k - 1];
    VYR_MEMINT at[VYR_MAX_ARRAY_DIM] = {};
    for (;;) {
        VYR_MEMINT off = 0;
        for (int k = 1; k < s.n_dim; k++) off += index_along(s, k, at[k]) * stride[k];
        if (s.pick[0]) {
            for (VYR_MEMINT j = 0; j < s.count[0]; j++) f(off + index_at(*s.pick[0], j), VYR_MEMINT(1));
        } else {
            f(off + s.start[0], s.count[0]);
        }
        // Advances like an odometer from dimension 1, since the run has covered dimension 0. A
        // counter that reaches its count returns to 0 and carries into the next; a carry past the
        // last dimension ends the walk. In a 3 by 4 array, [1:2, 0:2] gives runs of 2 at offsets
        // 1, 4 and 7.
        int k = 1;
        while (k < s.n_dim && ++at[k] == s.count[k]) at[k++] = 0;
        if (k >= s.n_dim) return;
    }
}

// Looks at the starts only, which is the whole answer when total is 1. In a 3 by 4 array, [1, 2]
// gives 1 + 2 * 3 = 7.
VYR_MEMINT first_offset(const Selection &s) {
    VYR_MEMINT off = 0, stride = 1;
    for (int k = 0; k < s.n_dim; k++) {
        off += s.start[k] * stride;
        stride *= s.extent[k];
    }
    return off;
}

// Calls f(i, index) for each element of the index list, in one typed loop.
template <class F> void each_index(const VYR_VARIABLE &list, F f) {
    with_type(list.type, [&](auto *tag) {
        using I = std::remove_pointer_t<decltype(tag)>;
        const I *p = reinterpret_cast<const I *>(list.value.arr->data);
        for (VYR_MEMINT i = 0, n = list.value.arr->n_elts; i < n; i++) {
            if constexpr (std::is_floating_point_v<I>) f(i, float_index(p[i]));
            else f(i, VYR_MEMINT(p[i]));
        }
    });
}

// A slot stored onto itself is left alone, and a null character pointer is stored as an empty
// string.
void store_string(VYR_STRING &slot, const VYR_STRING &src) {
    if (&slot == &src) return;
    VYR_StrStore(&slot, src.s ? src.s : "");
}

} // namespace

namespace {
// The typed value supplies the number's text, while d only picks the reason: 1e30 is finite and
// beyond the range, NaN and infinities have no integer value.
[[noreturn]] void float_index_error(int type, const VYR_ALLTYPES &v, double d) {
    subscript_error("Subscript " + rt::scalar_text(type, v) +
                    (std::isfinite(d) ? " is beyond the INT64 range." : " has no integer value."));
}
} // namespace

void float_index_error(float x) {
    VYR_ALLTYPES v{};
    // Kept as a FLOAT so that the message shows the number in its own type, not widened to double.
    v.f = x;
    float_index_error(VYR_TYP_FLOAT, v, x);
}
void float_index_error(double x) {
    VYR_ALLTYPES v{};
    v.d = x;
    float_index_error(VYR_TYP_DOUBLE, v, x);
}

Selection select(const VYR_VARIABLE &v, const SubValue *subs, int n) {
    Selection s;
    VYR_MEMINT one = 1;
    const VYR_MEMINT *dims = is_array(v) ? v.value.arr->dim : &one;
    int rank = is_array(v) ? v.value.arr->n_dim : 1;
    if (n == 1) {
        s.n_dim = 1;
        // A lone subscript runs over all the elements, so a 3 by 4 array accepts 0 to 11 here.
        resolve(s, 0, subs[0], element_count(v), v, true);
    } else {
        // Requiring n to equal the rank also keeps the loop below within dims and the Selection's
        // fixed arrays. A scalar has rank 1, so two subscripts on it fail.
        if (n != rank)
            subscript_error(value_label(v, true) + " has " + std::to_string(rank) +
                            (rank == 1 ? " dimension" : " dimensions") + " but " + std::to_string(n) +
                            " subscripts were given.");
        s.n_dim = n;
        for (int k = 0; k < n; k++) resolve(s, k, subs[k], dims[k], v, false);
    }
    s.total = 1;
    for (int k = 0; k < s.n_dim; k++) s.total *= s.count[k];
    return s;
}

void extract(VYR_VARIABLE &out, const VYR_VARIABLE &v, const Selection &sel) {
    const char *src = element_data(v);
    size_t elt = size_t(rt::type_size(v.type));
    bool strings = v.type == VYR_TYP_STRING;
    // The count decides, not the kind of subscript: x[3:3] gives a scalar although its range is
    // marked to be kept.
    if (sel.total == 1) {
        VYR_MEMINT off = first_offset(sel);
        if (strings) {
            rt::set_string(out, rt::string_of(reinterpret_cast<const VYR_STRING *>(src)[off]));
        } else {
            // Overwrites out without releasing anything, which is why out must come in empty.
            out.type = v.type;
            std::memcpy(&out.value, src + off * elt, elt);
        }
        return;
    }
    VYR_MEMINT dims[VYR_MAX_ARRAY_DIM];
    int n_dim = 0;
    if (sel.n_dim == 1 && sel.pick[0]) { // x[idx] takes idx's shape
        const VYR_ARRAY &shape = *sel.pick[0]->value.arr;
        n_dim = shape.n_dim;
        std::copy(shape.dim, shape.dim + n_dim, dims);
    } else {
        // On a 3 by 4 array, x[1, :] drops the first dimension and gives a vector of 4.
        for (int k = 0; k < sel.n_dim; k++)
            if (sel.keep[k]) dims[n_dim++] = sel.count[k];
    }
    // String slots must start zeroed because store_string stores into an existing slot. Numbers
    // are all overwritten, so clearing them would be wasted work.
    char *dst = rt::make_array(out, v.type, n_dim, dims, strings ? VYR_ARR_INI_ZERO : VYR_ARR_INI_NOP);
    if (sel.n_dim == 1 && sel.pick[0] && !strings) { // x[idx] of numbers: a typed gather
        with_type(v.type, [&](auto *tag) {
            using T = std::remove_pointer_t<decltype(tag)>;
            T *d = reinterpret_cast<T *>(dst);
            const T *from = reinterpret_cast<const T *>(src);
            each_index(*sel.pick[0], [&](VYR_MEMINT i, VYR_MEMINT x) { d[i] = from[x]; });
        });
        return;
    }
    // pos advances through the result without gaps while off jumps about in the source.
    VYR_MEMINT pos = 0;
    walk(sel, [&](VYR_MEMINT off, VYR_MEMINT run) {
        if (strings) {
            auto *d = reinterpret_cast<VYR_STRING *>(dst);
            auto *s = reinterpret_cast<const VYR_STRING *>(src);
            for (VYR_MEMINT j = 0; j < run; j++) store_string(d[pos + j], s[off + j]);
        } else {
            std::memcpy(dst + pos * elt, src + off * elt, size_t(run) * elt);
        }
        pos += run;
    });
}

// The checks and any conversion come before the first write, so an error raised by them leaves the
// target's elements as they were.
void store(VYR_VARIABLE &target, const Selection &sel, const VYR_VARIABLE &value) {
    if (target.type == VYR_TYP_UNDEF) undefined_error(target);
    if (is_struct(target))
        subscript_error(value_label(target, true) + " is a structure; its elements cannot be assigned.");
    if (value.type == VYR_TYP_UNDEF) undefined_error(value);
    if (is_struct(value))
        rt::raise(rt::HostError::CONVERSION,
                  "A structure cannot be stored into the elements of " + value_label(target) + ".");
    char *dst = element_data(target);

    // One number into one element of a numeric array: the common case in loops.
    if (sel.total == 1 && is_number(value) && is_numeric_type(target.type)) {
        VYR_MEMINT off = first_offset(sel);
        with_type(target.type, [&](auto *tag) {
            using T = std::remove_pointer_t<decltype(tag)>;
            reinterpret_cast<T *>(dst)[off] = scalar_as<T>(value);
        });
        return;
    }

    VYR_MEMINT nv = element_count(value);
    // Only the counts are compared, not the shapes: a 2 by 3 value fits a range of 6 elements.
    if (nv != 1 && nv != sel.total)
        rt::raise(rt::HostError::SHAPE, "The assignment selects " + std::to_string(sel.total) + " elements of " +
                                            value_label(target) + " but the value has " + std::to_string(nv) +
                                            ".");
    Scratch conv;
    const VYR_VARIABLE *src = &value;
    // Assigning a variable to its own elements needs a copy even when the types match. With x = 1,
    // 2, 3, storing x through the indices 2, 1, 0 gives 3, 2, 1; read in place, the last step
    // would find x[2] already changed to 1.
    if (value.type != target.type || &value == &target) {
        rt::convert_value(conv.v, value, target.type);
        src = &conv.v;
    }
    const char *sp = element_data(*src);
    size_t elt = size_t(rt::type_size(target.type));
    bool strings = target.type == VYR_TYP_STRING;
    if (sel.n_dim == 1 && sel.pick[0] && !strings) { // x[idx] = v of numbers: a typed scatter
        with_type(target.type, [&](auto *tag) {
            using T = std::remove_pointer_t<decltype(tag)>;
            // Elements are written in list order, so for a repeated index the last value stays: 5,
            // 6 stored through 0, 0 leaves 6.
            T *d = reinterpret_cast<T *>(dst);
            const T *from = reinterpret_cast<const T *>(sp);
            if (nv == 1) each_index(*sel.pick[0], [&](VYR_MEMINT, VYR_MEMINT x) { d[x] = from[0]; });
            else each_index(*sel.pick[0], [&](VYR_MEMINT i, VYR_MEMINT x) { d[x] = from[i]; });
        });
        return;
    }
    VYR_MEMINT pos = 0;
    walk(sel, [&](VYR_MEMINT off, VYR_MEMINT run) {
        if (strings) {
            auto *d = reinterpret_cast<VYR_STRING *>(dst);
            auto *s = reinterpret_cast<const VYR_STRING *>(sp);
            // A single value is read from slot 0 throughout; otherwise pos + j keeps the value in
            // step with the selection across runs.
            for (VYR_MEMINT j = 0; j < run; j++) store_string(d[off + j], s[nv == 1 ? 0 : pos + j]);
        } else if (nv == 1) {
            for (VYR_MEMINT j = 0; j < run; j++) std::memcpy(dst + (off + j) * elt, sp, elt);
        } else {
            std::memcpy(dst + off * elt, sp + pos * elt, size_t(run) * elt);
        }
        pos += run;
    });
}

} // namespace vyr::interp
