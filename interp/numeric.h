// Internal to the interpreter: the element loops of the numeric built-ins
// (SQRT and its kin, ABS, FLOOR, FINITE, the reductions, WHERE).
//
// Each reads its operand in place, converting a block at a time where the
// result has another type, and makes no array but its result. The caller
// (builtins.cpp) has checked that the operands are defined numbers; errors
// raised here carry no routine name, which the caller adds.
//
//     Scratch r;
//     math_function(MathFn::Sqrt, r.v, x);   // FLOAT stays FLOAT, else DOUBLE
#pragma once

#include <cstdint>
#include <string>

#include "value.h"

namespace vyr::interp {

enum class MathFn : uint8_t { Sqrt, Exp, Log, Log10, Sin, Cos, Tan, Asin, Acos, Atan };

// f of each element: FLOAT when x is FLOAT, else DOUBLE; NaN where f is
// undefined.
void math_function(MathFn f, VYR_VARIABLE &out, const VYR_VARIABLE &x);

// atan2(y, x) element by element, shaped as the operators shape (arrays of
// different counts broadcast; SHAPE when they cannot); FLOAT when the
// operands combine to FLOAT.
void arc_tangent2(VYR_VARIABLE &out, const VYR_VARIABLE &y, const VYR_VARIABLE &x);

// |x| in x's type; an integer's lowest value wraps to itself.
void absolute(VYR_VARIABLE &out, const VYR_VARIABLE &x);

enum class Rounding : uint8_t { Floor, Ceil, Nearest };

// Integers unchanged; floats rounded to LONG when every result fits, else
// INT64. CONVERSION for NaN, infinities and results beyond INT64, naming x
// as what ("argument 1 (X)").
void round_to_integer(Rounding how, VYR_VARIABLE &out, const VYR_VARIABLE &x, const std::string &what);

// BYTE 1 where an element is neither NaN nor infinite.
void finite(VYR_VARIABLE &out, const VYR_VARIABLE &x);

// The sum of x's elements as doubles, and how many were summed: with
// skip_nan, NaN elements are left out.
struct Total {
    double sum;
    VYR_MEMINT count;
};
Total total(const VYR_VARIABLE &x, bool skip_nan);

// The storage-order indices of the nonzero elements of mask: a LONG vector,
// INT64 when an index passes the LONG range; the LONG scalar -1 when there
// are none. Returns their number.
VYR_MEMINT where(VYR_VARIABLE &out, const VYR_VARIABLE &mask);

// A count or index as a LONG, or an INT64 past the LONG range.
void set_count(VYR_VARIABLE &out, VYR_MEMINT n);

} // namespace vyr::interp
