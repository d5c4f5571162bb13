// Reductions: SUM, MEAN, MIN and MAX of a whole array or along one of its
// dimensions, MEDIAN, STDDEV and PERCENTILE, and the index MIN and MAX find.
//
// Reduced along dimension k, an array is `outer` blocks of `len` rows of
// `inner` elements that lie side by side (inner is the product of the
// dimensions before k, len is dimension k, outer the product of those
// after). Each result element is the reduction of one column of a block.
// The rows are read where they lie, whatever the type: a sum along the
// slowest dimension adds whole rows into a few KiB of running sums, and only
// the result is made. MEDIAN and PERCENTILE must reorder what they select
// from, so they copy one column at a time (a tile of columns, for the
// cache), never the array.
//
//     m = MEAN(x, DIM=3)          # 360 x 180 x 12 -> 360 x 180
//     lo = MIN(x, where_lo)       # where_lo: the storage index of the first smallest
#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "builtin_args.h"
#include "builtins_analysis.h"
#include "numeric.h"

namespace vyr::interp {

namespace {

struct Layout {
    VYR_MEMINT inner = 1, len = 1, outer = 1;
    int n_dim = 0; // of the result; 0 makes a scalar
    VYR_MEMINT dims[VYR_MAX_ARRAY_DIM];
    VYR_MEMINT count() const { return inner * outer; }
};

// The whole of x as one column.
Layout whole(const VYR_VARIABLE &x) {
    Layout l;
    l.len = element_count(x);
    return l;
}

Layout along(const VYR_VARIABLE &x, int d) {
    const VYR_ARRAY &a = *x.value.arr;
    Layout l;
    for (int k = 0; k < a.n_dim; k++) {
        if (k < d) l.inner *= a.dim[k];
        else if (k == d) l.len = a.dim[k];
        else l.outer *= a.dim[k];
        if (k != d) l.dims[l.n_dim++] = a.dim[k];
    }
    return l;
}

// The dimension DIM= names for x, from 0; -1 when DIM is not given.
int dim_of(const CallArgs &a, const VYR_VARIABLE &x) {
    return dim_keyword(a, is_array(x) ? x.value.arr->n_dim : 0, arg_name(0, x));
}

// Makes out (empty) the result of layout l, of type R; a scalar when l has
// no dimensions. Returns where its elements go.
template <class R> R *make_result(VYR_VARIABLE &out, const Layout &l) {
    if (l.n_dim == 0) {
        set_number<R>(out, R(0));
        return reinterpret_cast<R *>(&out.value);
    }
    return reinterpret_cast<R *>(rt::make_array(out, type_of<R>(), l.n_dim, l.dims, VYR_ARR_INI_NOP));
}

// A float result: FLOAT stays FLOAT, everything else gives DOUBLE.
template <class T> using Real = std::conditional_t<std::is_same_v<T, float>, float, double>;

// Columns whose running sums (or extremes) are kept together along a slow
// dimension: the rows are then read from end to end, as they lie, into at
// most 2 MiB of sums; reading them in short pieces a row apart is three
// times slower.
constexpr VYR_MEMINT sum_columns = VYR_MEMINT(1) << 18;

// Calls f(o, c0, clen) for each block o and each run of clen columns from c0.
template <class F> void by_chunks(const Layout &l, F f) {
    for (VYR_MEMINT o = 0; o < l.outer; o++)
        for (VYR_MEMINT c0 = 0; c0 < l.inner; c0 += sum_columns) f(o, c0, std::min(sum_columns, l.inner - c0));
}

// A buffer of per-column values for by_chunks' runs.
inline std::vector<double> column_buffer(const Layout &l) {
    return std::vector<double>(static_cast<size_t>(std::min(l.inner, sum_columns)));
}

// ---- SUM and MEAN --------------------------------------------------------------

// a[i] += the i-th elements of four rows (`stride` apart) of FLOAT or
// DOUBLE, the loop of a sum along a slow dimension: four rows at a time
// read the running sums a quarter as often, and the loop is also built for
// AVX2, picked when the processor has it (twice the elements per
// instruction), so that the sum of a FLOAT cube keeps up with memory.
[[gnu::target_clones("avx2", "default")]] void add_rows(double *a, const float *r, VYR_MEMINT stride,
                                                        VYR_MEMINT n) {
    const float *r1 = r + stride, *r2 = r1 + stride, *r3 = r2 + stride;
    for (VYR_MEMINT i = 0; i < n; i++) a[i] += (double(r[i]) + double(r1[i])) + (double(r2[i]) + double(r3[i]));
}
[[gnu::target_clones("avx2", "default")]] void add_rows(double *a, const double *r, VYR_MEMINT stride,
                                                        VYR_MEMINT n) {
    const double *r1 = r + stride, *r2 = r1 + stride, *r3 = r2 + stride;
    for (VYR_MEMINT i = 0; i < n; i++) a[i] += (r[i] + r1[i]) + (r2[i] + r3[i]);
}
template <class T> void add_rows(double *a, const T *r, VYR_MEMINT stride, VYR_MEMINT n) {
    const T *r1 = r + stride, *r2 = r1 + stride, *r3 = r2 + stride;
    for (VYR_MEMINT i = 0; i < n; i++) a[i] += (double(r[i]) + double(r1[i])) + (double(r2[i]) + double(r3[i]));
}

template <class T, class R> void sums(const T *p, const Layout &l, bool skip_nan, bool mean, R *out) {
    bool skip = skip_nan && std::is_floating_point_v<T>;
    auto finish = [mean](double s, double n) {
        if (n == 0) return from_float<R>(std::nan(""));
        return from_float<R>(mean ? s / n : s);
    };
    if (l.inner == 1) { // each column lies in one piece: eight running sums
        for (VYR_MEMINT o = 0; o < l.outer; o++) {
            const T *q = p + o * l.len;
            double s[8] = {0, 0, 0, 0, 0, 0, 0, 0};
            VYR_MEMINT n = l.len, i = 0, skipped = 0;
            if (!skip) {
                for (; i + 8 <= n; i += 8)
                    for (int k = 0; k < 8; k++) s[k] += double(q[i + k]);
                for (; i < n; i++) s[0] += double(q[i]);
            } else {
                for (; i < n; i++) {
                    double v = double(q[i]);
                    bool nan = v != v;
                    s[i & 7] += nan ? 0.0 : v;
                    skipped += nan;
                }
            }
            double total = ((s[0] + s[1]) + (s[2] + s[3])) + ((s[4] + s[5]) + (s[6] + s[7]));
            out[o] = finish(total, double(n - skipped));
        }
        return;
    }
    VYR_MEMINT width = std::min(l.inner, sum_columns);
    std::vector<double> acc(static_cast<size_t>(width)), cnt(skip ? static_cast<size_t>(width) : 0);
    for (VYR_MEMINT o = 0; o < l.outer; o++)
        for (VYR_MEMINT c0 = 0; c0 < l.inner; c0 += width) {
            VYR_MEMINT w = std::min(width, l.inner - c0);
            double *a = acc.data(), *c = cnt.data();
            std::fill(a, a + w, 0.0);
            if (skip) std::fill(c, c + w, 0.0);
            VYR_MEMINT k = 0;
            if (!skip)
                for (; k + 4 <= l.len; k += 4) add_rows(a, p + (o * l.len + k) * l.inner + c0, l.inner, w);
            for (; k < l.len; k++) {
                const T *row = p + (o * l.len + k) * l.inner + c0;
                if (skip) {
                    for (VYR_MEMINT i = 0; i < w; i++) {
                        double v = double(row[i]);
                        bool ok = v == v;
                        a[i] += ok ? v : 0.0;
                        c[i] += ok ? 1.0 : 0.0;
                    }
                } else {
                    for (VYR_MEMINT i = 0; i < w; i++) a[i] += double(row[i]);
                }
            }
            R *r = out + o * l.inner + c0;
            for (VYR_MEMINT i = 0; i < w; i++) r[i] = finish(a[i], skip ? c[i] : double(l.len));
        }
}

const VYR_VARIABLE &reducible(const CallArgs &a) {
    const VYR_VARIABLE &v = defined(a, 0);
    if (is_struct(v)) arg_error(HostError::CONVERSION, 0, v, "is a structure, not numbers.");
    return v;
}

// Of a whole array, a DOUBLE; along a dimension, FLOAT for FLOAT (summed in
// double) and DOUBLE for the rest. Strings that read as numbers are
// converted first, as they always were.
void sum_or_mean(const CallArgs &a, VYR_VARIABLE *r, bool mean) {
    const VYR_VARIABLE &v = reducible(a);
    bool skip = flag(a, "NAN");
    int d = dim_of(a, v);
    Scratch converted;
    const VYR_VARIABLE *x = &v;
    if (!is_numeric_type(v.type)) {
        converting([&] { rt::convert_value(converted.v, v, VYR_TYP_DOUBLE); });
        x = &converted.v;
    }
    if (d < 0) {
        Total t = total(*x, skip);
        set_number<double>(*r, t.count == 0 ? std::nan("") : mean ? t.sum / double(t.count) : t.sum);
        return;
    }
    Layout l = along(*x, d);
    with_type(x->type, [&](auto *tag) {
        using T = std::remove_pointer_t<decltype(tag)>;
        using R = Real<T>;
        sums<T, R>(reinterpret_cast<const T *>(element_data(*x)), l, skip, mean, make_result<R>(*r, l));
    });
}

// ---- MIN and MAX ----------------------------------------------------------------

// The smallest (largest) of each column, NaNs passed over unless the column
// holds nothing else; at[j], when asked, the storage index of the first one.
template <class T, bool Max> void extremes(const T *p, const Layout &l, T *out, int64_t *at) {
    auto better = [](T x, T best) {
        bool b = Max ? x > best : x < best;
        if constexpr (std::is_floating_point_v<T>) b = b || (best != best && x == x);
        return b;
    };
    if (l.inner == 1) {
        for (VYR_MEMINT o = 0; o < l.outer; o++) {
            const T *q = p + o * l.len;
            T best = q[0];
            VYR_MEMINT bi = 0;
            for (VYR_MEMINT k = 1; k < l.len; k++)
                if (better(q[k], best)) best = q[k], bi = k;
            out[o] = best;
            if (at) at[o] = o * l.len + bi;
        }
        return;
    }
    // The extremes so far are kept in out itself, and the rows they came from
    // in at, when asked for.
    by_chunks(l, [&](VYR_MEMINT o, VYR_MEMINT c0, VYR_MEMINT clen) {
        T *best = out + o * l.inner + c0;
        int64_t *row_of = at ? at + o * l.inner + c0 : nullptr;
        const T *first = p + o * l.len * l.inner + c0;
        std::copy(first, first + clen, best);
        if (row_of) std::fill(row_of, row_of + clen, 0);
        for (VYR_MEMINT k = 1; k < l.len; k++) {
            const T *row = p + (o * l.len + k) * l.inner + c0;
            if (row_of) {
                for (VYR_MEMINT i = 0; i < clen; i++) {
                    bool take = better(row[i], best[i]);
                    best[i] = take ? row[i] : best[i];
                    row_of[i] = take ? k : row_of[i];
                }
            } else {
                for (VYR_MEMINT i = 0; i < clen; i++) best[i] = better(row[i], best[i]) ? row[i] : best[i];
            }
        }
        if (row_of)
            for (VYR_MEMINT i = 0; i < clen; i++) row_of[i] = (o * l.len + row_of[i]) * l.inner + c0 + i;
    });
}

// Stores the indices found into the variable of MIN(x, i): LONG, or INT64
// past the LONG range; shaped as the result.
void store_indices(VYR_VARIABLE &dst, const std::vector<int64_t> &at, const Layout &l) {
    empty_value(dst);
    if (l.n_dim == 0) {
        set_count(dst, VYR_MEMINT(at[0]));
        return;
    }
    bool wide = !at.empty() && *std::max_element(at.begin(), at.end()) > std::numeric_limits<int32_t>::max();
    if (wide) {
        std::copy(at.begin(), at.end(), make_result<int64_t>(dst, l));
        return;
    }
    int32_t *p = make_result<int32_t>(dst, l);
    for (size_t i = 0; i < at.size(); i++) p[i] = int32_t(at[i]);
}

template <bool Max> void extreme(const CallArgs &a, VYR_VARIABLE *r) {
    const VYR_VARIABLE &v = reducible(a);
    flag(a, "NAN"); // NaNs are passed over either way
    VYR_VARIABLE *index = a.argc > 1 ? &output(a, 1) : nullptr;
    int d = dim_of(a, v);
    Layout l = d < 0 ? whole(v) : along(v, d);
    std::vector<int64_t> at(index ? size_t(l.count()) : 0);
    if (v.type == VYR_TYP_STRING) {
        if (d >= 0) arg_error(HostError::CONVERSION, 0, v, "holds strings, which are not reduced along a dimension.");
        auto *s = reinterpret_cast<const VYR_STRING *>(element_data(v));
        VYR_MEMINT bi = 0;
        for (VYR_MEMINT i = 1; i < l.len; i++) {
            std::string_view x = rt::string_of(s[i]), best = rt::string_of(s[bi]);
            if (Max ? x > best : x < best) bi = i;
        }
        rt::set_string(*r, rt::string_of(s[bi]));
        if (index) store_indices(*index, {bi}, l);
        return;
    }
    with_type(v.type, [&](auto *tag) {
        using T = std::remove_pointer_t<decltype(tag)>;
        extremes<T, Max>(reinterpret_cast<const T *>(element_data(v)), l, make_result<T>(*r, l),
                         index ? at.data() : nullptr);
    });
    if (index) store_indices(*index, at, l);
}

// ---- STDDEV ----------------------------------------------------------------------

// The sample standard deviation (n - 1 below) of each column, in two
// passes: the mean, then the squares of the distances from it.
template <class T, class R> void deviations(const T *p, const Layout &l, bool skip_nan, R *out) {
    bool skip = skip_nan && std::is_floating_point_v<T>;
    auto finish = [](double ss, double n) { return from_float<R>(n < 2 ? std::nan("") : std::sqrt(ss / (n - 1))); };
    if (l.inner == 1) {
        for (VYR_MEMINT o = 0; o < l.outer; o++) {
            const T *q = p + o * l.len;
            double s = 0;
            VYR_MEMINT n = 0;
            for (VYR_MEMINT k = 0; k < l.len; k++) {
                double v = double(q[k]);
                if (skip && v != v) continue;
                s += v;
                n++;
            }
            double m = s / double(n), ss = 0;
            for (VYR_MEMINT k = 0; k < l.len; k++) {
                double v = double(q[k]);
                if (skip && v != v) continue;
                ss += (v - m) * (v - m);
            }
            out[o] = finish(ss, n);
        }
        return;
    }
    std::vector<double> mean_buf = column_buffer(l), ss_buf = column_buffer(l), cnt_buf = column_buffer(l);
    by_chunks(l, [&](VYR_MEMINT o, VYR_MEMINT c0, VYR_MEMINT clen) {
        double *mean = mean_buf.data(), *ss = ss_buf.data(), *cnt = cnt_buf.data();
        std::fill(mean, mean + clen, 0.0);
        std::fill(ss, ss + clen, 0.0);
        std::fill(cnt, cnt + clen, skip ? 0.0 : double(l.len));
        auto row = [&](VYR_MEMINT k) { return p + (o * l.len + k) * l.inner + c0; };
        VYR_MEMINT k = 0;
        if (!skip)
            for (; k + 4 <= l.len; k += 4) add_rows(mean, row(k), l.inner, clen);
        for (; k < l.len; k++) {
            const T *x = row(k);
            if (skip) {
                for (VYR_MEMINT i = 0; i < clen; i++) {
                    double v = double(x[i]);
                    bool ok = v == v;
                    mean[i] += ok ? v : 0.0;
                    cnt[i] += ok ? 1.0 : 0.0;
                }
            } else {
                for (VYR_MEMINT i = 0; i < clen; i++) mean[i] += double(x[i]);
            }
        }
        for (VYR_MEMINT i = 0; i < clen; i++) mean[i] /= cnt[i];
        for (k = 0; k < l.len; k++) {
            const T *x = row(k);
            if (skip) {
                for (VYR_MEMINT i = 0; i < clen; i++) {
                    double v = double(x[i]), e = v - mean[i];
                    ss[i] += v == v ? e * e : 0.0;
                }
            } else {
                for (VYR_MEMINT i = 0; i < clen; i++) {
                    double e = double(x[i]) - mean[i];
                    ss[i] += e * e;
                }
            }
        }
        R *r = out + o * l.inner + c0;
        for (VYR_MEMINT i = 0; i < clen; i++) r[i] = finish(ss[i], cnt[i]);
    });
}

// ---- MEDIAN and PERCENTILE -------------------------------------------------------

// Calls f(j, values, n) for each column j with a copy of its n values,
// which f may reorder. Columns that do not lie in one piece are gathered a
// tile at a time, so that each row is read in runs and not element by
// element.
template <class T, class F> void each_column(const T *p, const Layout &l, F f) {
    if (l.inner == 1) {
        std::vector<T> buf(size_t(l.len));
        for (VYR_MEMINT o = 0; o < l.outer; o++) {
            std::copy(p + o * l.len, p + (o + 1) * l.len, buf.begin());
            f(o, buf.data(), l.len);
        }
        return;
    }
    VYR_MEMINT width = std::clamp<VYR_MEMINT>(VYR_MEMINT(256 << 10) / (l.len * VYR_MEMINT(sizeof(T))), 1, 64);
    std::vector<T> tile(size_t(width * l.len));
    for (VYR_MEMINT o = 0; o < l.outer; o++)
        for (VYR_MEMINT c0 = 0; c0 < l.inner; c0 += width) {
            VYR_MEMINT w = std::min(width, l.inner - c0);
            for (VYR_MEMINT k = 0; k < l.len; k++) {
                const T *row = p + (o * l.len + k) * l.inner + c0;
                for (VYR_MEMINT i = 0; i < w; i++) tile[size_t(i * l.len + k)] = row[i];
            }
            for (VYR_MEMINT i = 0; i < w; i++) f(o * l.inner + c0 + i, &tile[size_t(i * l.len)], l.len);
        }
}

// The values of a column to select from: NaNs moved out with /NAN; false
// when a NaN makes the result NaN (without /NAN) or nothing is left.
template <class T> bool selectable(T *v, VYR_MEMINT &n, bool skip_nan) {
    if constexpr (std::is_floating_point_v<T>) {
        T *end = v + n;
        if (!skip_nan) {
            if (std::any_of(v, end, [](T x) { return x != x; })) return false;
        } else {
            n = std::remove_if(v, end, [](T x) { return x != x; }) - v;
        }
    }
    return n > 0;
}

// Linear between the two nearest ranks, as numpy's default: a + (b - a) t,
// taken from b's side once t passes one half, so that t = 1 gives b exactly.
template <class C> C lerp(C a, C b, C t) {
    C diff = b - a;
    return t >= C(0.5) ? b - diff * (C(1) - t) : a + diff * t;
}

// The quantile q (0..1) of v[0..n-1], which it reorders.
template <class T, class C> C quantile(T *v, VYR_MEMINT n, double q) {
    double virt = q * double(n - 1);
    VYR_MEMINT lo = std::min(VYR_MEMINT(std::floor(virt)), n - 1);
    std::nth_element(v, v + lo, v + n);
    C a = C(v[lo]);
    if (lo + 1 >= n) return a;
    C b = C(*std::min_element(v + lo + 1, v + n));
    return lerp<C>(a, b, C(virt - double(lo)));
}

// The middle value, or the mean of the two middle ones.
template <class T, class C> C median_of(T *v, VYR_MEMINT n) {
    VYR_MEMINT mid = n / 2;
    std::nth_element(v, v + mid, v + n);
    C b = C(v[mid]);
    if (n % 2) return b;
    C a = C(*std::max_element(v, v + mid));
    return (a + b) / C(2);
}

enum class Select { Median, Percentile };

// MEDIAN(x) and PERCENTILE(x, p): p a number, or a vector of them, which
// adds a last dimension to the result.
void select(const CallArgs &a, VYR_VARIABLE *r, Select what) {
    const VYR_VARIABLE &v = numbers(a, 0);
    bool skip = flag(a, "NAN");
    int d = dim_of(a, v);
    std::vector<double> qs{0.5};
    if (what == Select::Percentile) {
        const VYR_VARIABLE &p = numbers(a, 1);
        qs.resize(size_t(element_count(p)));
        for (size_t i = 0; i < qs.size(); i++)
            qs[i] = load_as<double>(p.type, element_data(p) + i * size_t(rt::type_size(p.type)));
        for (double &q : qs) {
            if (!(q >= 0 && q <= 100)) {
                VYR_ALLTYPES x{};
                x.d = q;
                rt::raise(HostError::BADVALUE, prefix() + "the percentile " + rt::scalar_text(VYR_TYP_DOUBLE, x) +
                                                   " is outside 0 to 100.");
            }
            q /= 100;
        }
    }
    Layout l = d < 0 ? whole(v) : along(v, d);
    VYR_MEMINT per = l.count();
    if (what == Select::Percentile && is_array(*a.argv[1])) {
        if (l.n_dim == VYR_MAX_ARRAY_DIM)
            rt::raise(HostError::BADARRDNUM, prefix() + "a vector of percentiles would give the result a ninth dimension.");
        l.dims[l.n_dim++] = VYR_MEMINT(qs.size());
    }
    with_type(v.type, [&](auto *tag) {
        using T = std::remove_pointer_t<decltype(tag)>;
        using R = Real<T>;
        R *out = make_result<R>(*r, l);
        each_column(reinterpret_cast<const T *>(element_data(v)), l, [&](VYR_MEMINT j, T *vals, VYR_MEMINT n) {
            bool ok = selectable(vals, n, skip);
            for (size_t k = 0; k < qs.size(); k++) {
                R &dst = out[VYR_MEMINT(k) * per + j];
                if (!ok) dst = from_float<R>(std::nan(""));
                else if (what == Select::Median) dst = median_of<T, R>(vals, n);
                else dst = quantile<T, R>(vals, n, qs[k]);
            }
        });
    });
}

} // namespace

void b_sum(Session &, const CallArgs &a, VYR_VARIABLE *r) { sum_or_mean(a, r, false); }
void b_mean(Session &, const CallArgs &a, VYR_VARIABLE *r) { sum_or_mean(a, r, true); }
void b_min(Session &, const CallArgs &a, VYR_VARIABLE *r) { extreme<false>(a, r); }
void b_max(Session &, const CallArgs &a, VYR_VARIABLE *r) { extreme<true>(a, r); }
void b_median(Session &, const CallArgs &a, VYR_VARIABLE *r) { select(a, r, Select::Median); }
void b_percentile(Session &, const CallArgs &a, VYR_VARIABLE *r) { select(a, r, Select::Percentile); }

void b_stddev(Session &, const CallArgs &a, VYR_VARIABLE *r) {
    const VYR_VARIABLE &v = numbers(a, 0);
    bool skip = flag(a, "NAN");
    int d = dim_of(a, v);
    Layout l = d < 0 ? whole(v) : along(v, d);
    with_type(v.type, [&](auto *tag) {
        using T = std::remove_pointer_t<decltype(tag)>;
        using R = Real<T>;
        deviations<T, R>(reinterpret_cast<const T *>(element_data(v)), l, skip, make_result<R>(*r, l));
    });
}

} // namespace vyr::interp
