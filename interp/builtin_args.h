// Internal to the interpreter: how a built-in reads its arguments and
// keywords, and how its errors name it. Defined in builtins.cpp; every file
// of built-ins uses these, so that all of them check and word alike.
//
//     const VYR_VARIABLE &x = numbers(a, 0);        // "MEAN: argument 1 (X) must be ..."
//     const VYR_VARIABLE *d = keyword_value(a, "DIM");
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "builtins.h"
#include "value.h"

namespace vyr::interp {

using rt::HostError;

// "NAME: " of the built-in being run.
std::string prefix();
// "argument 2 (N)", or "argument 2" for a value that is not a named variable.
std::string arg_name(int i, const VYR_VARIABLE &v);
[[noreturn]] void arg_error(HostError e, int i, const VYR_VARIABLE &v, const std::string &predicate);

// Argument i, defined (UNDEFINED otherwise); also a scalar (NOTSCALAR).
const VYR_VARIABLE &defined(const CallArgs &a, int i);
const VYR_VARIABLE &scalar(const CallArgs &a, int i);
// A string scalar's text (REQSTR otherwise).
std::string_view text(const CallArgs &a, int i);
// A whole number (floats truncated; NaN or infinities are CONVERSION).
int64_t integer(const CallArgs &a, int i);
// A defined number or array of numbers (CONVERSION otherwise), read in place.
const VYR_VARIABLE &numbers(const CallArgs &a, int i);
// Output argument i, a named variable (NOEXPR otherwise).
VYR_VARIABLE &output(const CallArgs &a, int i);

// CONVERSION when d, an element of argument i (v), has no integer value.
void check_integral(double d, int i, const VYR_VARIABLE &v);

// Whether the keyword `name` (in full) is given and set; its value, or null
// when it is not given. Unknown and ambiguous keywords are KEYWORD errors.
bool flag(const CallArgs &a, std::string_view name);
const VYR_VARIABLE *keyword_value(const CallArgs &a, std::string_view name);
bool keyword_set(const VYR_VARIABLE &v);

// The dimension DIM= names, from 0, or -1 when DIM is not given: a whole
// number from 1 to top (BADDIM otherwise, naming whose, as "argument 1 (X)").
int dim_keyword(const CallArgs &a, int top, const std::string &whose);

// Dimensions given by arguments first.. (one number each, or one vector of
// them): at most 8 (BADARRDNUM), each at least 1 (BADDIM).
struct Dims {
    int n = 0;
    VYR_MEMINT d[VYR_MAX_ARRAY_DIM];
};
Dims dimensions(const CallArgs &a, int first);

// Prefixes a runtime error's text with the routine's name, once.
void name_routine(rt::Error &e);

// Runs f, naming the routine in a runtime error it raises.
template <class F> void converting(F f) {
    try {
        f();
    } catch (rt::Error &e) {
        name_routine(e);
        throw;
    }
}

} // namespace vyr::interp
