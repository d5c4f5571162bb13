// The operators of the language (see ops.h).
//
// Two numeric scalars take a path that touches no memory but their own
// values: that is the inner loop of most programs. Arrays run one tight loop
// per operator over blocks of elements: an operand of the result's type is
// read in place, one of another type converted a block at a time into a
// buffer on the stack, a scalar operand read once and broadcast; a computed
// operand of the result's type lends its storage to the result. Fusion runs
// a whole tree of such operations a block at a time (see ops.h). Built with
// -O3 (CMakeLists.txt) so that the loops vectorize.
#include "ops.h"

#include <algorithm>
#include <cassert>
#include <memory>
#include <string>
#include <string_view>

#include "broadcast.h"

namespace vyr::interp {

namespace {

bool is_comparison(BinOp op) { return op >= BinOp::Eq; }

// Unsigned arithmetic of at least T's width: it wraps where signed would
// overflow, and converting back to T keeps the low bits (two's complement).
template <class T> using Wide = std::conditional_t<(sizeof(T) <= 4), uint32_t, uint64_t>;

[[noreturn]] void math_error(const char *what) { rt::raise(rt::HostError::MATH, what); }

template <class T> T add(T a, T b) {
    if constexpr (std::is_integral_v<T>) return T(Wide<T>(a) + Wide<T>(b));
    else return a + b;
}
template <class T> T sub(T a, T b) {
    if constexpr (std::is_integral_v<T>) return T(Wide<T>(a) - Wide<T>(b));
    else return a - b;
}
template <class T> T mul(T a, T b) {
    if constexpr (std::is_integral_v<T>) return T(Wide<T>(a) * Wide<T>(b));
    else return a * b;
}
template <class T> T div(T a, T b) {
    if constexpr (std::is_integral_v<T>) {
        if (b == 0) math_error("Integer division by zero.");
        if constexpr (std::is_signed_v<T>)
            if (b == -1) return T(Wide<T>(0) - Wide<T>(a)); // the lowest value / -1 wraps to itself
        return T(a / b);
    } else {
        return a / b;
    }
}
template <class T> T mod(T a, T b) {
    if constexpr (std::is_integral_v<T>) {
        if (b == 0) math_error("Integer MOD by zero.");
        if constexpr (std::is_signed_v<T>)
            if (b == -1) return 0;
        return T(a % b);
    } else {
        return std::fmod(a, b);
    }
}
template <class T> T power(T a, T b) {
    if constexpr (std::is_integral_v<T>) {
        if constexpr (std::is_signed_v<T>) {
            if (b < 0) { // 1 / a^-b, truncated
                if (a == 1) return 1;
                if (a == -1) return (b & 1) ? T(-1) : T(1);
                if (a == 0) math_error("Integer 0 raised to a negative power.");
                return 0;
            }
        }
        Wide<T> result = 1, base = Wide<T>(a);
        for (uint64_t e = uint64_t(b); e; e >>= 1) {
            if (e & 1) result *= base;
            base *= base;
        }
        return T(result);
    } else {
        return std::pow(a, b);
    }
}

template <class T> T arith(BinOp op, T a, T b) {
    switch (op) {
    case BinOp::Add: return add(a, b);
    case BinOp::Sub: return sub(a, b);
    case BinOp::Mul: return mul(a, b);
    case BinOp::Div: return div(a, b);
    case BinOp::Mod: return mod(a, b);
    default: return power(a, b);
    }
}

template <class T> uint8_t compare(BinOp op, T a, T b) {
    switch (op) {
    case BinOp::Eq: return a == b;
    case BinOp::Ne: return a != b;
    case BinOp::Lt: return a < b;
    case BinOp::Le: return a <= b;
    case BinOp::Gt: return a > b;
    default: return a >= b;
    }
}

void scalar_op(BinOp op, VYR_VARIABLE &out, const VYR_VARIABLE &a, const VYR_VARIABLE &b) {
    with_type(higher_type(a.type, b.type), [&](auto *tag) {
        using T = std::remove_pointer_t<decltype(tag)>;
        T x = scalar_as<T>(a), y = scalar_as<T>(b);
        if (is_comparison(op)) set_number<uint8_t>(out, compare(op, x, y));
        else set_number<T>(out, arith(op, x, y));
    });
}

// r[i] = f(a[i], b[i]) with a or b broadcast when it is a scalar. r may be
// a or b itself: each element is read before it is written.
template <class R, class T, class F>
void kernel(R *r, const T *a, bool a_arr, const T *b, bool b_arr, VYR_MEMINT n, F f) {
    if (a_arr && b_arr) {
        for (VYR_MEMINT i = 0; i < n; i++) r[i] = f(a[i], b[i]);
    } else if (a_arr) {
        const T y = *b;
        for (VYR_MEMINT i = 0; i < n; i++) r[i] = f(a[i], y);
    } else {
        const T x = *a;
        for (VYR_MEMINT i = 0; i < n; i++) r[i] = f(x, b[i]);
    }
}

// r[i] = f(a[i], b[i]) over n elements, each operand read as T block by
// block: in place when it is of type T, else converted a block at a time.
template <class R, class T, class F>
void blockwise(R *r, const VYR_VARIABLE &a, const VYR_VARIABLE &b, VYR_MEMINT n, F f) {
    bool aa = is_array(a), ba = is_array(b);
    T sa = aa ? T{} : scalar_as<T>(a), sb = ba ? T{} : scalar_as<T>(b);
    T bufa[block_elements], bufb[block_elements];
    for (VYR_MEMINT first = 0; first < n; first += block_elements) {
        VYR_MEMINT len = std::min(block_elements, n - first);
        const T *x = aa ? elements_as<T>(a, first, len, bufa) : &sa;
        const T *y = ba ? elements_as<T>(b, first, len, bufb) : &sb;
        kernel(r + first, x, aa, y, ba, len, f);
    }
}

// The same over a result of broadcast shape: plan's runs, each operand
// read in place (or converted a block at a time) where it moves along the
// run, and read once where it stays on one element.
template <class R, class T, class F>
void broadcast_blockwise(R *r, const VYR_VARIABLE &a, const VYR_VARIABLE &b, const Plan &plan, F f) {
    const char *pa = element_data(a), *pb = element_data(b);
    size_t za = size_t(rt::type_size(a.type)), zb = size_t(rt::type_size(b.type));
    bool ma = plan.moves(0), mb = plan.moves(1);
    T bufa[block_elements], bufb[block_elements];
    plan.each_run([&](VYR_MEMINT first, const VYR_MEMINT *off) {
        T sa = ma ? T{} : load_as<T>(a.type, pa + size_t(off[0]) * za);
        T sb = mb ? T{} : load_as<T>(b.type, pb + size_t(off[1]) * zb);
        for (VYR_MEMINT k = 0, n = plan.run_length(); k < n; k += block_elements) {
            VYR_MEMINT len = std::min(block_elements, n - k);
            const T *x = ma ? block_as<T>(a.type, pa + size_t(off[0] + k) * za, len, bufa) : &sa;
            const T *y = mb ? block_as<T>(b.type, pb + size_t(off[1] + k) * zb, len, bufb) : &sb;
            kernel(r + first + k, x, ma, y, mb, len, f);
        }
    });
}

// How the elements of two operands meet: one for one (plan null), or by
// broadcasting over plan.
struct Pairing {
    const Plan *plan;
    VYR_MEMINT n;        // elements of the result
    const Shape *shape;  // of the result when broadcast
};

template <class R, class T, class F>
void pairwise(R *r, const VYR_VARIABLE &a, const VYR_VARIABLE &b, const Pairing &p, F f) {
    if (p.plan) broadcast_blockwise<R, T>(r, a, b, *p.plan, f);
    else blockwise<R, T>(r, a, b, p.n, f);
}

// The shape of the result: the broadcast one, else the left operand's when
// it is an array.
Shape result_shape(const VYR_VARIABLE &a, const VYR_VARIABLE &b, const Pairing &p) {
    if (p.shape) return *p.shape;
    return shape_of(is_array(a) ? *a.value.arr : *b.value.arr);
}

// Makes out the array of the result, of type T, and returns the spare
// operand whose storage it took, if any: a computed value of that type that
// the caller gives up, so that a + b * c makes one array, not two.
// A spare of the result's element count has the result's shape when it
// broadcasts, since no dimension of it is shorter.
template <class T>
const VYR_VARIABLE *result_array(VYR_VARIABLE &out, const VYR_VARIABLE &a, const VYR_VARIABLE &b,
                                 VYR_VARIABLE *spare_a, VYR_VARIABLE *spare_b, const Pairing &p) {
    auto fits = [&](const VYR_VARIABLE *v) {
        return v && is_array(*v) && v->type == type_of<T>() && v->value.arr->n_elts == p.n;
    };
    Shape shape = result_shape(a, b, p);
    VYR_VARIABLE *spare = fits(spare_a) ? spare_a : fits(spare_b) ? spare_b : nullptr;
    if (!spare) {
        rt::make_array(out, type_of<T>(), shape.n_dim, shape.dims, VYR_ARR_INI_NOP);
        return nullptr;
    }
    // The left operand's shape, same element count; or the broadcast one.
    if ((spare == spare_b && is_array(a)) || p.shape) {
        VYR_ARRAY &arr = *spare->value.arr;
        arr.n_dim = shape.n_dim;
        std::fill(arr.dim, arr.dim + VYR_MAX_ARRAY_DIM, VYR_MEMINT(0));
        std::copy(shape.dims, shape.dims + shape.n_dim, arr.dim);
    }
    move_into(out, *spare);
    return spare;
}

template <class T>
void array_op(BinOp op, VYR_VARIABLE &out, const VYR_VARIABLE &a, const VYR_VARIABLE &b, const Pairing &p,
              VYR_VARIABLE *spare_a, VYR_VARIABLE *spare_b) {
    if (is_comparison(op)) {
        Shape shape = result_shape(a, b, p);
        auto *r = reinterpret_cast<uint8_t *>(rt::make_array(out, VYR_TYP_BYTE, shape.n_dim, shape.dims, VYR_ARR_INI_NOP));
        switch (op) {
        case BinOp::Eq: pairwise<uint8_t, T>(r, a, b, p, [](T x, T y) -> uint8_t { return x == y; }); break;
        case BinOp::Ne: pairwise<uint8_t, T>(r, a, b, p, [](T x, T y) -> uint8_t { return x != y; }); break;
        case BinOp::Lt: pairwise<uint8_t, T>(r, a, b, p, [](T x, T y) -> uint8_t { return x < y; }); break;
        case BinOp::Le: pairwise<uint8_t, T>(r, a, b, p, [](T x, T y) -> uint8_t { return x <= y; }); break;
        case BinOp::Gt: pairwise<uint8_t, T>(r, a, b, p, [](T x, T y) -> uint8_t { return x > y; }); break;
        default: pairwise<uint8_t, T>(r, a, b, p, [](T x, T y) -> uint8_t { return x >= y; }); break;
        }
        return;
    }
    // The spare operand taken is read from out, where its elements now are;
    // each is read before its place is written.
    const VYR_VARIABLE *taken = result_array<T>(out, a, b, spare_a, spare_b, p);
    const VYR_VARIABLE &pa = taken == &a ? out : a, &pb = taken == &b ? out : b;
    T *r = reinterpret_cast<T *>(out.value.arr->data);
    switch (op) {
    case BinOp::Add: pairwise<T, T>(r, pa, pb, p, [](T x, T y) { return add<T>(x, y); }); break;
    case BinOp::Sub: pairwise<T, T>(r, pa, pb, p, [](T x, T y) { return sub<T>(x, y); }); break;
    case BinOp::Mul: pairwise<T, T>(r, pa, pb, p, [](T x, T y) { return mul<T>(x, y); }); break;
    case BinOp::Div: pairwise<T, T>(r, pa, pb, p, [](T x, T y) { return div<T>(x, y); }); break;
    case BinOp::Mod: pairwise<T, T>(r, pa, pb, p, [](T x, T y) { return mod<T>(x, y); }); break;
    default: pairwise<T, T>(r, pa, pb, p, [](T x, T y) { return power<T>(x, y); }); break;
    }
}

std::string_view string_at(const VYR_VARIABLE &v, VYR_MEMINT i) {
    if (!is_array(v)) return rt::string_of(v.value.str);
    return rt::string_of(reinterpret_cast<const VYR_STRING *>(v.value.arr->data)[i]);
}

uint8_t compare_strings(BinOp op, std::string_view a, std::string_view b) {
    int c = a.compare(b); // by bytes: string_view compares as unsigned char
    return compare(op, c, 0);
}

// Element i of the result from elements ia and ib of the operands, for
// every i: one for one, or by broadcasting.
template <class F> void each_pair(const VYR_VARIABLE &a, const VYR_VARIABLE &b, const Pairing &p, F f) {
    bool aa = is_array(a), ba = is_array(b);
    if (!p.plan) {
        for (VYR_MEMINT i = 0; i < p.n; i++) f(i, aa ? i : 0, ba ? i : 0);
        return;
    }
    bool ma = p.plan->moves(0), mb = p.plan->moves(1);
    p.plan->each_run([&](VYR_MEMINT first, const VYR_MEMINT *off) {
        for (VYR_MEMINT k = 0, n = p.plan->run_length(); k < n; k++)
            f(first + k, off[0] + (ma ? k : 0), off[1] + (mb ? k : 0));
    });
}

void string_op(BinOp op, VYR_VARIABLE &out, const VYR_VARIABLE &a, const VYR_VARIABLE &b, const Pairing &p) {
    if (op != BinOp::Add && !is_comparison(op))
        rt::raise(rt::HostError::CONVERSION, std::string(op_symbol(op)) + " does not apply to strings.");
    if (!is_array(a) && !is_array(b)) {
        std::string_view x = rt::string_of(a.value.str), y = rt::string_of(b.value.str);
        if (is_comparison(op)) {
            set_number<uint8_t>(out, compare_strings(op, x, y));
        } else {
            std::string joined;
            joined.reserve(x.size() + y.size());
            joined.append(x).append(y);
            rt::set_string(out, joined);
        }
        return;
    }
    Shape shape = result_shape(a, b, p);
    if (is_comparison(op)) {
        auto *r = reinterpret_cast<uint8_t *>(rt::make_array(out, VYR_TYP_BYTE, shape.n_dim, shape.dims, VYR_ARR_INI_NOP));
        each_pair(a, b, p, [&](VYR_MEMINT i, VYR_MEMINT ia, VYR_MEMINT ib) {
            r[i] = compare_strings(op, string_at(a, ia), string_at(b, ib));
        });
        return;
    }
    auto *r = reinterpret_cast<VYR_STRING *>(rt::make_array(out, VYR_TYP_STRING, shape.n_dim, shape.dims, VYR_ARR_INI_ZERO));
    std::string joined;
    each_pair(a, b, p, [&](VYR_MEMINT i, VYR_MEMINT ia, VYR_MEMINT ib) {
        joined.assign(string_at(a, ia)).append(string_at(b, ib));
        VYR_StrStore(&r[i], joined.c_str());
    });
}

void check_operand(BinOp op, const VYR_VARIABLE &v) {
    if (v.type == VYR_TYP_UNDEF) undefined_error(v);
    if (v.type == VYR_TYP_STRUCT)
        rt::raise(rt::HostError::CONVERSION,
                  "A structure cannot be an operand of " + std::string(op_symbol(op)) + ".");
}

} // namespace

const char *op_symbol(BinOp op) {
    switch (op) {
    case BinOp::Add: return "+";
    case BinOp::Sub: return "-";
    case BinOp::Mul: return "*";
    case BinOp::Div: return "/";
    case BinOp::Mod: return "MOD";
    case BinOp::Pow: return "^";
    case BinOp::Eq: return "==";
    case BinOp::Ne: return "!=";
    case BinOp::Lt: return "<";
    case BinOp::Le: return "<=";
    case BinOp::Gt: return ">";
    case BinOp::Ge: return ">=";
    }
    return "?";
}

namespace {

// Kept out of line, so that two numeric scalars, which binary_op handles
// itself, pay nothing for what arrays and strings need.
[[gnu::noinline]] void values_op(BinOp op, VYR_VARIABLE &out, const VYR_VARIABLE &a, const VYR_VARIABLE &b,
                                 VYR_VARIABLE *spare_a, VYR_VARIABLE *spare_b) {
    check_operand(op, a);
    check_operand(op, b);
    bool sa = a.type == VYR_TYP_STRING, sb = b.type == VYR_TYP_STRING;
    if (sa != sb)
        rt::raise(rt::HostError::CONVERSION, "Cannot combine " + std::string(rt::type_name(a.type)) + " and " +
                                                 std::string(rt::type_name(b.type)) + " with " + op_symbol(op) +
                                                 ": strings do not mix with numbers.");
    VYR_MEMINT na = element_count(a), nb = element_count(b);
    Pairing p{nullptr, is_array(a) ? na : nb, nullptr};
    Shape to;
    std::unique_ptr<Plan> plan;
    if (is_array(a) && is_array(b) && na != nb) {
        Shape from[2] = {shape_of(*a.value.arr), shape_of(*b.value.arr)};
        if (!broadcast_shapes(from[0], from[1], &to))
            rt::raise(rt::HostError::SHAPE, "The operands of " + std::string(op_symbol(op)) + " have " +
                                                std::to_string(na) + " and " + std::to_string(nb) +
                                                " elements, of dimensions " + shape_text(from[0]) + " and " +
                                                shape_text(from[1]) + ", which do not broadcast.");
        const Shape *f[2] = {&from[0], &from[1]};
        plan = std::make_unique<Plan>(to, 2, f);
        p = Pairing{plan.get(), to.count(), &to};
    }
    if (sa) {
        string_op(op, out, a, b, p);
        return;
    }
    with_type(higher_type(a.type, b.type), [&](auto *tag) {
        using T = std::remove_pointer_t<decltype(tag)>;
        array_op<T>(op, out, a, b, p, spare_a, spare_b);
    });
}

} // namespace

void binary_op(BinOp op, VYR_VARIABLE &out, const VYR_VARIABLE &a, const VYR_VARIABLE &b, VYR_VARIABLE *spare_a,
               VYR_VARIABLE *spare_b) {
    if (is_number(a) && is_number(b)) scalar_op(op, out, a, b);
    else values_op(op, out, a, b, spare_a, spare_b);
}

void negate(VYR_VARIABLE &out, const VYR_VARIABLE &a, VYR_VARIABLE *spare) {
    if (a.type == VYR_TYP_UNDEF) undefined_error(a);
    if (!is_numeric_type(a.type))
        rt::raise(rt::HostError::CONVERSION,
                  "Unary minus needs a number, not a " + std::string(rt::type_name(a.type)) + ".");
    with_type(a.type, [&](auto *tag) {
        using T = std::remove_pointer_t<decltype(tag)>;
        if (!is_array(a)) {
            set_number<T>(out, sub<T>(T(0), scalar_as<T>(a)));
            return;
        }
        const VYR_ARRAY &s = *a.value.arr;
        const T *p = reinterpret_cast<const T *>(s.data);
        T *r;
        if (spare) { // negated where it is
            move_into(out, *spare);
            r = reinterpret_cast<T *>(out.value.arr->data);
        } else {
            r = reinterpret_cast<T *>(rt::make_array(out, a.type, s.n_dim, s.dim, VYR_ARR_INI_NOP));
        }
        for (VYR_MEMINT i = 0, n = out.value.arr->n_elts; i < n; i++) r[i] = sub<T>(T(0), p[i]);
    });
}

bool truth(const VYR_VARIABLE &v, const char *what, const char *array_hint) {
    if (v.type == VYR_TYP_UNDEF) undefined_error(v);
    if (v.flags & VYR_V_NOT_SCALAR)
        rt::raise(rt::HostError::NOTSCALAR,
                  std::string(what) + " must be a scalar, not " +
                      (is_struct(v) ? "a structure." : std::string("an array.") + (array_hint ? array_hint : "")));
    switch (v.type) {
    case VYR_TYP_BYTE: return v.value.c != 0;
    case VYR_TYP_INT: return v.value.i != 0;
    case VYR_TYP_LONG: return v.value.l != 0;
    case VYR_TYP_INT64: return v.value.l64 != 0;
    case VYR_TYP_FLOAT: return v.value.f != 0;
    case VYR_TYP_DOUBLE: return v.value.d != 0;
    default: return v.value.str.slen != 0;
    }
}

// ---- Fusion ------------------------------------------------------------------

namespace {

// Elements in one block of a fused pass: the buffers of all the operations
// of a tree together stay in the processor's cache.
constexpr VYR_MEMINT fused_block = 1024;

bool can_fail(BinOp op, int calc) {
    return is_integer_type(calc) && (op == BinOp::Div || op == BinOp::Mod || op == BinOp::Pow);
}

template <class T> void op_block(BinOp op, char *out, const T *x, bool xa, const T *y, bool ya, VYR_MEMINT len) {
    if (is_comparison(op)) {
        auto *r = reinterpret_cast<uint8_t *>(out);
        switch (op) {
        case BinOp::Eq: kernel(r, x, xa, y, ya, len, [](T p, T q) -> uint8_t { return p == q; }); break;
        case BinOp::Ne: kernel(r, x, xa, y, ya, len, [](T p, T q) -> uint8_t { return p != q; }); break;
        case BinOp::Lt: kernel(r, x, xa, y, ya, len, [](T p, T q) -> uint8_t { return p < q; }); break;
        case BinOp::Le: kernel(r, x, xa, y, ya, len, [](T p, T q) -> uint8_t { return p <= q; }); break;
        case BinOp::Gt: kernel(r, x, xa, y, ya, len, [](T p, T q) -> uint8_t { return p > q; }); break;
        default: kernel(r, x, xa, y, ya, len, [](T p, T q) -> uint8_t { return p >= q; }); break;
        }
        return;
    }
    T *r = reinterpret_cast<T *>(out);
    switch (op) {
    case BinOp::Add: kernel(r, x, xa, y, ya, len, [](T p, T q) { return add<T>(p, q); }); break;
    case BinOp::Sub: kernel(r, x, xa, y, ya, len, [](T p, T q) { return sub<T>(p, q); }); break;
    case BinOp::Mul: kernel(r, x, xa, y, ya, len, [](T p, T q) { return mul<T>(p, q); }); break;
    case BinOp::Div: kernel(r, x, xa, y, ya, len, [](T p, T q) { return div<T>(p, q); }); break;
    case BinOp::Mod: kernel(r, x, xa, y, ya, len, [](T p, T q) { return mod<T>(p, q); }); break;
    default: kernel(r, x, xa, y, ya, len, [](T p, T q) { return power<T>(p, q); }); break;
    }
}

} // namespace

int Fusion::add(const Node &n) {
    assert(n_ < max_nodes); // the evaluator bounds the tree it hands over
    nodes_[n_] = n;
    return n_++;
}

int Fusion::operand(const VYR_VARIABLE &v, VYR_VARIABLE *spare) {
    bool arr = is_array(v) && !is_struct(v);
    Node n;
    n.op = BinOp::Add;
    n.neg = false;
    n.a = n.b = -1;
    n.type = n.calc = v.type;
    n.array = arr;
    n.broadcasts = false;
    n.count = element_count(v);
    if (arr) n.shape = shape_of(*v.value.arr);
    n.value = &v;
    n.spare = spare;
    n.data = n.buf = nullptr;
    return add(n);
}

int Fusion::binary(BinOp op, int a, int b) {
    const Node &x = nodes_[a], &y = nodes_[b];
    if (!is_numeric_type(x.type) || !is_numeric_type(y.type) || !(x.array || y.array)) return -1;
    int calc = higher_type(x.type, y.type);
    if (can_fail(op, calc)) return -1;
    Node n;
    n.op = op;
    n.neg = false;
    n.a = a;
    n.b = b;
    n.type = is_comparison(op) ? int(VYR_TYP_BYTE) : calc;
    n.calc = calc;
    n.array = true;
    n.value = nullptr;
    n.spare = nullptr;
    n.data = n.buf = nullptr;
    if (x.array && y.array && x.count != y.count) {
        if (!broadcast_shapes(x.shape, y.shape, &n.shape)) return -1; // the error comes from binary_op
        n.broadcasts = true;
        n.count = n.shape.count();
        return add(n);
    }
    // One for one. Operands of one count but other shapes pair by storage
    // order, which a broadcast below either could not follow.
    if (x.array && y.array && !(x.shape == y.shape) && (x.broadcasts || y.broadcasts)) return -1;
    const Node &s = x.array ? x : y;
    n.broadcasts = x.broadcasts || y.broadcasts;
    n.count = s.count;
    n.shape = s.shape;
    return add(n);
}

int Fusion::negation(int a) {
    const Node &x = nodes_[a];
    if (!is_numeric_type(x.type) || !x.array) return -1;
    Node n = x;
    n.op = BinOp::Sub;
    n.neg = true;
    n.a = a;
    n.b = -1;
    n.value = nullptr;
    n.spare = nullptr;
    n.data = n.buf = nullptr;
    return add(n);
}

const VYR_VARIABLE &Fusion::value(int n, VYR_VARIABLE &scratch, VYR_VARIABLE **spare) {
    if (nodes_[n].value) {
        *spare = nodes_[n].spare;
        return *nodes_[n].value;
    }
    run(n, scratch);
    *spare = &scratch;
    return scratch;
}

// One block of operation n into r, from its children's blocks: len
// elements from the result's element `first`; off holds the offsets of the
// array operands there. A child that stays on one element over the block
// gives that element, and so does n when all its children do.
void Fusion::block(Node &n, char *r, VYR_MEMINT first, VYR_MEMINT len, const VYR_MEMINT *off) {
    with_type(n.calc, [&](auto *tag) {
        using T = std::remove_pointer_t<decltype(tag)>;
        T tmp[2][fused_block], one[2];
        const T *in[2];
        bool arr[2];
        for (int k = 0; k < (n.neg ? 1 : 2); k++) {
            const Node &c = nodes_[k ? n.b : n.a];
            arr[k] = c.moves;
            if (!c.array) {
                one[k] = scalar_as<T>(*c.value);
                in[k] = &one[k];
            } else if (c.value) {
                const char *p = c.data + size_t(off[c.leaf]) * size_t(rt::type_size(c.type));
                in[k] = block_as<T>(c.type, p, c.moves ? len : 1, tmp[k]);
            } else {
                in[k] = block_as<T>(c.type, c.buf, c.moves ? len : 1, tmp[k]);
            }
        }
        n.moves = arr[0] || (!n.neg && arr[1]);
        VYR_MEMINT m = n.moves ? len : 1;
        if (n.neg) {
            T *o = reinterpret_cast<T *>(r);
            for (VYR_MEMINT i = 0; i < m; i++) o[i] = sub<T>(T(0), in[0][i]);
        } else if (n.moves) {
            op_block<T>(n.op, r, in[0], arr[0], in[1], arr[1], len);
        } else {
            op_block<T>(n.op, r, in[0], true, in[1], true, 1);
        }
    });
    (void)first;
}

void Fusion::run(int root, VYR_VARIABLE &out) {
    // The operations under root, children first; operands are read in place.
    int order[max_nodes], n_ops = 0;
    int stack[max_nodes], top = 0;
    bool seen[max_nodes] = {};
    stack[top++] = root;
    while (top) { // post-order without recursion
        int i = stack[top - 1];
        Node &x = nodes_[i];
        if (x.value || seen[i]) {
            top--;
            if (!x.value) order[n_ops++] = i;
            continue;
        }
        seen[i] = true;
        if (x.b >= 0 && !nodes_[x.b].value) stack[top++] = x.b;
        if (!nodes_[x.a].value) stack[top++] = x.a;
    }
    Node &r = nodes_[root];

    // The shape in which each array operand is read: its own where it
    // broadcasts into its parent, else its parent's, whose storage order it
    // shares (one count, paired one for one). Parents come after their
    // children in order, so walking it backwards visits parents first.
    Shape in_shape[max_nodes];
    in_shape[root] = r.shape;
    const Shape *from[max_nodes];
    int n_leaves = 0;
    for (int k = n_ops - 1; k >= 0; k--) {
        const Node &x = nodes_[order[k]];
        for (int c : {x.a, x.b}) {
            if (c < 0 || !nodes_[c].array) continue;
            Node &child = nodes_[c];
            in_shape[c] = child.count == x.count ? in_shape[order[k]] : child.shape;
            if (child.value) {
                child.leaf = n_leaves;
                from[n_leaves++] = &in_shape[c];
            }
        }
    }
    Plan plan(r.shape, n_leaves, from);

    // The result: the storage of a spare operand of the result's type and
    // count, when the tree has one, else a new array.
    Node *spare = nullptr;
    for (int k = 0; k < n_ops && !spare; k++)
        for (int c : {nodes_[order[k]].a, nodes_[order[k]].b}) {
            if (c < 0) continue;
            Node &x = nodes_[c];
            if (x.value && x.spare && x.array && x.type == r.type && x.count == r.count && !spare) spare = &x;
        }
    for (int k = 0; k < n_ops; k++)
        for (int c : {nodes_[order[k]].a, nodes_[order[k]].b})
            if (c >= 0 && nodes_[c].value) {
                Node &x = nodes_[c];
                x.data = element_data(*x.value);
                x.moves = x.array && plan.moves(x.leaf);
            }
    if (spare) {
        VYR_ARRAY &arr = *spare->spare->value.arr;
        arr.n_dim = r.shape.n_dim;
        std::fill(arr.dim, arr.dim + VYR_MAX_ARRAY_DIM, VYR_MEMINT(0));
        std::copy(r.shape.dims, r.shape.dims + r.shape.n_dim, arr.dim);
        move_into(out, *spare->spare);
        spare->data = out.value.arr->data;
    } else {
        rt::make_array(out, r.type, r.shape.n_dim, r.shape.dims, VYR_ARR_INI_NOP);
    }

    VYR_MEMINT per = std::min(plan.run_length(), fused_block);
    auto bufs = std::make_unique<double[]>(size_t(per) * size_t(n_ops)); // 8 bytes hold any element
    for (int k = 0; k < n_ops; k++) nodes_[order[k]].buf = reinterpret_cast<char *>(&bufs[size_t(k) * size_t(per)]);
    char *dst = out.value.arr->data;
    size_t elt = size_t(rt::type_size(r.type));
    VYR_MEMINT moved[Plan::max_operands];
    plan.each_run([&](VYR_MEMINT start, const VYR_MEMINT *off) {
        for (VYR_MEMINT first = 0, n = plan.run_length(); first < n; first += fused_block) {
            VYR_MEMINT len = std::min(fused_block, n - first);
            for (int i = 0; i < n_leaves; i++) moved[i] = off[i] + (plan.moves(i) ? first : 0);
            for (int k = 0; k < n_ops; k++) {
                Node &x = nodes_[order[k]];
                bool at_root = order[k] == root;
                block(x, at_root ? dst + size_t(start + first) * elt : x.buf, start + first, len, moved);
            }
        }
    });
}

} // namespace vyr::interp
