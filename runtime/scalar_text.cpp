// The text of a scalar as PRINT and STRING() write it.
//
//     scalar_text(VYR_TYP_DOUBLE, v)   // "1.5", "3.0", "1e+20", "nan"
#include <charconv>
#include <cmath>

#include "internal.h"

namespace vyr::rt {

namespace {

template <class T> std::string integer_text(T x) {
    char buf[24];
    auto r = std::to_chars(buf, buf + sizeof buf, x);
    return std::string(buf, r.ptr);
}

// Shortest digits that read back to the same value of its own type; ".0"
// added to a finite result that has neither a point nor an exponent.
template <class T> std::string float_text(T x) {
    if (std::isnan(x)) return "nan";
    if (std::isinf(x)) return x < 0 ? "-inf" : "inf";
    char buf[64];
    auto r = std::to_chars(buf, buf + sizeof buf, x);
    std::string s(buf, r.ptr);
    if (s.find_first_of(".e") == std::string::npos) s += ".0";
    return s;
}

} // namespace

std::string scalar_text(int type, const VYR_ALLTYPES &value) {
    switch (type) {
    case VYR_TYP_BYTE: return integer_text(unsigned(value.c));
    case VYR_TYP_INT: return integer_text(int(value.i));
    case VYR_TYP_LONG: return integer_text(value.l);
    case VYR_TYP_INT64: return integer_text(value.l64);
    case VYR_TYP_FLOAT: return float_text(value.f);
    case VYR_TYP_DOUBLE: return float_text(value.d);
    case VYR_TYP_STRING: return std::string(string_of(value.str));
    default: VYR_ASSERT(!"scalar_text of a type without a scalar text");
    }
}

} // namespace vyr::rt
