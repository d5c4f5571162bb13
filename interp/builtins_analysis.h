// Internal to the interpreter: the built-ins of everyday analysis, which
// builtins.cpp lists in its table beside the others: reductions along a
// dimension (builtins_reduce.cpp), joining, reshaping and sorting arrays
// (builtins_array.cpp), bits and constants (builtins_bits.cpp).
#pragma once

#include "builtins.h"

namespace vyr::interp {

using BuiltinFn = void(Session &, const CallArgs &, VYR_VARIABLE *);

// SUM, MEAN, MIN, MAX [, DIM=] [, /NAN]; MIN and MAX also (x, index).
BuiltinFn b_sum, b_mean, b_min, b_max;
// MEDIAN, STDDEV, PERCENTILE(x, p) [, DIM=] [, /NAN].
BuiltinFn b_median, b_stddev, b_percentile;

// CONCAT, TRANSPOSE, REVERSE, REFORM, REPLICATE, SORT, UNIQ, HISTOGRAM.
BuiltinFn b_concat, b_transpose, b_reverse, b_reform, b_replicate, b_sort, b_uniq, b_histogram;

// BITAND, BITOR, BITXOR, BITNOT, SHIFT; PI(), NAN(), INF().
BuiltinFn b_bitand, b_bitor, b_bitxor, b_bitnot, b_shift, b_pi, b_nan, b_inf;

} // namespace vyr::interp
