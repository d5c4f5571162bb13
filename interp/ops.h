// Internal to the interpreter: the operators, element by element.
//
// A scalar combines with every element of an array; two arrays must have
// the same number of elements and the result takes the left one's shape.
// Numbers combine in the higher of the two types (comparisons give BYTE 0
// or 1), integers wrap around, strings join with + and compare by bytes.
//
//     Scratch r;
//     binary_op(BinOp::Add, r.v, a, b);   // r.v = a + b; may throw rt::Error
#pragma once

#include "ast.h"
#include "value.h"

namespace vyr::interp {

// out must be empty. Raises CONVERSION (strings with numbers, structures),
// SHAPE (element counts differ), MATH (integer division by zero).
// spare_a (spare_b) is null or a itself (b itself), a computed value the
// caller gives up: the result may take over its storage, leaving it empty.
void binary_op(BinOp op, VYR_VARIABLE &out, const VYR_VARIABLE &a, const VYR_VARIABLE &b,
               VYR_VARIABLE *spare_a = nullptr, VYR_VARIABLE *spare_b = nullptr);

// Unary minus, keeping the type (the BYTE 5 gives 251); spare as above.
void negate(VYR_VARIABLE &out, const VYR_VARIABLE &a, VYR_VARIABLE *spare = nullptr);

// Whether a scalar counts as true: nonzero, or a non-empty string. what
// names the place for the error when v is no scalar ("the IF condition").
bool truth(const VYR_VARIABLE &v, const char *what);

const char *op_symbol(BinOp op);

} // namespace vyr::interp
