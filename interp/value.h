// Internal to the interpreter: small inline helpers on host values that the
// evaluator, the operators and the built-ins share.
//
// Numeric scalars live inline in their VYR_VARIABLE and own nothing, so the
// helpers here move and read them without calling into the runtime; only
// values that own memory (strings, arrays, structures) go through it.
#pragma once

#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <type_traits>

#include "runtime.h"
#include "vyr_host.h"

namespace vyr::interp {

inline bool is_numeric_type(int t) {
    return t == VYR_TYP_BYTE || t == VYR_TYP_INT || t == VYR_TYP_LONG || t == VYR_TYP_INT64 || t == VYR_TYP_FLOAT ||
           t == VYR_TYP_DOUBLE;
}
inline bool is_integer_type(int t) {
    return t == VYR_TYP_BYTE || t == VYR_TYP_INT || t == VYR_TYP_LONG || t == VYR_TYP_INT64;
}
inline bool is_array(const VYR_VARIABLE &v) { return (v.flags & VYR_V_ARR) != 0; }
inline bool is_struct(const VYR_VARIABLE &v) { return v.type == VYR_TYP_STRUCT; }
// A numeric scalar: owns nothing, its value is inline.
inline bool is_number(const VYR_VARIABLE &v) { return !(v.flags & VYR_V_NOT_SCALAR) && is_numeric_type(v.type); }
inline bool owns_memory(const VYR_VARIABLE &v) {
    return (v.flags & (VYR_V_ARR | VYR_V_STRUCT)) || v.type == VYR_TYP_STRING;
}

// Empties v (keeping its name and CONST/TEMP flags). Always inlined, as is
// Scratch's destructor: a scalar is emptied with one store.
[[gnu::always_inline]] inline void empty_value(VYR_VARIABLE &v) {
    if (owns_memory(v)) rt::clear_value(v);
    else v.type = VYR_TYP_UNDEF;
}

// dst = a copy of src; dst keeps its name and CONST/TEMP flags.
inline void copy_into(VYR_VARIABLE &dst, const VYR_VARIABLE &src) {
    if (!owns_memory(dst) && is_number(src)) {
        dst.type = src.type;
        dst.value = src.value;
        return;
    }
    rt::copy_value(dst, src);
}

// dst takes over src's contents; src is left undefined.
inline void move_into(VYR_VARIABLE &dst, VYR_VARIABLE &src) {
    if (!owns_memory(dst) && is_number(src)) {
        dst.type = src.type;
        dst.value = src.value;
        src.type = VYR_TYP_UNDEF;
        return;
    }
    rt::move_value(dst, src);
}

// A value the evaluator computes, freed when it goes out of scope. It is
// flagged VYR_V_CONST: handed to a routine, it is an expression, which the
// routine may read but never store into nor free.
struct Scratch {
    VYR_VARIABLE v{};
    Scratch() { v.flags = VYR_V_CONST; }
    Scratch(const Scratch &) = delete;
    Scratch &operator=(const Scratch &) = delete;
    [[gnu::always_inline]] ~Scratch() { empty_value(v); }
};

// The order in which numeric types combine: BYTE < SHORT < LONG < INT64 <
// FLOAT < DOUBLE. -1 for the others.
inline int type_rank(int t) {
    static constexpr int8_t rank[10] = {-1, 0, 1, 2, 4, 5, -1, -1, -1, 3};
    return t >= 0 && t < 10 ? rank[t] : -1;
}
inline int higher_type(int a, int b) { return type_rank(a) >= type_rank(b) ? a : b; }

// A float to an integer: truncated toward zero; NaN, infinities and values
// beyond the INT64 range give 0.
inline int64_t float_to_int64(double d) {
    if (!(d >= -9223372036854775808.0 && d < 9223372036854775808.0)) return 0;
    return static_cast<int64_t>(d);
}

template <class T> inline T from_float(double d) {
    if constexpr (std::is_same_v<T, float>) {
        // Past the largest float IEEE rounds to infinity; a plain cast would
        // be undefined there.
        constexpr double overflow = 0x1.ffffffp127;
        if (d >= overflow) return HUGE_VALF;
        if (d <= -overflow) return -HUGE_VALF;
        return static_cast<float>(d);
    } else if constexpr (std::is_same_v<T, double>) {
        return d;
    } else {
        return static_cast<T>(float_to_int64(d)); // wraps to T's width
    }
}

// Element p of type `type` converted to T by the language's rules. Always
// inlined, as scalar_as is: in the larger functions of the evaluator and the
// operators the compiler would otherwise leave them calls on the scalar path.
template <class T> [[gnu::always_inline]] inline T load_as(int type, const void *p) {
    switch (type) {
    case VYR_TYP_BYTE: return static_cast<T>(*static_cast<const uint8_t *>(p));
    case VYR_TYP_INT: return static_cast<T>(*static_cast<const int16_t *>(p));
    case VYR_TYP_LONG: return static_cast<T>(*static_cast<const int32_t *>(p));
    case VYR_TYP_INT64: return static_cast<T>(*static_cast<const int64_t *>(p));
    case VYR_TYP_FLOAT: return from_float<T>(*static_cast<const float *>(p));
    default: return from_float<T>(*static_cast<const double *>(p));
    }
}
template <class T> [[gnu::always_inline]] inline T scalar_as(const VYR_VARIABLE &v) {
    return load_as<T>(v.type, &v.value);
}

// The host type code of a C type.
template <class T> constexpr int type_of() {
    if constexpr (std::is_same_v<T, uint8_t>) return VYR_TYP_BYTE;
    else if constexpr (std::is_same_v<T, int16_t>) return VYR_TYP_INT;
    else if constexpr (std::is_same_v<T, int32_t>) return VYR_TYP_LONG;
    else if constexpr (std::is_same_v<T, int64_t>) return VYR_TYP_INT64;
    else if constexpr (std::is_same_v<T, float>) return VYR_TYP_FLOAT;
    else return VYR_TYP_DOUBLE;
}

// Makes the empty v the numeric scalar x.
template <class T> inline void set_number(VYR_VARIABLE &v, T x) {
    v.type = type_of<T>();
    std::memcpy(&v.value, &x, sizeof x);
}

// Calls f with a null pointer of the C type of numeric type t.
template <class F> inline decltype(auto) with_type(int t, F &&f) {
    switch (t) {
    case VYR_TYP_BYTE: return f(static_cast<uint8_t *>(nullptr));
    case VYR_TYP_INT: return f(static_cast<int16_t *>(nullptr));
    case VYR_TYP_LONG: return f(static_cast<int32_t *>(nullptr));
    case VYR_TYP_INT64: return f(static_cast<int64_t *>(nullptr));
    case VYR_TYP_FLOAT: return f(static_cast<float *>(nullptr));
    default: return f(static_cast<double *>(nullptr));
    }
}

// s converted to T by the language's rules, for the element loops: with
// the types known, the compiler can vectorize it.
template <class T, class S> inline T convert_to(S s) {
    if constexpr (std::is_floating_point_v<S>) return from_float<T>(double(s));
    else return static_cast<T>(s); // an integer wraps to T's width
}

// The elements of v and their count; a scalar is its own one element.
inline char *element_data(VYR_VARIABLE &v) {
    return is_array(v) ? v.value.arr->data : reinterpret_cast<char *>(&v.value);
}
inline const char *element_data(const VYR_VARIABLE &v) {
    return is_array(v) ? v.value.arr->data : reinterpret_cast<const char *>(&v.value);
}
inline VYR_MEMINT element_count(const VYR_VARIABLE &v) {
    if (v.type == VYR_TYP_UNDEF) return 0;
    if (v.type == VYR_TYP_STRUCT) return v.value.s.arr ? v.value.s.arr->n_elts : 1;
    return is_array(v) ? v.value.arr->n_elts : 1;
}

// Arrays are worked through in blocks of this many elements, so that an
// operand of another type is converted a block at a time into a buffer on
// the stack instead of into a whole converted copy.
constexpr VYR_MEMINT block_elements = 2048;

// Elements first .. first + len - 1 of the numeric value v read as T: v's
// own storage when its type is T, else converted into buf (len elements).
// len elements of numeric type `type` at p read as T: p itself when the
// type is T's, else converted into buf.
template <class T> inline const T *block_as(int type, const char *p, VYR_MEMINT len, T *buf) {
    if (type == type_of<T>()) return reinterpret_cast<const T *>(p);
    with_type(type, [&](auto *tag) {
        using S = std::remove_pointer_t<decltype(tag)>;
        const S *s = reinterpret_cast<const S *>(p);
        for (VYR_MEMINT i = 0; i < len; i++) buf[i] = convert_to<T>(s[i]);
    });
    return buf;
}
template <class T> inline const T *elements_as(const VYR_VARIABLE &v, VYR_MEMINT first, VYR_MEMINT len, T *buf) {
    return block_as<T>(v.type, element_data(v) + size_t(first) * size_t(rt::type_size(v.type)), len, buf);
}

// How errors name a value: a named variable's name, else "the value"
// ("The value" at the start of a sentence).
inline std::string value_label(const VYR_VARIABLE &v, bool sentence_start = false) {
    if (!(v.flags & VYR_V_NOT_NAMED) && v.name) return v.name;
    return sentence_start ? "The value" : "the value";
}

// Raises UNDEFINED for v.
[[noreturn]] void undefined_error(const VYR_VARIABLE &v);

} // namespace vyr::interp
