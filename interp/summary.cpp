// The prompt's echo of a large array (see print.h): its type and
// dimensions, its first and last elements, and for numbers MIN, MAX and
// MEAN, instead of every element.
//
//     vyr> x = RAMP(2000, 3, /FLOAT)
//     vyr> x
//     FLOAT Array[2000, 3], 6000 elements: 0.0 1.0 2.0 3.0 4.0 ... 5995.0 5996.0 5997.0 5998.0 5999.0
//     MIN 0.0  MAX 5999.0  MEAN 2999.5
//
// The statistics take one pass over the elements, in threads for a large
// array: the summary of 50 million is there at once, where printing them
// would write half a gigabyte.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <thread>
#include <vector>

#include "print.h"
#include "runtime.h"
#include "value.h"

namespace vyr::interp {

namespace {

constexpr VYR_MEMINT shown = 5; // elements shown at each end
constexpr int max_threads = 12;

// Of the elements that are not NaN; min and max in the elements' type.
template <class T> struct Stats {
    T min, max;
    double sum = 0;
    VYR_MEMINT nans = 0;
    void add(const Stats &o) {
        min = o.min < min ? o.min : min;
        max = o.max > max ? o.max : max;
        sum += o.sum;
        nans += o.nans;
    }
};

// min, max and sum of p[0, n), NaNs counted and left out: eight running
// lanes, which the compiler keeps in vector registers.
template <class T> Stats<T> stats_of(const T *p, VYR_MEMINT n) {
    constexpr int lanes = 8;
    double s[lanes] = {};
    T lo[lanes], hi[lanes];
    double nans[lanes] = {}; // counted in doubles, as wide as the sums: one vector shape for both
    T first_lo = std::numeric_limits<T>::has_infinity ? std::numeric_limits<T>::infinity() : std::numeric_limits<T>::max();
    T first_hi = std::numeric_limits<T>::has_infinity ? -std::numeric_limits<T>::infinity() : std::numeric_limits<T>::lowest();
    for (int k = 0; k < lanes; k++) lo[k] = first_lo, hi[k] = first_hi;
    VYR_MEMINT i = 0;
    for (; i + lanes <= n; i += lanes)
        for (int k = 0; k < lanes; k++) {
            T x = p[i + k];
            if constexpr (std::is_floating_point_v<T>) {
                bool nan = x != x;
                nans[k] += nan ? 1.0 : 0.0;
                s[k] += nan ? 0.0 : double(x);
            } else {
                s[k] += double(x);
            }
            lo[k] = x < lo[k] ? x : lo[k]; // a NaN compares false and is passed over
            hi[k] = x > hi[k] ? x : hi[k];
        }
    for (; i < n; i++) {
        T x = p[i];
        if (x != x) {
            nans[0] += 1;
            continue;
        }
        s[0] += double(x);
        lo[0] = x < lo[0] ? x : lo[0];
        hi[0] = x > hi[0] ? x : hi[0];
    }
    Stats<T> st{lo[0], hi[0], s[0], VYR_MEMINT(nans[0])};
    for (int k = 1; k < lanes; k++) st.add(Stats<T>{lo[k], hi[k], s[k], VYR_MEMINT(nans[k])});
    return st;
}

// The whole array, in up to max_threads threads of two million elements or more each.
template <class T> Stats<T> stats_in_threads(const T *p, VYR_MEMINT n) {
    constexpr VYR_MEMINT per_thread = VYR_MEMINT(1) << 21;
    unsigned hw = std::max(1u, std::thread::hardware_concurrency());
    VYR_MEMINT parts = std::min<VYR_MEMINT>({VYR_MEMINT(max_threads), VYR_MEMINT(hw), (n + per_thread - 1) / per_thread});
    if (parts <= 1) return stats_of(p, n);
    std::vector<Stats<T>> part(static_cast<size_t>(parts));
    std::vector<std::thread> threads;
    VYR_MEMINT step = (n + parts - 1) / parts;
    try {
        for (VYR_MEMINT t = 1; t < parts; t++) {
            VYR_MEMINT from = t * step, len = std::min(step, n - from);
            threads.emplace_back([&part, p, from, len, t] { part[size_t(t)] = stats_of(p + from, len); });
        }
    } catch (const std::system_error &) {
        // No more threads: the rest is done here.
        for (std::thread &th : threads) th.join();
        return stats_of(p, n);
    }
    part[0] = stats_of(p, step);
    for (std::thread &th : threads) th.join();
    for (size_t t = 1; t < part.size(); t++) part[0].add(part[t]);
    return part[0];
}

void append_element(std::string &out, const VYR_VARIABLE &v, VYR_MEMINT i) {
    const VYR_ARRAY &a = *v.value.arr;
    size_t elt = size_t(rt::type_size(v.type));
    const char *p = a.data + size_t(i) * elt;
    if (v.type == VYR_TYP_STRING) {
        out += '\'';
        for (char c : rt::string_of(*reinterpret_cast<const VYR_STRING *>(p))) {
            if (c == '\'') out += '\'';
            out += c;
        }
        out += '\'';
        return;
    }
    VYR_ALLTYPES one{};
    std::memcpy(&one, p, elt);
    out += rt::scalar_text(v.type, one);
}

template <class T> std::string number_text(T x) {
    VYR_ALLTYPES one{};
    std::memcpy(&one, &x, sizeof x);
    return rt::scalar_text(type_of<T>(), one);
}

} // namespace

bool wants_summary(const VYR_VARIABLE &v) {
    return v.type != VYR_TYP_STRUCT && is_array(v) && v.value.arr->n_elts > summary_threshold;
}

void append_summary(std::string &out, const VYR_VARIABLE &v) {
    const VYR_ARRAY &a = *v.value.arr;
    out.append(rt::type_name(v.type));
    out += " Array[";
    for (int k = 0; k < a.n_dim; k++) out += (k ? ", " : "") + std::to_string(a.dim[k]);
    out += "], " + std::to_string(a.n_elts) + " elements:";
    for (VYR_MEMINT i = 0; i < shown; i++) {
        out += ' ';
        append_element(out, v, i);
    }
    out += " ...";
    for (VYR_MEMINT i = a.n_elts - shown; i < a.n_elts; i++) {
        out += ' ';
        append_element(out, v, i);
    }
    if (!is_numeric_type(v.type)) return;
    with_type(v.type, [&](auto *tag) {
        using T = std::remove_pointer_t<decltype(tag)>;
        Stats<T> st = stats_in_threads(reinterpret_cast<const T *>(a.data), a.n_elts);
        VYR_MEMINT counted = a.n_elts - st.nans;
        out += "\nMIN " + (counted ? number_text(st.min) : "nan");
        out += "  MAX " + (counted ? number_text(st.max) : "nan");
        out += "  MEAN " + number_text(counted ? st.sum / double(counted) : std::nan(""));
        if (st.nans) out += "  (" + std::to_string(st.nans) + " NaN left out)";
    });
}

} // namespace vyr::interp
