// The built-in routines of the interpreter (see builtins.h).
//
// One function per routine and one table that names them. Errors name the
// routine and the argument, as the runtime's own messages do:
// "ZEROS: argument 2 (N) must be a scalar."
#include "builtins.h"

#include <glob.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

#include "builtin_args.h"
#include "builtins_analysis.h"
#include "builtins_text.h"
#include "call_rule.h"
#include "numeric.h"
#include "print.h"
#include "globals.h"
#include "value.h"

namespace vyr::interp {

namespace {

// The order must match type_keyword_types below: type_keyword takes the index a name has here and
// reads the type at the same index there. The closing nullptr is where match_keyword stops
// counting, so the second table needs no such entry.
const char *const type_keywords[] = {"BYTE", "SHORT", "LONG", "INT64", "FLOAT", "DOUBLE", "STRING", nullptr};
const int type_keyword_types[] = {VYR_TYP_BYTE,  VYR_TYP_INT,    VYR_TYP_LONG,  VYR_TYP_INT64,
                                  VYR_TYP_FLOAT, VYR_TYP_DOUBLE, VYR_TYP_STRING};

// The builtin being run, for the texts of its errors.
const Builtin *running = nullptr;

} // namespace

// ---- Reading the arguments (builtin_args.h) ----------------------------------

std::string prefix() { return std::string(running->name) + ": "; }

// i counts from 0 and the text from 1, so i = 1 with a variable N gives "argument 2 (N)". An
// expression has no name worth showing and gets the number alone.
std::string arg_name(int i, const VYR_VARIABLE &v) {
    std::string s = "argument " + std::to_string(i + 1);
    if (!(v.flags & VYR_V_NOT_NAMED) && v.name) s += std::string(" (") + v.name + ")";
    return s;
}

// The predicate ends the sentence that the argument's name begins, so it brings its own verb and
// full stop. The text already starts with prefix(), which keeps name_routine from adding it a
// second time.
[[noreturn]] void arg_error(HostError e, int i, const VYR_VARIABLE &v, const std::string &predicate) {
    rt::raise(e, prefix() + arg_name(i, v) + " " + predicate);
}

// The index is not tested against argc here. A caller passes one below the minimum count in its
// table row, or tests argc first as b_atan does.
const VYR_VARIABLE &defined(const CallArgs &a, int i) {
    const VYR_VARIABLE &v = *a.argv[i];
    if (v.type == VYR_TYP_UNDEF) arg_error(HostError::UNDEFINED, i, v, "is undefined.");
    return v;
}

// Goes through defined() first, so an undefined argument is reported as undefined and not as a
// wrong shape.
const VYR_VARIABLE &scalar(const CallArgs &a, int i) {
    const VYR_VARIABLE &v = defined(a, i);
    if (v.flags & VYR_V_NOT_SCALAR) arg_error(HostError::NOTSCALAR, i, v, "must be a scalar.");
    return v;
}

// A runtime error's text to follow "NAME: ": the runtime begins a text
// outside a routine as a sentence ("Cannot convert ..."), which goes on in
// lower case after a name.
std::string continued(std::string text) {
    // The second letter must be lower case too, so that a text beginning with a word in capitals,
    // such as INT64, keeps it, while "Cannot convert" becomes "cannot convert". The casts matter
    // because the character functions are undefined for a negative char.
    if (text.size() > 1 && std::isupper(static_cast<unsigned char>(text[0])) &&
        std::islower(static_cast<unsigned char>(text[1])))
        text[0] = char(std::tolower(static_cast<unsigned char>(text[0])));
    return text;
}

// Raises CONVERSION when d, an element of argument i (v, a FLOAT or DOUBLE),
// has no integer value or is past the INT64 range.
void check_integral(double d, int i, const VYR_VARIABLE &v) {
    // The range is half open: -2^63 is itself an INT64, but 2^63 is one more than the largest.
    // Both bounds are exact as doubles, which the largest INT64 is not. NaN fails both comparisons
    // and so falls through to the error.
    if (d >= -0x1p63 && d < 0x1p63) return;
    VYR_ALLTYPES x{};
    if (v.type == VYR_TYP_FLOAT) x.f = float(d); // exact: d was that float
    else x.d = d;
    // The value is printed in its own type, so a FLOAT shows as a FLOAT. An element of 1e20 is
    // finite and is called beyond the range; NaN and the infinities are said to have no integer
    // value.
    arg_error(HostError::CONVERSION, i, v,
              "holds " + rt::scalar_text(v.type, x) +
                  (std::isfinite(d) ? ", which is beyond the INT64 range." : ", which has no integer value."));
}

// A whole number from a numeric scalar (floats truncated) or a string that
// reads as a number. A float with no integer value (NaN, an infinity, past
// the INT64 range) is an error, not the 0 a conversion would make of it.
int64_t integer(const CallArgs &a, int i) {
    const VYR_VARIABLE &v = scalar(a, i);
    // Must come before the conversion on the next line, which would turn a NaN or an infinity into
    // an ordinary-looking integer without complaint.
    if (v.type == VYR_TYP_FLOAT || v.type == VYR_TYP_DOUBLE) check_integral(scalar_as<double>(v), i, v);
    if (is_number(v)) return scalar_as<int64_t>(v);
    Scratch n;
    try {
        // What is left is not a number, such as a string. The conversion goes into a scratch
        // variable, so the caller's argument keeps its type and value.
        rt::convert_value(n.v, v, VYR_TYP_INT64);
    } catch (rt::Error &e) {
        // Only the text is changed and the same error is thrown on, so its code survives. With the
        // routine and argument in front it reads like "ARGV: argument 1 (S): cannot convert ...",
        // and a later name_routine finds the prefix and leaves it alone.
        e.text = prefix() + arg_name(i, v) + ": " + continued(std::move(e.text));
        throw;
    }
    return n.v.value.l64;
}

// The view owns nothing. Callers that need a terminated C string or a text they can alter, such as
// b_remove and b_field, copy it into a std::string first.
std::string_view text(const CallArgs &a, int i) {
    const VYR_VARIABLE &v = scalar(a, i);
    if (v.type != VYR_TYP_STRING) arg_error(HostError::REQSTR, i, v, "must be a string.");
    return rt::string_of(v.value.str);
}

// A defined number or array of numbers, read in place.
const VYR_VARIABLE &numbers(const CallArgs &a, int i) {
    // Only the element type is tested, not the shape, so a scalar and an array both pass and the
    // routine has to handle either.
    const VYR_VARIABLE &v = defined(a, i);
    if (!is_numeric_type(v.type))
        arg_error(HostError::CONVERSION, i, v,
                  "must be a number or an array of numbers, not a " + std::string(rt::type_name(v.type)) + ".");
    return v;
}

// Stores a result into the output argument i, which must be a named variable.
VYR_VARIABLE &output(const CallArgs &a, int i) {
    // Does not go through defined(), because a variable that has no value yet is a proper place to
    // receive one. An expression is refused, since nothing could read the value stored in it.
    VYR_VARIABLE &v = *a.argv[i];
    if (v.flags & VYR_V_NOT_NAMED) arg_error(HostError::NOEXPR, i, v, "must be a named variable, to receive a value.");
    return v;
}

void set_string(VYR_VARIABLE *result, std::string_view s) { rt::set_string(*result, s); }

// The search is anchored at position 0, so it asks whether the text starts with the name, not
// whether it holds it somewhere. That lets errors from arg_error or integer() pass through
// converting() unchanged.
void name_routine(rt::Error &e) {
    if (e.text.rfind(prefix(), 0) != 0) e.text = prefix() + continued(std::move(e.text));
}

// ---- Keywords ------------------------------------------------------------

// The index in the running builtin's keywords of the one that given names,
// by the one rule of every routine's keywords (call_rule.h).
int match_keyword(std::string_view given) {
    // Works on the list of whichever built-in is running, so it may be called only below
    // call_builtin, which sets that. A built-in with a null list has n = 0 and nothing to match.
    const char *const *list = running->keywords;
    int n = 0;
    while (list && list[n]) n++;
    return rt::match_keyword(prefix(), given, n, [list](int i) { return rt::KeywordEntry{list[i], true}; });
}

// The order of the tests matters: the type and shape are settled before the value is read. /NAN
// arrives as 1 and is set, NAN=0 is not, an undefined variable is not. For a string only the
// length counts, so '0' is set and '' is not.
bool keyword_set(const VYR_VARIABLE &v) {
    if (v.type == VYR_TYP_UNDEF) return false;
    if (v.flags & VYR_V_NOT_SCALAR) rt::raise(HostError::NOTSCALAR, prefix() + "a keyword value must be a scalar.");
    if (v.type == VYR_TYP_STRING) return v.value.str.slen != 0;
    return scalar_as<double>(v) != 0;
}

// Whether the keyword named `name` in full is given and set.
bool flag(const CallArgs &a, std::string_view name) {
    bool set = false;
    // Each keyword given is matched, not just the one asked about, so a misspelt keyword raises
    // its error even when the caller wants another. Names are compared in full after matching,
    // which is how an abbreviation is found.
    for (int k = 0; k < a.n_kws; k++)
        if (running->keywords[match_keyword(a.kws[k].name)] == name) set = keyword_set(*a.kws[k].value);
    return set;
}

// The type named by /BYTE ... /STRING, LONG when none is.
int type_keyword(const CallArgs &a) {
    // A keyword that is given but not set is skipped, so /FLOAT, DOUBLE=0 gives FLOAT, and
    // DOUBLE=0 alone leaves LONG.
    int type = VYR_TYP_LONG;
    bool chosen = false;
    for (int k = 0; k < a.n_kws; k++) {
        int i = match_keyword(a.kws[k].name);
        if (!keyword_set(*a.kws[k].value)) continue;
        // Raised for two different types that are both set, as in /BYTE, /FLOAT. The same keyword
        // given twice was already refused by call_builtin.
        if (chosen) rt::raise(HostError::KEYWORD, prefix() + "only one type keyword may be given.");
        type = type_keyword_types[i];
        chosen = true;
    }
    return type;
}

// The value of the keyword named `name` in full, or null when it is not given.
const VYR_VARIABLE *keyword_value(const CallArgs &a, std::string_view name) {
    const VYR_VARIABLE *v = nullptr;
    for (int k = 0; k < a.n_kws; k++)
        if (running->keywords[match_keyword(a.kws[k].name)] == name) v = a.kws[k].value;
    // An undefined variable as the value counts as the keyword not being given, so a routine can
    // pass on its own optional keyword without testing it.
    return v && v->type != VYR_TYP_UNDEF ? v : nullptr;
}

// Users count dimensions from 1 and the code from 0, so DIM=1 returns 0, and -1 is free to mean
// that no dimension was named.
int dim_keyword(const CallArgs &a, int top, const std::string &whose) {
    const VYR_VARIABLE *v = keyword_value(a, "DIM");
    if (!v) return -1;
    if (v->flags & VYR_V_NOT_SCALAR) rt::raise(HostError::NOTSCALAR, prefix() + "DIM must be a scalar.");
    if (!is_numeric_type(v->type))
        rt::raise(HostError::CONVERSION,
                  prefix() + "DIM must be a number, not a " + std::string(rt::type_name(v->type)) + ".");
    double dd = scalar_as<double>(*v);
    // NaN and the infinities are stopped before the conversion to an integer, which has no
    // meaningful result for them.
    if (!std::isfinite(dd)) rt::raise(HostError::CONVERSION, prefix() + "DIM must be a whole number.");
    int64_t d = float_to_int64(dd);
    // For a scalar top is 0, so no value of DIM can pass, and DIM=1 reads "DIM=1 is not a
    // dimension of argument 1 (X), a scalar." With top = 3 the values 1 to 3 pass.
    if (d < 1 || d > top)
        rt::raise(HostError::BADDIM, prefix() + "DIM=" + std::to_string(d) + " is not a dimension of " + whose +
                                         (top == 0 ? ", a scalar." : "; DIM runs from 1 to " + std::to_string(top) + "."));
    return int(d - 1);
}

// ---- Dimensions ------------------------------------------------------------

Dims dimensions(const CallArgs &a, int first) {
    Dims dims;
    std::vector<int64_t> given;
    // An array counts as a list of dimensions only when it is the sole argument left, so ZEROS([3,
    // 4]) equals ZEROS(3, 4). In ZEROS([3, 4], 5) the array reaches integer() instead and fails as
    // not a scalar.
    if (a.argc - first == 1 && is_array(defined(a, first))) {
        const VYR_VARIABLE &v = *a.argv[first];
        if (!is_numeric_type(v.type)) arg_error(HostError::CONVERSION, first, v, "must hold numbers.");
        size_t elt = size_t(rt::type_size(v.type));
        for (VYR_MEMINT i = 0; i < v.value.arr->n_elts; i++) {
            const char *p = v.value.arr->data + i * elt;
            // The same check that integer() makes for a single argument, repeated for each
            // element, because load_as converts without reporting a value that has no integer.
            if (v.type == VYR_TYP_FLOAT || v.type == VYR_TYP_DOUBLE) check_integral(load_as<double>(v.type, p), first, v);
            given.push_back(load_as<int64_t>(v.type, p));
        }
    } else {
        for (int i = first; i < a.argc; i++) given.push_back(integer(a, i));
    }
    // Must come before the copying loop: the values are collected in a vector of any length, but
    // dims.d has room for VYR_MAX_ARRAY_DIM only.
    if (given.size() > VYR_MAX_ARRAY_DIM)
        rt::raise(HostError::BADARRDNUM, prefix() + std::to_string(given.size()) +
                                             " dimensions given; an array has at most 8.");
    for (size_t k = 0; k < given.size(); k++) {
        // The number in the message is the place among the dimensions, not among the arguments:
        // RESHAPE(x, 3, 0) reports dimension 2, although the 0 is the third argument.
        if (given[k] < 1)
            rt::raise(HostError::BADDIM, prefix() + "dimension " + std::to_string(k + 1) + " must be at least 1, got " +
                                             std::to_string(given[k]) + ".");
        dims.d[dims.n++] = given[k];
    }
    return dims;
}

namespace {

// ---- Procedures ------------------------------------------------------------

void write_out(const std::string &s) { std::fwrite(s.data(), 1, s.size(), stdout); }

// Every argument is checked before anything is written.
void b_print(Session &, const CallArgs &a, VYR_VARIABLE *) {
    for (int i = 0; i < a.argc; i++) defined(a, i);
    print_values(a.argv, a.argc);
}

// With arguments it describes those, undefined ones included. Without, it lists the defined
// variables: the locals when the session has any set, otherwise the globals. The lines are
// gathered first and written at once, so an error on the way leaves no partial listing.
void b_info(Session &s, const CallArgs &a, VYR_VARIABLE *) {
    std::string out;
    if (a.argc == 0 && s.locals.vars) {
        // A local's name is passed along from the session's own list, parallel to vars, whereas
        // the globals below are described without one.
        for (size_t i = 0; i < s.locals.n; i++)
            if (s.locals.vars[i]->type != VYR_TYP_UNDEF) out += info_line(*s.locals.vars[i], s.locals.names[i]) + '\n';
    } else if (a.argc == 0 && s.globals) {
        s.globals->each([&](const VYR_VARIABLE &v) {
            if (v.type != VYR_TYP_UNDEF) out += info_line(v) + '\n';
        });
    }
    for (int i = 0; i < a.argc; i++) out += info_line(*a.argv[i]) + '\n';
    write_out(out);
}

void b_exit(Session &, const CallArgs &a, VYR_VARIABLE *) {
    int status = a.argc ? int(integer(a, 0)) : 0;
    // Leaves by an exception and not by ending the process here, so the frames above unwind and
    // call_builtin restores the running built-in on the way.
    throw ExitRequest{status};
}

void b_remove(Session &, const CallArgs &a, VYR_VARIABLE *) {
    std::string path(text(a, 0));
    // A file that is not there counts as removed, so a program may delete an output before writing
    // it without asking first whether it exists.
    if (::unlink(path.c_str()) == 0 || errno == ENOENT) return;
    rt::raise(rt::HostError::IO, prefix() + "cannot delete '" + path + "': " + std::strerror(errno) + ".");
}

// ---- Conversions -------------------------------------------------------------

template <int Type> void b_convert(Session &, const CallArgs &a, VYR_VARIABLE *r) {
    // Checked outside converting(), since its error already names the routine. What the runtime
    // raises during the conversion does not, and gets the name there.
    const VYR_VARIABLE &v = defined(a, 0);
    converting([&] {
        if (Type == VYR_TYP_BYTE) rt::convert_bytes(*r, v);
        else rt::convert_value(*r, v, Type);
    });
}

// STRING(x) or STRING(x, FORMAT=f).
void b_string(Session &, const CallArgs &a, VYR_VARIABLE *r) {
    const VYR_VARIABLE &v = defined(a, 0);
    const VYR_VARIABLE *format = nullptr;
    for (int k = 0; k < a.n_kws; k++) {
        // Called for its error alone: FORMAT is the one keyword in the list, so the index tells
        // nothing, but an unknown name must still be refused.
        match_keyword(a.kws[k].name);
        // An undefined FORMAT is treated as absent and leads to the plain conversion below.
        if (a.kws[k].value->type != VYR_TYP_UNDEF) format = a.kws[k].value;
    }
    if (!format) {
        converting([&] { rt::convert_value(*r, v, VYR_TYP_STRING); });
        return;
    }
    if (format->flags & VYR_V_NOT_SCALAR || format->type != VYR_TYP_STRING)
        rt::raise(HostError::REQSTR, prefix() + "FORMAT must be a string.");
    converting([&] { format_elements(*r, v, rt::string_of(format->value.str)); });
}

// ---- Arrays --------------------------------------------------------------------

void b_zeros(Session &, const CallArgs &a, VYR_VARIABLE *r) {
    // The keywords are read before the dimensions, so when both are wrong the error is about the
    // keywords.
    int type = type_keyword(a);
    Dims d = dimensions(a, 0);
    converting([&] { rt::make_array(*r, type, d.n, d.d, VYR_ARR_INI_ZERO); });
}

// The count runs through the array in storage order across all dimensions, the first moving
// fastest: RAMP(2, 3) holds 0 and 1 in its first column pair, 2 and 3 in the next, then 4 and 5.
void b_ramp(Session &, const CallArgs &a, VYR_VARIABLE *r) {
    int type = type_keyword(a);
    Dims d = dimensions(a, 0);
    char *data = nullptr;
    converting([&] { data = rt::make_array(*r, type, d.n, d.d, VYR_ARR_INI_NOP); });
    VYR_MEMINT n = r->value.arr->n_elts;
    if (type == VYR_TYP_STRING) {
        auto *s = reinterpret_cast<VYR_STRING *>(data);
        for (VYR_MEMINT i = 0; i < n; i++) VYR_StrStore(&s[i], std::to_string(i).c_str());
        return;
    }
    // The type is known only at run time, so with_type calls the lambda with a pointer to the
    // matching C++ type. The pointer serves as a tag for T and is not read.
    with_type(type, [&](auto *tag) {
        using T = std::remove_pointer_t<decltype(tag)>;
        T *p = reinterpret_cast<T *>(data);
        // With /BYTE, element 255 holds 255 and element 256 starts again at 0.
        for (VYR_MEMINT i = 0; i < n; i++) p[i] = static_cast<T>(i); // integers wrap
    });
}

void b_reshape(Session &, const CallArgs &a, VYR_VARIABLE *r) {
    const VYR_VARIABLE &v = defined(a, 0);
    // Refused before the dimensions are read, because the copying below handles only numbers and
    // strings.
    if (is_struct(v)) arg_error(HostError::CONVERSION, 0, v, "is a structure and cannot be reshaped.");
    Dims d = dimensions(a, 1);
    VYR_MEMINT want = 1;
    bool too_large = false; // then making the array says so
    // Once a product overflows, the short circuit stops further multiplying and want no longer
    // means anything. That is why the comparison of counts is skipped in that case.
    for (int k = 0; k < d.n; k++) too_large = too_large || __builtin_mul_overflow(want, d.d[k], &want);
    VYR_MEMINT have = element_count(v);
    // The elements are neither cut off nor repeated: 12 of them fit 3 x 4 or 2 x 6, and 3 x 5 is
    // an error that gives both counts.
    if (!too_large && want != have)
        rt::raise(HostError::SHAPE, prefix() + arg_name(0, v) + " has " + std::to_string(have) +
                                        " elements but the new dimensions hold " + std::to_string(want) + ".");
    bool strings = v.type == VYR_TYP_STRING;
    char *data = nullptr;
    converting([&] { data = rt::make_array(*r, v.type, d.n, d.d, strings ? VYR_ARR_INI_ZERO : VYR_ARR_INI_NOP); });
    const char *src = element_data(v);
    // Strings are stored one by one, since copying the descriptors as bytes would leave two arrays
    // owning the same text.
    if (strings) {
        auto *to = reinterpret_cast<VYR_STRING *>(data);
        auto *from = reinterpret_cast<const VYR_STRING *>(src);
        // A string without a text has a null pointer, and it is stored as "" so that VYR_StrStore
        // gets a real C string.
        for (VYR_MEMINT i = 0; i < have; i++) VYR_StrStore(&to[i], from[i].s ? from[i].s : "");
    } else {
        // The counts were found equal above, so this fills the new array exactly. Storage order is
        // kept and only the division into dimensions changes.
        std::memcpy(data, src, size_t(have) * size_t(rt::type_size(v.type)));
    }
}

// ---- Inquiry -----------------------------------------------------------------

void b_len(Session &, const CallArgs &a, VYR_VARIABLE *r) { set_count(*r, element_count(*a.argv[0])); }

void b_dims(Session &, const CallArgs &a, VYR_VARIABLE *r) {
    const VYR_VARIABLE &v = defined(a, 0);
    // A scalar and a structure both answer with a plain LONG 0, not an array. A one-dimensional
    // array still gives an array, of one element.
    if (is_struct(v) || !is_array(v)) {
        set_number<int32_t>(*r, 0);
        return;
    }
    const VYR_ARRAY &arr = *v.value.arr;
    VYR_MEMINT n = arr.n_dim;
    // One dimension past the LONG range turns the whole result into INT64, because an array has a
    // single element type. All other arrays give LONG.
    bool wide = std::any_of(arr.dim, arr.dim + arr.n_dim, [](VYR_MEMINT d) { return d > INT32_MAX; });
    if (wide) {
        auto *p = reinterpret_cast<int64_t *>(rt::make_array(*r, VYR_TYP_INT64, 1, &n, VYR_ARR_INI_NOP));
        std::copy(arr.dim, arr.dim + arr.n_dim, p);
        return;
    }
    auto *p = reinterpret_cast<int32_t *>(rt::make_array(*r, VYR_TYP_LONG, 1, &n, VYR_ARR_INI_NOP));
    for (int k = 0; k < arr.n_dim; k++) p[k] = int32_t(arr.dim[k]);
}

// The argument is not required to be defined, so a program can use this to ask whether a variable
// has a value yet.
void b_typename(Session &, const CallArgs &a, VYR_VARIABLE *r) { set_string(r, rt::type_name(a.argv[0]->type)); }

// The lengths are read from the descriptors without touching the texts. An array gives a LONG
// array with the same dimensions, a scalar gives a scalar.
void b_strlen(Session &, const CallArgs &a, VYR_VARIABLE *r) {
    const VYR_VARIABLE &v = defined(a, 0);
    if (v.type != VYR_TYP_STRING) arg_error(HostError::REQSTR, 0, v, "must be a string.");
    if (!is_array(v)) {
        set_number<int32_t>(*r, v.value.str.slen);
        return;
    }
    const VYR_ARRAY &arr = *v.value.arr;
    auto *p = reinterpret_cast<int32_t *>(rt::make_array(*r, VYR_TYP_LONG, arr.n_dim, arr.dim, VYR_ARR_INI_NOP));
    auto *s = reinterpret_cast<const VYR_STRING *>(arr.data);
    for (VYR_MEMINT i = 0; i < arr.n_elts; i++) p[i] = s[i].slen;
}

void b_fields(Session &, const CallArgs &a, VYR_VARIABLE *r) {
    const VYR_VARIABLE &v = defined(a, 0);
    if (!is_struct(v)) arg_error(HostError::CONVERSION, 0, v, "must be a structure.");
    VYR_StructDefPtr d = v.value.s.sdef;
    int n = rt::struct_field_count(d);
    // A structure with one field gives a scalar string, not an array of one, so callers that index
    // the result have to allow for both.
    if (n == 1) {
        set_string(r, rt::struct_field_name(d, 0));
        return;
    }
    VYR_MEMINT len = n;
    auto *s = reinterpret_cast<VYR_STRING *>(rt::make_array(*r, VYR_TYP_STRING, 1, &len, VYR_ARR_INI_ZERO));
    // The name is copied into a std::string to be sure of a terminator. That temporary lives until
    // the end of the statement, long enough for VYR_StrStore to read it.
    for (int i = 0; i < n; i++) VYR_StrStore(&s[i], std::string(rt::struct_field_name(d, i)).c_str());
}

// FIELD(s, name): the field of the structure s that name names (any case),
// as s.NAME gives it, for a name known only when the program runs.
void b_field(Session &, const CallArgs &a, VYR_VARIABLE *r) {
    const VYR_VARIABLE &v = defined(a, 0);
    if (!is_struct(v)) arg_error(HostError::CONVERSION, 0, v, "must be a structure.");
    std::string name(text(a, 1));
    // The name is put in upper case before the lookup, the case the parser uses for s.NAME, so
    // 'flux' and 'FLUX' find the same field.
    for (char &c : name) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    int i = rt::struct_field_index(v.value.s.sdef, name);
    if (i < 0) rt::raise(HostError::SUBSCRIPT, prefix() + "the structure has no field " + name + ".");
    rt::struct_get_field(*r, v, i);
}

// ---- Numbers, element by element ------------------------------------------------

template <MathFn F> void b_math(Session &, const CallArgs &a, VYR_VARIABLE *r) {
    // The function is a template argument, so each row of the table picks its own instance and the
    // checking is written once.
    const VYR_VARIABLE &x = numbers(a, 0);
    converting([&] { math_function(F, *r, x); });
}

// ATAN(y) or ATAN(y, x), the angle of the point (x, y).
void b_atan(Session &, const CallArgs &a, VYR_VARIABLE *r) {
    const VYR_VARIABLE &y = numbers(a, 0);
    // One argument is the plain arc tangent. Two are a different operation with its own function,
    // and the order is y before x, as in C's atan2.
    if (a.argc == 1) {
        converting([&] { math_function(MathFn::Atan, *r, y); });
        return;
    }
    const VYR_VARIABLE &x = numbers(a, 1);
    converting([&] { arc_tangent2(*r, y, x); });
}

void b_abs(Session &, const CallArgs &a, VYR_VARIABLE *r) {
    const VYR_VARIABLE &x = numbers(a, 0);
    converting([&] { absolute(*r, x); });
}

template <Rounding How> void b_round(Session &, const CallArgs &a, VYR_VARIABLE *r) {
    const VYR_VARIABLE &x = numbers(a, 0);
    // The argument's name is worked out here and handed down, because the rounding code sees only
    // the values and could not name the argument in an error.
    converting([&] { round_to_integer(How, *r, x, arg_name(0, x)); });
}

void b_finite(Session &, const CallArgs &a, VYR_VARIABLE *r) {
    const VYR_VARIABLE &x = numbers(a, 0);
    converting([&] { finite(*r, x); });
}

void b_where(Session &, const CallArgs &a, VYR_VARIABLE *r) {
    const VYR_VARIABLE &mask = numbers(a, 0);
    // The output argument is checked before the search, so a call that passes an expression there
    // fails before any work is done.
    VYR_VARIABLE *count = a.argc > 1 ? &output(a, 1) : nullptr;
    VYR_MEMINT found = 0;
    converting([&] { found = where(*r, mask); });
    // Written only after the search has finished. In WHERE(m, m) the count replaces the mask
    // itself, which must have been read by then, and if the search fails the variable keeps its
    // old value.
    if (count) {
        empty_value(*count);
        set_count(*count, found);
    }
}

// ---- The program's surroundings ------------------------------------------------

void b_exists(Session &, const CallArgs &a, VYR_VARIABLE *r) {
    std::string path(text(a, 0));
    struct stat st;
    // Whatever makes stat fail gives 0, including a folder that may not be searched. A directory
    // gives 1, and a link is followed, so one that leads nowhere gives 0.
    set_number<uint8_t>(*r, ::stat(path.c_str(), &st) == 0 ? 1 : 0);
}

// FILES(pattern): the paths the shell would expand the pattern to, in byte
// order (glob's own order follows the locale).
void b_files(Session &, const CallArgs &a, VYR_VARIABLE *r) {
    std::string pattern(text(a, 0));
    glob_t g{};
    int rc = ::glob(pattern.c_str(), 0, nullptr, &g);
    // When glob fails the count is taken as 0, which ignores any partial list. The paths are
    // copied because globfree below releases the originals.
    std::vector<std::string> paths(g.gl_pathv, g.gl_pathv + (rc == 0 ? g.gl_pathc : 0));
    ::globfree(&g);
    // Running out of memory is reported as such. Every other failure leaves the list empty and
    // ends in the "no file matches" error.
    if (rc == GLOB_NOSPACE) rt::raise(HostError::NOMEM, prefix() + "out of memory matching '" + pattern + "'.");
    if (paths.empty()) rt::raise(HostError::IO, prefix() + "no file matches '" + pattern + "'.");
    // Strings compare byte by byte, so "B.dat" comes before "a.dat" whatever the locale.
    std::sort(paths.begin(), paths.end());
    // A single match is returned as a scalar string, so it can go straight to a routine that wants
    // one path.
    if (paths.size() == 1) {
        set_string(r, paths[0]);
        return;
    }
    VYR_MEMINT n = VYR_MEMINT(paths.size());
    auto *s = reinterpret_cast<VYR_STRING *>(rt::make_array(*r, VYR_TYP_STRING, 1, &n, VYR_ARR_INI_ZERO));
    for (size_t i = 0; i < paths.size(); i++) VYR_StrStore(&s[i], paths[i].c_str());
}

void b_argc(Session &s, const CallArgs &, VYR_VARIABLE *r) { set_number<int32_t>(*r, int32_t(s.args.size())); }

void b_argv(Session &s, const CallArgs &a, VYR_VARIABLE *r) {
    int64_t i = integer(a, 0);
    // The index counts from 0: with two arguments, 0 and 1 are valid. The test is made on the
    // 64-bit value, before the cast, so a negative or huge index cannot turn into a valid one.
    if (i < 0 || i >= int64_t(s.args.size()))
        rt::raise(HostError::SUBSCRIPT, prefix() + "argument index " + std::to_string(i) +
                                            " is out of range; the program has " + std::to_string(s.args.size()) +
                                            (s.args.size() == 1 ? " argument." : " arguments."));
    set_string(r, s.args[size_t(i)]);
}

// The clock never runs backwards, but its starting point is arbitrary. Only the difference between
// two readings means anything, not a single value as a time of day.
void b_clock(Session &, const CallArgs &, VYR_VARIABLE *r) {
    auto t = std::chrono::steady_clock::now().time_since_epoch();
    set_number<double>(*r, std::chrono::duration<double>(t).count());
}

// Negative, so it cannot be mistaken for a real count. call_builtin translates it into
// rt::any_count before the arguments are checked.
constexpr int any = -1; // no upper bound on the arguments
// This and the next name the last two columns of the table, so that a row does not end in a bare
// true. The columns are positional, so a row that needs only the last writes !yields to reach it.
constexpr bool yields = true;
constexpr bool stores = true;

// clang-format off
const char *const dim_keywords[] = {"NAN", "DIM", nullptr};
// Each of these lists ends in nullptr, where match_keyword stops counting. A routine that takes no
// keywords has nullptr in place of a list.
const char *const dim_only[] = {"DIM", nullptr};
const char *const histogram_keywords[] = {"MIN", "MAX", "BINSIZE", "NBINS", nullptr};
const char *const format_keywords[] = {"FORMAT", nullptr};
const char *const append_keywords[] = {"APPEND", nullptr};
const char *const header_keywords[] = {"HEADER", nullptr};

// Names must be in upper case, as they are compared exactly, and unique among functions and among
// procedures, as the first match wins. The minimum and maximum are what allow an implementation to
// index argv, so a change to them has to go with a change to the function. The lookup does not
// depend on the order of the rows.
const Builtin builtins[] = {
    // name        function min max   keywords         implementation  yields
    {"ABS",        true,  1,  1,   nullptr,         b_abs},
    {"ACOS",       true,  1,  1,   nullptr,         b_math<MathFn::Acos>},
    {"ADD_FIELD",  true,  3,  3,   nullptr,         b_add_field, yields},
    {"ARGC",       true,  0,  0,   nullptr,         b_argc},
    {"ARGV",       true,  1,  1,   nullptr,         b_argv},
    {"ASIN",       true,  1,  1,   nullptr,         b_math<MathFn::Asin>},
    {"ATAN",       true,  1,  2,   nullptr,         b_atan},
    {"BITAND",     true,  2,  2,   nullptr,         b_bitand, yields},
    {"BITNOT",     true,  1,  1,   nullptr,         b_bitnot, yields},
    {"BITOR",      true,  2,  2,   nullptr,         b_bitor, yields},
    {"BITXOR",     true,  2,  2,   nullptr,         b_bitxor, yields},
    {"BYTE",       true,  1,  1,   nullptr,         b_convert<VYR_TYP_BYTE>},
    {"CEIL",       true,  1,  1,   nullptr,         b_round<Rounding::Ceil>},
    {"CLOCK",      true,  0,  0,   nullptr,         b_clock},
    {"CONCAT",     true,  1,  any, dim_only,        b_concat, yields},
    {"COS",        true,  1,  1,   nullptr,         b_math<MathFn::Cos>},
    {"DIMS",       true,  1,  1,   nullptr,         b_dims},
    {"DOUBLE",     true,  1,  1,   nullptr,         b_convert<VYR_TYP_DOUBLE>},
    {"EXISTS",     true,  1,  1,   nullptr,         b_exists},
    {"EXIT",       false, 0,  1,   nullptr,         b_exit},
    {"EXP",        true,  1,  1,   nullptr,         b_math<MathFn::Exp>},
    {"FIELD",      true,  2,  2,   nullptr,         b_field},
    {"FIELDS",     true,  1,  1,   nullptr,         b_fields},
    {"FILES",      true,  1,  1,   nullptr,         b_files, yields},
    {"FINITE",     true,  1,  1,   nullptr,         b_finite},
    {"FLOAT",      true,  1,  1,   nullptr,         b_convert<VYR_TYP_FLOAT>},
    {"FLOOR",      true,  1,  1,   nullptr,         b_round<Rounding::Floor>},
    {"HELP",       false, 0,  1,   nullptr,         help},
    {"HISTOGRAM",  true,  1,  1,   histogram_keywords, b_histogram, yields},
    {"INF",        true,  0,  0,   nullptr,         b_inf, yields},
    {"INFO",       false, 0,  any, nullptr,         b_info},
    {"INT64",      true,  1,  1,   nullptr,         b_convert<VYR_TYP_INT64>},
    {"LEN",        true,  1,  1,   nullptr,         b_len},
    {"LOG",        true,  1,  1,   nullptr,         b_math<MathFn::Log>},
    {"LOG10",      true,  1,  1,   nullptr,         b_math<MathFn::Log10>},
    {"LONG",       true,  1,  1,   nullptr,         b_convert<VYR_TYP_LONG>},
    {"MAX",        true,  1,  2,   dim_keywords,    b_max, !yields, stores},
    {"MEAN",       true,  1,  1,   dim_keywords,    b_mean},
    {"MEDIAN",     true,  1,  1,   dim_keywords,    b_median, yields},
    {"MIN",        true,  1,  2,   dim_keywords,    b_min, !yields, stores},
    {"NAN",        true,  0,  0,   nullptr,         b_nan, yields},
    {"PERCENTILE", true,  2,  2,   dim_keywords,    b_percentile, yields},
    {"PI",         true,  0,  0,   nullptr,         b_pi, yields},
    {"PRINT",      false, 0,  any, nullptr,         b_print},
    {"RAISE",      false, 1,  2,   nullptr,         b_raise, yields},
    {"RAMP",       true,  1,  any, type_keywords,   b_ramp},
    {"READ_CSV",   true,  1,  1,   header_keywords, b_read_csv, yields},
    {"READ_LINES", true,  1,  1,   nullptr,         b_read_lines, yields},
    {"REFORM",     true,  1,  any, nullptr,         b_reform, yields},
    {"REMOVE",     false, 1,  1,   nullptr,         b_remove},
    {"REPLICATE",  true,  2,  any, nullptr,         b_replicate, yields},
    {"RESHAPE",    true,  2,  any, nullptr,         b_reshape},
    {"REVERSE",    true,  1,  1,   dim_only,        b_reverse, yields},
    {"ROUND",      true,  1,  1,   nullptr,         b_round<Rounding::Nearest>},
    {"SHIFT",      true,  2,  2,   nullptr,         b_shift, yields},
    {"SHORT",      true,  1,  1,   nullptr,         b_convert<VYR_TYP_INT>},
    {"SIN",        true,  1,  1,   nullptr,         b_math<MathFn::Sin>},
    {"SORT",       true,  1,  1,   nullptr,         b_sort, yields},
    {"SQRT",       true,  1,  1,   nullptr,         b_math<MathFn::Sqrt>},
    {"STDDEV",     true,  1,  1,   dim_keywords,    b_stddev, yields},
    {"STRING",     true,  1,  1,   format_keywords, b_string},
    {"STRJOIN",    true,  1,  2,   nullptr,         b_strjoin, yields},
    {"STRLEN",     true,  1,  1,   nullptr,         b_strlen},
    {"STRLOWCASE", true,  1,  1,   nullptr,         b_strlowcase, yields},
    {"STRMID",     true,  2,  3,   nullptr,         b_strmid, yields},
    {"STRPOS",     true,  2,  2,   nullptr,         b_strpos, yields},
    {"STRREPLACE", true,  3,  3,   nullptr,         b_strreplace, yields},
    {"STRSPLIT",   true,  1,  2,   nullptr,         b_strsplit, yields},
    {"STRTRIM",    true,  1,  1,   nullptr,         b_strtrim, yields},
    {"STRUCT",     true,  2,  any, nullptr,         b_struct, yields},
    {"STRUPCASE",  true,  1,  1,   nullptr,         b_strupcase, yields},
    {"SUM",        true,  1,  1,   dim_keywords,    b_sum},
    {"TAN",        true,  1,  1,   nullptr,         b_math<MathFn::Tan>},
    {"TRANSPOSE",  true,  1,  2,   nullptr,         b_transpose, yields},
    {"TYPENAME",   true,  1,  1,   nullptr,         b_typename},
    {"UNIQ",       true,  1,  1,   nullptr,         b_uniq, yields},
    {"WHERE",      true,  1,  2,   nullptr,         b_where, !yields, stores},
    {"WRITE_CSV",  false, 2,  2,   nullptr,         b_write_csv, yields},
    {"WRITE_LINES",false, 2,  2,   append_keywords, b_write_lines, yields},
    {"ZEROS",      true,  1,  any, type_keywords,   b_zeros},
};
// clang-format on

} // namespace

// Functions and procedures are looked up apart, so PRINT asked for as a function gives null. The
// pointer leads into the static table and stays valid for the whole run, so a call node may keep
// it and skip the scan from then on.
const Builtin *find_builtin(std::string_view upper_name, bool is_function) {
    for (const Builtin &b : builtins)
        if (b.is_function == is_function && upper_name == b.name) return &b;
    return nullptr;
}

// The table itself is handed out, not a copy, so the caller must not free it.
const Builtin *builtin_list(size_t *n) {
    *n = std::size(builtins);
    return builtins;
}

// The argument count is checked first, then the built-in is made the running one, then repeated
// keywords are refused, and only then is it run. The implementations rely on this order, as they
// read argv and name their errors without further checks.
void call_builtin(const Builtin &b, Session &s, const CallArgs &args, VYR_VARIABLE *result) {
    // Runs before running is set, which is why the name is passed in explicitly. The first
    // keyword's name is read only when there is one.
    rt::check_call({b.name, b.arg_min, b.arg_max == any ? rt::any_count : b.arg_max, b.keywords != nullptr},
                   args.argc, args.n_kws, args.n_kws > 0 ? args.kws[0].name : "");
    // The previous value is kept, not reset to null, so that if one built-in is run within another
    // the outer one gets its own name back for later errors.
    const Builtin *outer = running;
    // Must precede the keyword loop below: both match_keyword and prefix() read it.
    running = &b;
    struct Restore {
        const Builtin *outer;
        // Done in a destructor so that it also happens when the built-in throws, be it an error or
        // the ExitRequest of EXIT.
        ~Restore() { running = outer; }
    } restore{outer};
    // Each keyword once, as for the modules' routines and the program's own.
    for (int k = 1; k < args.n_kws; k++) {
        // Compares the keywords matched and not the texts given, so DIM=1, D=2 is caught as DIM
        // given twice. A lone keyword is not looked at here, because the loop starts at the
        // second.
        int i = match_keyword(args.kws[k].name);
        for (int j = 0; j < k; j++)
            if (match_keyword(args.kws[j].name) == i)
                rt::repeated_keyword(prefix(), b.keywords[i]);
    }
    b.fn(s, args, result);
}

} // namespace vyr::interp
