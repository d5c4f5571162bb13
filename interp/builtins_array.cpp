// Built-ins that join, reorder, reshape, sort and count arrays: CONCAT,
// TRANSPOSE, REVERSE, REFORM, REPLICATE, SORT, UNIQ and HISTOGRAM.
//
// Each makes its result and reads its arguments where they lie. SORT sorts
// numbers by their bits, two passes of 16 bits for 32-bit types (four for
// 64-bit ones), which is stable by construction and touches every element a
// fixed number of times; strings by comparison.
//
//     year = CONCAT(jan, feb, DIM=3)
//     order = SORT(v)          # v[order] is v sorted, NaNs last
#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <numeric>
#include <utility>
#include <vector>

#include "builtin_args.h"
#include "builtins_analysis.h"
#include "numeric.h"

namespace vyr::interp {

namespace {

Dims dims_of(const VYR_VARIABLE &v) {
    Dims s;
    if (is_array(v)) {
        s.n = v.value.arr->n_dim;
        std::copy(v.value.arr->dim, v.value.arr->dim + s.n, s.d);
    }
    return s;
}

std::string dims_text(const Dims &s) {
    std::string t = "[";
    for (int k = 0; k < s.n; k++) t += (k ? ", " : "") + std::to_string(s.d[k]);
    return t + "]";
}

// A number, string or array of them (CONVERSION for a structure).
const VYR_VARIABLE &elements(const CallArgs &a, int i) {
    const VYR_VARIABLE &v = defined(a, i);
    if (is_struct(v)) arg_error(HostError::CONVERSION, i, v, "is a structure, not an array.");
    return v;
}

// Makes out an array of type and dims (a scalar when there are none).
char *make(VYR_VARIABLE &out, int type, const Dims &d) {
    if (d.n == 0) {
        if (type == VYR_TYP_STRING) {
            rt::set_string(out, "");
            return nullptr;
        }
        with_type(type, [&](auto *tag) { set_number(out, std::remove_pointer_t<decltype(tag)>(0)); });
        return reinterpret_cast<char *>(&out.value);
    }
    return rt::make_array(out, type, d.n, d.d, type == VYR_TYP_STRING ? VYR_ARR_INI_ZERO : VYR_ARR_INI_NOP);
}

// Copies n elements of src (of type src_type) from element `from` to
// element `to` of dst (of type dst_type), converting numbers.
void copy_elements(char *dst, int dst_type, VYR_MEMINT to, const char *src, int src_type, VYR_MEMINT from,
                   VYR_MEMINT n) {
    if (dst_type == VYR_TYP_STRING) {
        auto *d = reinterpret_cast<VYR_STRING *>(dst) + to;
        auto *s = reinterpret_cast<const VYR_STRING *>(src) + from;
        for (VYR_MEMINT i = 0; i < n; i++) VYR_StrStore(&d[i], s[i].s ? s[i].s : "");
        return;
    }
    size_t zs = size_t(rt::type_size(src_type)), zd = size_t(rt::type_size(dst_type));
    if (src_type == dst_type) {
        std::memcpy(dst + size_t(to) * zd, src + size_t(from) * zs, size_t(n) * zd);
        return;
    }
    with_type(dst_type, [&](auto *tag) {
        using T = std::remove_pointer_t<decltype(tag)>;
        T *d = reinterpret_cast<T *>(dst) + to;
        for (VYR_MEMINT i = 0; i < n; i++) d[i] = load_as<T>(src_type, src + size_t(from + i) * zs);
    });
}

// Element i of a string value (a scalar string is its own element 0).
std::string_view string_at(const VYR_VARIABLE &v, VYR_MEMINT i) {
    if (!is_array(v)) return rt::string_of(v.value.str);
    return rt::string_of(reinterpret_cast<const VYR_STRING *>(v.value.arr->data)[i]);
}

// Copies element i of v into element j of the result data (of v's type).
void copy_one(char *dst, VYR_MEMINT j, const VYR_VARIABLE &v, VYR_MEMINT i) {
    copy_elements(dst, v.type, j, element_data(v), v.type, i, 1);
}

// ---- CONCAT ----------------------------------------------------------------

} // namespace

// CONCAT(a, b, ... [, DIM=d]): along dimension d (default the last of the
// highest rank); every other dimension equal, a missing one counting as 1.
void b_concat(Session &, const CallArgs &a, VYR_VARIABLE *r) {
    int rank = 0, type = -1;
    bool strings = false;
    for (int i = 0; i < a.argc; i++) {
        const VYR_VARIABLE &v = elements(a, i);
        rank = std::max(rank, dims_of(v).n);
        if (i == 0) strings = v.type == VYR_TYP_STRING;
        if ((v.type == VYR_TYP_STRING) != strings)
            rt::raise(HostError::CONVERSION, prefix() + "strings do not mix with numbers.");
        type = i == 0 ? v.type : strings ? type : higher_type(type, v.type);
    }
    rank = std::max(rank, 1);
    int d = dim_keyword(a, std::min(rank + 1, int(VYR_MAX_ARRAY_DIM)), "the arguments");
    if (d < 0) d = rank - 1;
    int n_dim = std::max(rank, d + 1);
    auto padded = [&](const VYR_VARIABLE &v) {
        Dims s = dims_of(v);
        for (int k = s.n; k < n_dim; k++) s.d[k] = 1;
        s.n = n_dim;
        return s;
    };
    Dims out = padded(*a.argv[0]);
    out.d[d] = 0;
    for (int i = 0; i < a.argc; i++) {
        Dims s = padded(*a.argv[i]);
        for (int k = 0; k < n_dim; k++)
            if (k != d && s.d[k] != out.d[k] && i > 0)
                rt::raise(HostError::SHAPE, prefix() + arg_name(i, *a.argv[i]) + " has dimensions " +
                                                dims_text(dims_of(*a.argv[i])) + " and " + arg_name(0, *a.argv[0]) +
                                                " " + dims_text(dims_of(*a.argv[0])) + ", which differ beside DIM=" +
                                                std::to_string(d + 1) + ".");
        out.d[d] += s.d[d];
    }
    VYR_MEMINT inner = 1, outer = 1;
    for (int k = 0; k < d; k++) inner *= out.d[k];
    for (int k = d + 1; k < n_dim; k++) outer *= out.d[k];
    char *data = nullptr;
    converting([&] { data = rt::make_array(*r, type, out.n, out.d, strings ? VYR_ARR_INI_ZERO : VYR_ARR_INI_NOP); });
    VYR_MEMINT at = 0;
    for (VYR_MEMINT o = 0; o < outer; o++)
        for (int i = 0; i < a.argc; i++) {
            const VYR_VARIABLE &v = *a.argv[i];
            VYR_MEMINT run = inner * padded(v).d[d];
            copy_elements(data, type, at, element_data(v), v.type, o * run, run);
            at += run;
        }
}

// TRANSPOSE(x [, order]): the dimensions reversed, or put in the order
// given (dimension numbers from 1, as DIM counts them): result dimension k
// is x's dimension order[k].
void b_transpose(Session &, const CallArgs &a, VYR_VARIABLE *r) {
    const VYR_VARIABLE &x = elements(a, 0);
    Dims in = dims_of(x);
    int perm[VYR_MAX_ARRAY_DIM];
    for (int k = 0; k < in.n; k++) perm[k] = in.n - 1 - k;
    if (a.argc > 1) {
        const VYR_VARIABLE &o = numbers(a, 1);
        bool seen[VYR_MAX_ARRAY_DIM] = {};
        bool ok = element_count(o) == VYR_MEMINT(in.n);
        for (int k = 0; ok && k < in.n; k++) {
            int64_t p = load_as<int64_t>(o.type, element_data(o) + size_t(k) * size_t(rt::type_size(o.type)));
            ok = p >= 1 && p <= in.n && !seen[p - 1];
            if (ok) seen[p - 1] = true, perm[k] = int(p - 1);
        }
        if (!ok)
            rt::raise(HostError::BADVALUE, prefix() + arg_name(1, o) + " must hold each of the dimensions 1 to " +
                                               std::to_string(in.n) + " once.");
    }
    if (in.n < 2) {
        converting([&] { rt::copy_value(*r, x); });
        return;
    }
    Dims out;
    out.n = in.n;
    VYR_MEMINT stride[VYR_MAX_ARRAY_DIM], s = 1;
    for (int k = 0; k < in.n; k++) stride[k] = s, s *= in.d[k];
    VYR_MEMINT step[VYR_MAX_ARRAY_DIM]; // x's stride along result dimension k
    for (int k = 0; k < in.n; k++) out.d[k] = in.d[perm[k]], step[k] = stride[perm[k]];
    char *data = nullptr;
    converting([&] { data = make(*r, x.type, out); });
    VYR_MEMINT idx[VYR_MAX_ARRAY_DIM] = {}, from = 0, n = element_count(x);
    const char *src = element_data(x);
    auto walk = [&](auto put) {
        for (VYR_MEMINT j = 0; j < n; j++) {
            put(j, from);
            for (int k = 0; k < out.n; k++) {
                from += step[k];
                if (++idx[k] < out.d[k]) break;
                from -= step[k] * out.d[k];
                idx[k] = 0;
            }
        }
    };
    if (x.type == VYR_TYP_STRING) {
        walk([&](VYR_MEMINT j, VYR_MEMINT i) { copy_one(data, j, x, i); });
        return;
    }
    with_type(x.type, [&](auto *tag) {
        using T = std::remove_pointer_t<decltype(tag)>;
        const T *p = reinterpret_cast<const T *>(src);
        T *q = reinterpret_cast<T *>(data);
        walk([&](VYR_MEMINT j, VYR_MEMINT i) { q[j] = p[i]; });
    });
}

// REVERSE(x [, DIM=d]): the elements in the opposite order along dimension
// d (default 1).
void b_reverse(Session &, const CallArgs &a, VYR_VARIABLE *r) {
    const VYR_VARIABLE &x = elements(a, 0);
    Dims in = dims_of(x);
    int d = std::max(dim_keyword(a, in.n, arg_name(0, x)), 0);
    if (in.n == 0) {
        converting([&] { rt::copy_value(*r, x); });
        return;
    }
    VYR_MEMINT inner = 1, len = in.d[d], outer = 1;
    for (int k = 0; k < d; k++) inner *= in.d[k];
    for (int k = d + 1; k < in.n; k++) outer *= in.d[k];
    char *data = nullptr;
    converting([&] { data = make(*r, x.type, in); });
    for (VYR_MEMINT o = 0; o < outer; o++)
        for (VYR_MEMINT k = 0; k < len; k++)
            copy_elements(data, x.type, (o * len + k) * inner, element_data(x), x.type, (o * len + len - 1 - k) * inner,
                          inner);
}

// REFORM(x): x without its dimensions of length 1 (a one-element vector
// when all are); REFORM(x, d1, ...): x with those dimensions, as RESHAPE.
void b_reform(Session &, const CallArgs &a, VYR_VARIABLE *r) {
    const VYR_VARIABLE &x = elements(a, 0);
    Dims out;
    if (a.argc > 1) {
        out = dimensions(a, 1);
        VYR_MEMINT want = 1;
        bool too_large = false; // then making the array says so
        for (int k = 0; k < out.n; k++) too_large = too_large || __builtin_mul_overflow(want, out.d[k], &want);
        if (!too_large && want != element_count(x))
            rt::raise(HostError::SHAPE, prefix() + arg_name(0, x) + " has " + std::to_string(element_count(x)) +
                                            " elements but the new dimensions hold " + std::to_string(want) + ".");
    } else {
        Dims in = dims_of(x);
        for (int k = 0; k < in.n; k++)
            if (in.d[k] != 1) out.d[out.n++] = in.d[k];
        if (out.n == 0) out.d[out.n++] = 1;
    }
    char *data = nullptr;
    converting([&] { data = make(*r, x.type, out); });
    copy_elements(data, x.type, 0, element_data(x), x.type, 0, element_count(x));
}

// REPLICATE(x, d1, ...): x repeated along new trailing dimensions.
void b_replicate(Session &, const CallArgs &a, VYR_VARIABLE *r) {
    const VYR_VARIABLE &x = elements(a, 0);
    Dims add = dimensions(a, 1), out = dims_of(x);
    if (out.n + add.n > VYR_MAX_ARRAY_DIM)
        rt::raise(HostError::BADARRDNUM, prefix() + "the result would have " + std::to_string(out.n + add.n) +
                                             " dimensions; an array has at most 8.");
    VYR_MEMINT times = 1;
    for (int k = 0; k < add.n; k++) out.d[out.n++] = add.d[k], times *= add.d[k];
    char *data = nullptr;
    converting([&] { data = make(*r, x.type, out); });
    VYR_MEMINT n = element_count(x);
    for (VYR_MEMINT t = 0; t < times; t++) copy_elements(data, x.type, t * n, element_data(x), x.type, 0, n);
}

namespace {

// ---- SORT -------------------------------------------------------------------

// The bits of a number in an unsigned integer that orders as the numbers do:
// NaNs last (all alike), -0.0 as 0.0.
template <class T> auto sort_key(T v) {
    if constexpr (std::is_floating_point_v<T>) {
        using U = std::conditional_t<sizeof(T) == 4, uint32_t, uint64_t>;
        if (v != v) return std::numeric_limits<U>::max();
        if (v == 0) v = 0;
        U u;
        std::memcpy(&u, &v, sizeof u);
        constexpr U sign = U(1) << (8 * sizeof(U) - 1);
        return (u & sign) ? U(~u) : U(u | sign);
    } else if constexpr (std::is_signed_v<T>) {
        using U = std::conditional_t<sizeof(T) <= 4, uint32_t, uint64_t>;
        return U(uint64_t(int64_t(v)) + (uint64_t(1) << (8 * sizeof(U) - 1)));
    } else {
        return uint32_t(v);
    }
}

// Indices of p[0..n-1] in sorted order, stable, into out: least significant
// 16 bits first. A pass whose digit is the same for every element is left
// out (BYTE and SHORT need one pass).
template <class T, class I> void radix_order(const T *p, VYR_MEMINT n, I *out) {
    using U = decltype(sort_key(T{}));
    constexpr int passes = sizeof(U) / 2;
    constexpr size_t buckets = 65536;
    std::vector<VYR_MEMINT> count(buckets * passes, 0);
    for (VYR_MEMINT i = 0; i < n; i++) {
        U k = sort_key(p[i]);
        for (int d = 0; d < passes; d++) count[size_t(d) * buckets + ((k >> (16 * d)) & 0xffff)]++;
    }
    int needed[passes], n_needed = 0;
    for (int d = 0; d < passes; d++) {
        VYR_MEMINT *c = &count[size_t(d) * buckets];
        if (*std::max_element(c, c + buckets) != n) needed[n_needed++] = d;
    }
    if (n_needed == 0) {
        for (VYR_MEMINT i = 0; i < n; i++) out[i] = I(i);
        return;
    }
    // Indices in the order of the passes so far; the keys are read back
    // through them from p (an index array is all that moves).
    std::vector<I> tmp(n_needed > 1 ? size_t(n) : 0);
    for (int j = 0; j < n_needed; j++) {
        int d = needed[j];
        VYR_MEMINT *c = &count[size_t(d) * buckets];
        VYR_MEMINT at = 0;
        for (size_t b = 0; b < buckets; b++) at += std::exchange(c[b], at);
        // The last pass writes out; before it they alternate so that it does.
        I *dst = ((n_needed - 1 - j) % 2 == 0) ? out : tmp.data();
        const I *src = (j == 0) ? nullptr : (dst == out ? tmp.data() : out);
        for (VYR_MEMINT i = 0; i < n; i++) {
            I idx = src ? src[i] : I(i);
            dst[c[(sort_key(p[idx]) >> (16 * d)) & 0xffff]++] = idx;
        }
    }
}

} // namespace

// SORT(x): the storage-order indices that put x in order, a LONG vector
// (INT64 past the LONG range); equal elements keep their order, NaNs last.
void b_sort(Session &, const CallArgs &a, VYR_VARIABLE *r) {
    const VYR_VARIABLE &x = elements(a, 0);
    VYR_MEMINT n = element_count(x);
    bool wide = n - 1 > std::numeric_limits<int32_t>::max();
    auto fill = [&](auto *itag) {
        using I = std::remove_pointer_t<decltype(itag)>;
        I *out = reinterpret_cast<I *>(rt::make_array(*r, type_of<I>(), 1, &n, VYR_ARR_INI_NOP));
        if (x.type == VYR_TYP_STRING) {
            std::iota(out, out + n, I(0));
            std::stable_sort(out, out + n, [&](I i, I j) { return string_at(x, i) < string_at(x, j); });
            return;
        }
        with_type(x.type, [&](auto *tag) {
            using T = std::remove_pointer_t<decltype(tag)>;
            radix_order<T, I>(reinterpret_cast<const T *>(element_data(x)), n, out);
        });
    };
    if (wide) fill(static_cast<int64_t *>(nullptr));
    else fill(static_cast<int32_t *>(nullptr));
}

// UNIQ(x): the distinct values of x in order, a vector of x's type; NaNs
// count as one value, last.
void b_uniq(Session &, const CallArgs &a, VYR_VARIABLE *r) {
    const VYR_VARIABLE &x = elements(a, 0);
    VYR_MEMINT n = element_count(x);
    if (x.type == VYR_TYP_STRING) {
        std::vector<std::string_view> v(static_cast<size_t>(n));
        for (VYR_MEMINT i = 0; i < n; i++) v[size_t(i)] = string_at(x, i);
        std::sort(v.begin(), v.end());
        v.erase(std::unique(v.begin(), v.end()), v.end());
        VYR_MEMINT m = VYR_MEMINT(v.size());
        auto *s = reinterpret_cast<VYR_STRING *>(rt::make_array(*r, VYR_TYP_STRING, 1, &m, VYR_ARR_INI_ZERO));
        for (size_t i = 0; i < v.size(); i++) VYR_StrStore(&s[i], std::string(v[i]).c_str());
        return;
    }
    with_type(x.type, [&](auto *tag) {
        using T = std::remove_pointer_t<decltype(tag)>;
        const T *p = reinterpret_cast<const T *>(element_data(x));
        std::vector<T> v(p, p + n);
        std::sort(v.begin(), v.end(), [](T s, T t) { return sort_key(s) < sort_key(t); });
        v.erase(std::unique(v.begin(), v.end(), [](T s, T t) { return sort_key(s) == sort_key(t); }), v.end());
        VYR_MEMINT m = VYR_MEMINT(v.size());
        std::copy(v.begin(), v.end(), reinterpret_cast<T *>(rt::make_array(*r, x.type, 1, &m, VYR_ARR_INI_NOP)));
    });
}

namespace {

// A keyword's number, or def when it is not given.
double number_keyword(const CallArgs &a, const char *name, double def, bool *given = nullptr) {
    const VYR_VARIABLE *v = keyword_value(a, name);
    if (given) *given = v != nullptr;
    if (!v) return def;
    if ((v->flags & VYR_V_NOT_SCALAR) || !is_numeric_type(v->type))
        rt::raise(HostError::NOTSCALAR, prefix() + name + " must be a number.");
    return scalar_as<double>(*v);
}

} // namespace

// HISTOGRAM(x [, MIN=] [, MAX=] [, BINSIZE= | NBINS=]): LONG counts of the
// elements in equal bins from MIN to MAX (default x's smallest and largest;
// NaNs are never counted), each bin holding its lower edge, the last one
// its upper edge too: numpy's histogram with range=(MIN, MAX). BINSIZE
// gives bins of that width, as many as reach MAX; NBINS that many (10
// without either).
void b_histogram(Session &, const CallArgs &a, VYR_VARIABLE *r) {
    const VYR_VARIABLE &x = numbers(a, 0);
    VYR_MEMINT n = element_count(x);
    double lo_x = std::numeric_limits<double>::infinity(), hi_x = -lo_x;
    with_type(x.type, [&](auto *tag) {
        using T = std::remove_pointer_t<decltype(tag)>;
        const T *p = reinterpret_cast<const T *>(element_data(x));
        for (VYR_MEMINT i = 0; i < n; i++)
            if (p[i] == p[i]) lo_x = std::min(lo_x, double(p[i])), hi_x = std::max(hi_x, double(p[i]));
    });
    bool has_size, has_bins;
    double lo = number_keyword(a, "MIN", lo_x), hi = number_keyword(a, "MAX", hi_x);
    double size = number_keyword(a, "BINSIZE", 0, &has_size), bins = number_keyword(a, "NBINS", 10, &has_bins);
    if (has_size && has_bins) rt::raise(HostError::KEYWORD, prefix() + "give BINSIZE or NBINS, not both.");
    auto bad = [&](const std::string &what) { rt::raise(HostError::BADVALUE, prefix() + what); };
    if (!std::isfinite(lo) || !std::isfinite(hi)) bad("MIN and MAX must be finite (x holds no number but NaN?).");
    if (hi < lo) bad("MAX must not be below MIN.");
    VYR_MEMINT nb;
    if (has_size) {
        if (!(size > 0) || !std::isfinite(size)) bad("BINSIZE must be above 0.");
        double k = std::ceil((hi - lo) / size);
        if (!(k < 1e9)) bad("BINSIZE makes more than 10^9 bins.");
        nb = std::max<VYR_MEMINT>(1, VYR_MEMINT(k));
        hi = lo + double(nb) * size;
    } else {
        if (!(bins >= 1 && bins < 1e9) || bins != std::floor(bins)) bad("NBINS must be a whole number from 1.");
        nb = VYR_MEMINT(bins);
    }
    if (lo == hi) lo -= 0.5, hi += 0.5; // numpy's range for a single value
    auto *c = reinterpret_cast<int32_t *>(rt::make_array(*r, VYR_TYP_LONG, 1, &nb, VYR_ARR_INI_ZERO));
    // As numpy: the bin from the scaled offset, then checked against the
    // edges lo + k (hi - lo) / nb so that a value on an edge goes above it.
    double norm = double(nb) / (hi - lo), step = (hi - lo) / double(nb);
    auto edge = [&](VYR_MEMINT k) { return k == nb ? hi : lo + double(k) * step; };
    with_type(x.type, [&](auto *tag) {
        using T = std::remove_pointer_t<decltype(tag)>;
        const T *p = reinterpret_cast<const T *>(element_data(x));
        for (VYR_MEMINT i = 0; i < n; i++) {
            double v = double(p[i]);
            if (!(v >= lo && v <= hi)) continue;
            VYR_MEMINT k = std::min(VYR_MEMINT((v - lo) * norm), nb - 1);
            if (v < edge(k)) k--;
            else if (k + 1 < nb && v >= edge(k + 1)) k++;
            c[k]++;
        }
    });
}

} // namespace vyr::interp
