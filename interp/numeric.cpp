// The element loops of the numeric built-ins (see numeric.h).
//
// Every loop walks its operand in blocks (elements_as): a FLOAT array under
// SQRT is read where it lies, a LONG array under SQRT is converted to DOUBLE
// one block at a time, and only the result is allocated. Built with -O3 (see
// CMakeLists.txt) so that the plain loops vectorize.
#include "numeric.h"

#include "broadcast.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>

namespace vyr::interp {

namespace {

using rt::HostError;

// The type a math function computes in: FLOAT stays FLOAT, the rest DOUBLE.
int math_type(int t) { return t == VYR_TYP_FLOAT ? VYR_TYP_FLOAT : VYR_TYP_DOUBLE; }

// out = f(x) element by element, computed in R.
template <class R, class F> void map_elements(VYR_VARIABLE &out, const VYR_VARIABLE &x, F f) {
    // A scalar operand gives a scalar result and makes no array. R may differ from x's own type,
    // so the value is converted before f sees it, just as the blocks are below.
    if (!is_array(x)) {
        set_number<R>(out, R(f(scalar_as<R>(x))));
        return;
    }
    const VYR_ARRAY &s = *x.value.arr;
    // The result takes x's dimensions. It needs no initial values because the loop writes each
    // element; an array with no elements skips the loop.
    R *r = reinterpret_cast<R *>(rt::make_array(out, type_of<R>(), s.n_dim, s.dim, VYR_ARR_INI_NOP));
    R buf[block_elements];
    for (VYR_MEMINT first = 0; first < s.n_elts; first += block_elements) {
        // The last block may be short: with 2 * block_elements + 5 elements, the lengths are
        // block_elements, block_elements and 5.
        VYR_MEMINT len = std::min(block_elements, s.n_elts - first);
        // p is good for this block only, since the next pass may overwrite buf. It is indexed from
        // 0, while r is indexed from the start of the whole array.
        const R *p = elements_as<R>(x, first, len, buf);
        for (VYR_MEMINT i = 0; i < len; i++) r[first + i] = R(f(p[i]));
    }
}

template <class R> void math_in(MathFn f, VYR_VARIABLE &out, const VYR_VARIABLE &x) {
    // The choice of function is made once, outside the loop, so each case gets its own loop with
    // the call known at compile time.
    switch (f) {
    case MathFn::Sqrt: map_elements<R>(out, x, [](R v) { return std::sqrt(v); }); break;
    case MathFn::Exp: map_elements<R>(out, x, [](R v) { return std::exp(v); }); break;
    case MathFn::Log: map_elements<R>(out, x, [](R v) { return std::log(v); }); break;
    case MathFn::Log10: map_elements<R>(out, x, [](R v) { return std::log10(v); }); break;
    case MathFn::Sin: map_elements<R>(out, x, [](R v) { return std::sin(v); }); break;
    case MathFn::Cos: map_elements<R>(out, x, [](R v) { return std::cos(v); }); break;
    case MathFn::Tan: map_elements<R>(out, x, [](R v) { return std::tan(v); }); break;
    case MathFn::Asin: map_elements<R>(out, x, [](R v) { return std::asin(v); }); break;
    case MathFn::Acos: map_elements<R>(out, x, [](R v) { return std::acos(v); }); break;
    case MathFn::Atan: map_elements<R>(out, x, [](R v) { return std::atan(v); }); break;
    }
}


// Pass 1 of FLOOR, CEIL and ROUND: every result is a whole number within
// INT64; true when every one fits in LONG too.
template <class T, class F> bool check_rounded(const VYR_VARIABLE &x, const std::string &what, F f) {
    const T *p = reinterpret_cast<const T *>(element_data(x));
    bool all_long = true;
    for (VYR_MEMINT i = 0, n = element_count(x); i < n; i++) {
        double r = f(double(p[i]));
        // Written as a negated range test so that NaN, which fails both comparisons, lands here
        // too. The upper bound is exclusive because 2^63 is one past the largest INT64, while
        // -2^63 is itself an INT64.
        if (!(r >= -0x1p63 && r < 0x1p63)) {
            std::string is = std::isnan(r)   ? "NaN, which has no integer value."
                             : std::isinf(r) ? "an infinity, which has no integer value."
                                             : "beyond the INT64 range.";
            // The index is zero-based and in storage order: a NaN in the third element is reported
            // as "element 2 of" what.
            std::string where = is_array(x) ? "element " + std::to_string(i) + " of " + what : what;
            rt::raise(HostError::CONVERSION, where + " is " + is);
        }
        // The rounded result decides, not the input: 2147483647.5 still fits LONG under FLOOR, but
        // CEIL makes it 2147483648 and the whole result becomes INT64.
        if (r < -0x1p31 || r >= 0x1p31) all_long = false;
    }
    // An operand with no elements never clears the flag, so its result is an empty LONG array.
    return all_long;
}

template <class T, class F> void rounded(VYR_VARIABLE &out, const VYR_VARIABLE &x, const std::string &what, F f) {
    bool all_long = check_rounded<T>(x, what, f);
    // tag is a null pointer that only carries the result's element type into the lambda; it is
    // never dereferenced.
    auto fill = [&](auto *tag) {
        using I = std::remove_pointer_t<decltype(tag)>;
        const T *p = reinterpret_cast<const T *>(element_data(x));
        if (!is_array(x)) {
            set_number<I>(out, I(f(double(*p))));
            return;
        }
        const VYR_ARRAY &s = *x.value.arr;
        I *r = reinterpret_cast<I *>(rt::make_array(out, type_of<I>(), s.n_dim, s.dim, VYR_ARR_INI_NOP));
        // f is applied a second time rather than keeping the first pass's results, so it must give
        // the same value for the same input in both passes.
        for (VYR_MEMINT i = 0; i < s.n_elts; i++) r[i] = I(f(double(p[i])));
    };
    if (all_long) fill(static_cast<int32_t *>(nullptr));
    else fill(static_cast<int64_t *>(nullptr));
}

template <class T> void round_floats(Rounding how, VYR_VARIABLE &out, const VYR_VARIABLE &x, const std::string &what) {
    switch (how) {
    case Rounding::Floor: rounded<T>(out, x, what, [](double v) { return std::floor(v); }); break;
    case Rounding::Ceil: rounded<T>(out, x, what, [](double v) { return std::ceil(v); }); break;
    // std::round takes halves away from zero, whatever the rounding mode: 2.5 gives 3 and -2.5
    // gives -3.
    case Rounding::Nearest: rounded<T>(out, x, what, [](double v) { return std::round(v); }); break;
    }
}

// The sum of n elements in four running sums: independent additions keep
// the processor busy, and the order stays fixed, so a sum is reproducible.
template <class T> void add_up(const T *p, VYR_MEMINT n, bool skip_nan, Total &t) {
    double s[4] = {0, 0, 0, 0};
    VYR_MEMINT skipped = 0;
    VYR_MEMINT i = 0;
    // Integers have no NaN, so they take the plain loop even when skip_nan is set.
    if (!skip_nan || !std::is_floating_point_v<T>) {
        for (; i + 4 <= n; i += 4)
            for (int k = 0; k < 4; k++) s[k] += double(p[i + k]);
        // The one to three elements left over go to the first running sum: with n = 10, elements 8
        // and 9 join s[0] after 0 and 4.
        for (; i < n; i++) s[0] += double(p[i]);
    } else {
        for (; i + 4 <= n; i += 4)
            for (int k = 0; k < 4; k++) {
                double v = double(p[i + k]);
                bool nan = v != v;
                // A NaN adds 0.0 instead of being branched around, which keeps the loop body the
                // same for each element and lets it vectorize.
                s[k] += nan ? 0.0 : v;
                skipped += nan;
            }
        for (; i < n; i++) {
            double v = double(p[i]);
            if (v != v) skipped++;
            else s[0] += v;
        }
    }
    // Results are added to t, so the caller must start it at zero. When all elements are skipped,
    // t gains a sum of 0 and a count of 0.
    t.sum += (s[0] + s[1]) + (s[2] + s[3]);
    t.count += n - skipped;
}

template <class T> T abs_of(T v) {
    // fabs also clears the sign of -0.0, which a test for v < 0 would leave in place. The signed
    // branch subtracts in unsigned arithmetic because negating the lowest value directly could
    // overflow.
    if constexpr (std::is_floating_point_v<T>) return std::fabs(v);
    else if constexpr (std::is_unsigned_v<T>) return v;
    else return v < 0 ? T(std::make_unsigned_t<T>(0) - std::make_unsigned_t<T>(v)) : v; // the lowest wraps
}

} // namespace

void math_function(MathFn f, VYR_VARIABLE &out, const VYR_VARIABLE &x) {
    if (math_type(x.type) == VYR_TYP_FLOAT) math_in<float>(f, out, x);
    else math_in<double>(f, out, x);
}

void arc_tangent2(VYR_VARIABLE &out, const VYR_VARIABLE &y, const VYR_VARIABLE &x) {
    VYR_MEMINT ny = element_count(y), nx = element_count(x);
    // Only arrays of different counts broadcast. Equal counts pair by storage order even when the
    // dimensions differ, and the result then takes y's shape: y of 2 by 3 with x of 3 by 2 gives 2
    // by 3.
    if (is_array(y) && is_array(x) && ny != nx) {
        Shape from[2] = {shape_of(*y.value.arr), shape_of(*x.value.arr)}, to;
        if (!broadcast_shapes(from[0], from[1], &to))
            rt::raise(HostError::SHAPE, "y has " + std::to_string(ny) + " elements and x " + std::to_string(nx) +
                                            ", of dimensions " + shape_text(from[0]) + " and " + shape_text(from[1]) +
                                            ", which do not broadcast.");
        // This order fixes the operand numbers used below: off[0] and moves(0) belong to y, off[1]
        // and moves(1) to x.
        const Shape *f[2] = {&from[0], &from[1]};
        Plan plan(to, 2, f);
        auto run = [&](auto *tag) {
            using R = std::remove_pointer_t<decltype(tag)>;
            R *r = reinterpret_cast<R *>(rt::make_array(out, type_of<R>(), to.n_dim, to.dims, VYR_ARR_INI_NOP));
            // Plain byte pointers, because y and x may have different types. The plan's offsets
            // count elements, so each is multiplied by its operand's element size.
            const char *py = element_data(y), *px = element_data(x);
            size_t zy = size_t(rt::type_size(y.type)), zx = size_t(rt::type_size(x.type));
            // An operand that does not move stays on one element for the whole run, so k is left
            // out of its offset.
            bool my = plan.moves(0), mx = plan.moves(1);
            plan.each_run([&](VYR_MEMINT first, const VYR_MEMINT *off) {
                for (VYR_MEMINT k = 0, n = plan.run_length(); k < n; k++)
                    r[first + k] = std::atan2(load_as<R>(y.type, py + size_t(off[0] + (my ? k : 0)) * zy),
                                              load_as<R>(x.type, px + size_t(off[1] + (mx ? k : 0)) * zx));
            });
        };
        if (math_type(higher_type(y.type, x.type)) == VYR_TYP_FLOAT) run(static_cast<float *>(nullptr));
        else run(static_cast<double *>(nullptr));
        return;
    }
    auto run = [&](auto *tag) {
        using R = std::remove_pointer_t<decltype(tag)>;
        if (!is_array(y) && !is_array(x)) {
            set_number<R>(out, std::atan2(scalar_as<R>(y), scalar_as<R>(x)));
            return;
        }
        const VYR_ARRAY &shape = is_array(y) ? *y.value.arr : *x.value.arr;
        R *r = reinterpret_cast<R *>(rt::make_array(out, type_of<R>(), shape.n_dim, shape.dim, VYR_ARR_INI_NOP));
        // Scalars are read once, before the loop. The R(0) for an array operand is never used,
        // because its block pointer is then not null.
        R sy = is_array(y) ? R(0) : scalar_as<R>(y), sx = is_array(x) ? R(0) : scalar_as<R>(x);
        R by[block_elements], bx[block_elements];
        for (VYR_MEMINT first = 0; first < shape.n_elts; first += block_elements) {
            VYR_MEMINT len = std::min(block_elements, shape.n_elts - first);
            const R *py = is_array(y) ? elements_as<R>(y, first, len, by) : nullptr;
            const R *px = is_array(x) ? elements_as<R>(x, first, len, bx) : nullptr;
            for (VYR_MEMINT i = 0; i < len; i++) r[first + i] = std::atan2(py ? py[i] : sy, px ? px[i] : sx);
        }
    };
    if (math_type(higher_type(y.type, x.type)) == VYR_TYP_FLOAT) run(static_cast<float *>(nullptr));
    else run(static_cast<double *>(nullptr));
}

void absolute(VYR_VARIABLE &out, const VYR_VARIABLE &x) {
    with_type(x.type, [&](auto *tag) {
        using T = std::remove_pointer_t<decltype(tag)>;
        // Works in x's own type, so a large INT64 keeps all its digits, which a detour through
        // DOUBLE would round past 2^53.
        map_elements<T>(out, x, [](T v) { return abs_of(v); });
    });
}

void round_to_integer(Rounding how, VYR_VARIABLE &out, const VYR_VARIABLE &x, const std::string &what) {
    if (is_integer_type(x.type)) {
        copy_into(out, x);
        return;
    }
    if (x.type == VYR_TYP_FLOAT) round_floats<float>(how, out, x, what);
    else round_floats<double>(how, out, x, what);
}

void finite(VYR_VARIABLE &out, const VYR_VARIABLE &x) {
    with_type(x.type, [&](auto *tag) {
        using T = std::remove_pointer_t<decltype(tag)>;
        const T *p = reinterpret_cast<const T *>(element_data(x));
        if (!is_array(x)) {
            set_number<uint8_t>(out, std::isfinite(double(*p)) ? 1 : 0);
            return;
        }
        const VYR_ARRAY &s = *x.value.arr;
        auto *r = reinterpret_cast<uint8_t *>(rt::make_array(out, VYR_TYP_BYTE, s.n_dim, s.dim, VYR_ARR_INI_NOP));
        for (VYR_MEMINT i = 0; i < s.n_elts; i++) {
            // A finite value minus itself is exactly 0; an infinity minus itself is NaN, and so is
            // NaN minus itself, and NaN never equals 0.
            if constexpr (std::is_floating_point_v<T>) r[i] = p[i] - p[i] == 0; // false for NaN and infinities
            else r[i] = 1;
        }
    });
}

Total total(const VYR_VARIABLE &x, bool skip_nan) {
    Total t{0, 0};
    with_type(x.type, [&](auto *tag) {
        using T = std::remove_pointer_t<decltype(tag)>;
        add_up(reinterpret_cast<const T *>(element_data(x)), element_count(x), skip_nan, t);
    });
    return t;
}

void set_count(VYR_VARIABLE &out, VYR_MEMINT n) {
    if (n <= std::numeric_limits<int32_t>::max()) set_number<int32_t>(out, int32_t(n));
    else set_number<int64_t>(out, n);
}

VYR_MEMINT where(VYR_VARIABLE &out, const VYR_VARIABLE &mask) {
    VYR_MEMINT n = element_count(mask);
    return with_type(mask.type, [&](auto *tag) -> VYR_MEMINT {
        using T = std::remove_pointer_t<decltype(tag)>;
        const T *p = reinterpret_cast<const T *>(element_data(mask));
        // In runs of 64: a run of zeros is passed over with one vector test.
        constexpr VYR_MEMINT run = 64;
        VYR_MEMINT found = 0, last = n - 1;
        // The first pass only counts, so that the result can be allocated at its exact size. For
        // the mask 0, 7, 0, 0, 5 it finds 2, and the second pass stores 1 and 4.
        for (VYR_MEMINT i = 0; i < n; i += run) {
            uint32_t c = 0;
            for (VYR_MEMINT j = i, end = std::min(i + run, n); j < end; j++) c += p[j] != 0; // NaN is nonzero
            found += c;
        }
        // Also taken for an empty mask. It must come before the backward search for the last
        // nonzero element, which relies on there being one to stop at.
        if (found == 0) {
            set_number<int32_t>(out, -1);
            return 0;
        }
        auto fill = [&](auto *itag) {
            using I = std::remove_pointer_t<decltype(itag)>;
            I *r = reinterpret_cast<I *>(rt::make_array(out, type_of<I>(), 1, &found, VYR_ARR_INI_NOP));
            // Stops as soon as all found indices are stored, so zeros in later runs are not read
            // again.
            for (VYR_MEMINT i = 0, k = 0; k < found; i += run) {
                VYR_MEMINT end = std::min(i + run, n);
                uint32_t c = 0;
                for (VYR_MEMINT j = i; j < end; j++) c += p[j] != 0;
                if (c == 0) continue;
                for (VYR_MEMINT j = i; j < end; j++)
                    if (p[j] != 0) r[k++] = I(j);
            }
        };
        while (p[last] == 0) last--;
        // The largest index stored decides the type, not the size of the mask: three billion
        // elements whose last nonzero one is at 10 still give a LONG vector.
        if (last <= std::numeric_limits<int32_t>::max()) fill(static_cast<int32_t *>(nullptr));
        else fill(static_cast<int64_t *>(nullptr));
        return found;
    });
}

} // namespace vyr::interp
