// Bit operations on integers (BITAND, BITOR, BITXOR, BITNOT, SHIFT) and the
// constants PI(), NAN() and INF().
//
// The bit operations take integer types only, element by element with the
// operators' broadcasting; the result has the higher of the two types, as
// arithmetic gives. SHIFT moves the bits of each element left for n > 0
// and right for n < 0, filling with zeros (a logical shift, whatever the
// sign), so a flag of CF flag_masks is BITAND(flags, mask) != 0 or
// BITAND(SHIFT(flags, -bit), 1).
//
//     cloudy = BITAND(qa, 6) == 2
#include <cmath>
#include <limits>
#include <memory>

#include "broadcast.h"
#include "builtin_args.h"
#include "builtins_analysis.h"

namespace vyr::interp {

namespace {

const VYR_VARIABLE &integers(const CallArgs &a, int i) {
    const VYR_VARIABLE &v = defined(a, i);
    if (!is_integer_type(v.type))
        arg_error(HostError::CONVERSION, i, v,
                  "is " + std::string(is_struct(v) ? "a structure" : rt::type_name(v.type)) +
                      "; bit operations take integers only (BYTE, SHORT, LONG, INT64).");
    return v;
}

// out = f(x, y) element by element, of type T, x read as T and y as Y: a
// scalar with every element, one for one, or broadcast.
template <class T, class Y = T, class F>
void pair_up(VYR_VARIABLE &out, const VYR_VARIABLE &x, const VYR_VARIABLE &y, F f) {
    if (!is_array(x) && !is_array(y)) {
        set_number<T>(out, f(scalar_as<T>(x), scalar_as<Y>(y)));
        return;
    }
    const char *px = element_data(x), *py = element_data(y);
    size_t zx = size_t(rt::type_size(x.type)), zy = size_t(rt::type_size(y.type));
    auto xa = [&](VYR_MEMINT i) { return load_as<T>(x.type, px + size_t(i) * zx); };
    auto ya = [&](VYR_MEMINT i) { return load_as<Y>(y.type, py + size_t(i) * zy); };
    VYR_MEMINT nx = element_count(x), ny = element_count(y);
    if (!is_array(x) || !is_array(y) || nx == ny) {
        const VYR_ARRAY &s = is_array(x) ? *x.value.arr : *y.value.arr;
        T *r = reinterpret_cast<T *>(rt::make_array(out, type_of<T>(), s.n_dim, s.dim, VYR_ARR_INI_NOP));
        bool ax = is_array(x), ay = is_array(y);
        for (VYR_MEMINT i = 0; i < s.n_elts; i++) r[i] = f(xa(ax ? i : 0), ya(ay ? i : 0));
        return;
    }
    Shape from[2] = {shape_of(*x.value.arr), shape_of(*y.value.arr)}, to;
    if (!broadcast_shapes(from[0], from[1], &to))
        rt::raise(HostError::SHAPE, prefix() + "the arguments have " + std::to_string(nx) + " and " +
                                        std::to_string(ny) + " elements, of dimensions " + shape_text(from[0]) +
                                        " and " + shape_text(from[1]) + ", which do not broadcast.");
    const Shape *fp[2] = {&from[0], &from[1]};
    auto plan = std::make_unique<Plan>(to, 2, fp);
    T *r = reinterpret_cast<T *>(rt::make_array(out, type_of<T>(), to.n_dim, to.dims, VYR_ARR_INI_NOP));
    bool mx = plan->moves(0), my = plan->moves(1);
    plan->each_run([&](VYR_MEMINT first, const VYR_MEMINT *off) {
        for (VYR_MEMINT k = 0, n = plan->run_length(); k < n; k++)
            r[first + k] = f(xa(off[0] + (mx ? k : 0)), ya(off[1] + (my ? k : 0)));
    });
}

// Calls f with a null pointer of the C type of integer type t.
template <class F> void with_integer_type(int t, F &&f) {
    switch (t) {
    case VYR_TYP_BYTE: f(static_cast<uint8_t *>(nullptr)); break;
    case VYR_TYP_INT: f(static_cast<int16_t *>(nullptr)); break;
    case VYR_TYP_LONG: f(static_cast<int32_t *>(nullptr)); break;
    default: f(static_cast<int64_t *>(nullptr)); break;
    }
}

enum class Bits { And, Or, Xor };

void bits(const CallArgs &a, VYR_VARIABLE *r, Bits op) {
    const VYR_VARIABLE &x = integers(a, 0), &y = integers(a, 1);
    with_integer_type(higher_type(x.type, y.type), [&](auto *tag) {
        using T = std::remove_pointer_t<decltype(tag)>;
        switch (op) {
        case Bits::And: pair_up<T>(*r, x, y, [](T p, T q) { return T(p & q); }); break;
        case Bits::Or: pair_up<T>(*r, x, y, [](T p, T q) { return T(p | q); }); break;
        case Bits::Xor: pair_up<T>(*r, x, y, [](T p, T q) { return T(p ^ q); }); break;
        }
    });
}

} // namespace

void b_bitand(Session &, const CallArgs &a, VYR_VARIABLE *r) { bits(a, r, Bits::And); }
void b_bitor(Session &, const CallArgs &a, VYR_VARIABLE *r) { bits(a, r, Bits::Or); }
void b_bitxor(Session &, const CallArgs &a, VYR_VARIABLE *r) { bits(a, r, Bits::Xor); }

// BITNOT(x): every bit flipped, in x's type (BITNOT(5B) is 250).
void b_bitnot(Session &, const CallArgs &a, VYR_VARIABLE *r) {
    const VYR_VARIABLE &x = integers(a, 0);
    with_integer_type(x.type, [&](auto *tag) {
        using T = std::remove_pointer_t<decltype(tag)>;
        pair_up<T>(*r, x, x, [](T p, T) { return T(~p); });
    });
}

// SHIFT(x, n): x's type; n of any integer type, a scalar or an array.
// Shifting by the type's width or more gives 0.
void b_shift(Session &, const CallArgs &a, VYR_VARIABLE *r) {
    const VYR_VARIABLE &x = integers(a, 0), &n = integers(a, 1);
    with_integer_type(x.type, [&](auto *tag) {
        using T = std::remove_pointer_t<decltype(tag)>;
        using U = std::make_unsigned_t<T>;
        constexpr int64_t width = 8 * sizeof(T);
        auto shift = [](T p, int64_t k) {
            U u = U(p);
            if (k >= width || k <= -width) return T(0);
            return T(k >= 0 ? U(u << k) : U(u >> -k));
        };
        // n is read as INT64 whatever its type, so that a BYTE x shifted by
        // -3 is not shifted by 253.
        pair_up<T, int64_t>(*r, x, n, shift);
    });
}

void b_pi(Session &, const CallArgs &, VYR_VARIABLE *r) { set_number<double>(*r, M_PI); }
void b_nan(Session &, const CallArgs &, VYR_VARIABLE *r) {
    set_number<double>(*r, std::numeric_limits<double>::quiet_NaN());
}
void b_inf(Session &, const CallArgs &, VYR_VARIABLE *r) {
    set_number<double>(*r, std::numeric_limits<double>::infinity());
}

} // namespace vyr::interp
