// Internal to the interpreter: the text of values as PRINT and INFO write
// them.
//
//     std::string line;
//     append_print(line, v);   // "1 2 3" for a vector, "{A: 1, B: 'x'}" for a structure
#pragma once

#include <string>
#include <string_view>

#include "vyr_host.h"

namespace vyr::interp {

// PRINT's text of v: a scalar's text, a vector's elements joined by
// blanks, for rank 2 and more one line per run along the first dimension
// (lines joined by line feeds), a structure as {NAME: value, ...}.
void append_print(std::string &out, const VYR_VARIABLE &v);

// PRINT's text of each of the n values, joined by blanks, and a line feed,
// written to standard output as it is made, a block at a time, so that a
// huge array needs no text of its size and a Ctrl-C stops it between
// blocks (the interrupt error of interrupt.h).
void print_values(const VYR_VARIABLE *const *values, int n);

// At the prompt an array of more than this many elements echoes as a
// summary (summary.cpp): its type and dimensions, its first and last
// elements, and MIN, MAX and MEAN (NaNs left out) for numbers.
constexpr VYR_MEMINT summary_threshold = 1000;
bool wants_summary(const VYR_VARIABLE &v);
void append_summary(std::string &out, const VYR_VARIABLE &v);

// The text of v as a value inside a structure: strings in single quotes
// (a quote doubled), arrays in brackets ([a, b], nested by runs of the first
// dimension for rank 2 and more: [[1, 2, 3], [4, 5, 6]]).
void append_literal(std::string &out, const VYR_VARIABLE &v);

// STRING(x, FORMAT=f): out (empty) = each element of x written by the C
// printf conversion in format, x's shape. format holds one conversion,
// %[flags][width][.precision] then one of d i u x X o e E f F g G s, and any
// other text (%% for a %); no length modifier, the value's type decides.
// d and i take integers, u x X o integers as unsigned of their own width,
// the floating conversions any number, s any value (a number as PRINT
// writes it). Raises CONVERSION for a bad format or a type that does not
// suit it.
void format_elements(VYR_VARIABLE &out, const VYR_VARIABLE &x, std::string_view format);

// INFO's line for v: its name (or <Expression>), its type, and its value or
// dimensions, e.g. "X               LONG      = 5".
std::string info_line(const VYR_VARIABLE &v);
// The same under another name (a routine's parameter, which may be the
// caller's variable itself).
std::string info_line(const VYR_VARIABLE &v, std::string_view name);

} // namespace vyr::interp
