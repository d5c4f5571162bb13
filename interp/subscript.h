// Internal to the interpreter: subscripts, ranges and element assignment.
//
// Subscripts count from 0. One subscript indexes the elements in storage
// order whatever the rank; otherwise there is one per dimension. A range
// lo:hi is inclusive and keeps its dimension; a single subscript drops it;
// a result of one element is a scalar. A vector of indices picks those
// elements, in its order, and keeps the dimension (x[idx] alone takes the
// shape of idx). A scalar counts as a one-element vector, so s[0] is s.
//
//     SubValue subs[2];                    // x[1, :]
//     subs[0].lo = 1;
//     subs[1].range = true, subs[1].lo_given = subs[1].hi_given = false;
//     extract(out, x, select(x, subs, 2));
#pragma once

#include <cstdint>
#include <string>

#include "value.h"

namespace vyr::interp {

// One subscript after evaluation: an index, a range, or an array of
// indices (list, which must outlive the selection made from it).
struct SubValue {
    bool range = false;
    bool lo_given = true; // a range bound left out is the dimension's first or last element
    bool hi_given = true;
    int64_t lo = 0;
    int64_t hi = 0;
    const VYR_VARIABLE *list = nullptr; // numeric array; its elements in storage order are the indices
};

struct Selection {
    int n_dim = 0;                         // dimensions walked (1 for storage order)
    VYR_MEMINT start[VYR_MAX_ARRAY_DIM]{}; // first element along each
    VYR_MEMINT count[VYR_MAX_ARRAY_DIM]{}; // elements taken along each
    VYR_MEMINT extent[VYR_MAX_ARRAY_DIM]{}; // the value's own length along each
    bool keep[VYR_MAX_ARRAY_DIM]{};        // a range or a list: the dimension stays in the result
    const VYR_VARIABLE *pick[VYR_MAX_ARRAY_DIM]{}; // a list of indices along it, else null
    VYR_MEMINT total = 0;
};

// A float used as an index, truncated toward zero. NaN, an infinity or a
// value past the INT64 range names no element: SUBSCRIPT, rather than the
// 0 that converting it to an integer would give.
[[noreturn]] void float_index_error(float x);
[[noreturn]] void float_index_error(double x);
template <class T> int64_t float_index(T x) {
    double d = double(x);
    if (!(d >= -9223372036854775808.0 && d < 9223372036854775808.0)) float_index_error(x);
    return static_cast<int64_t>(d);
}

// Resolves n subscripts against v, a defined value that is no structure.
// Raises SUBSCRIPT for a wrong number of subscripts or one out of range.
Selection select(const VYR_VARIABLE &v, const SubValue *subs, int n);

// out (empty) = the selected elements of v.
void extract(VYR_VARIABLE &out, const VYR_VARIABLE &v, const Selection &sel);

// Stores value into the selected elements of target, converted to
// target's type: a one-element value fills them all, else the element
// counts must agree (SHAPE).
void store(VYR_VARIABLE &target, const Selection &sel, const VYR_VARIABLE &value);

} // namespace vyr::interp
