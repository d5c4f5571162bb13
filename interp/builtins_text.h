// Internal to the interpreter: the built-ins of text and records, which
// builtins.cpp lists in its table beside the others: strings
// (builtins_strings.cpp), text and CSV files (builtins_files.cpp), and
// structures made by the program and RAISE (builtins_records.cpp).
//
// Their arguments are read through Reader, which words every complaint as
// the other built-ins do: "STRMID: argument 2 (FIRST) must be a scalar."
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "builtins.h"
#include "value.h"

namespace vyr::interp {

using BuiltinFn = void(Session &, const CallArgs &, VYR_VARIABLE *);

// STRMID, STRPOS, STRSPLIT, STRTRIM, STRUPCASE, STRLOWCASE, STRJOIN, STRREPLACE.
BuiltinFn b_strmid, b_strpos, b_strsplit, b_strtrim, b_strupcase, b_strlowcase, b_strjoin, b_strreplace;
// READ_LINES, WRITE_LINES, READ_CSV, WRITE_CSV.
BuiltinFn b_read_lines, b_write_lines, b_read_csv, b_write_csv;
// STRUCT, ADD_FIELD, RAISE.
BuiltinFn b_struct, b_add_field, b_raise;

// The arguments of one call of the built-in `name`.
struct Reader {
    const char *name;
    const CallArgs &a;

    std::string prefix() const { return std::string(name) + ": "; }
    std::string arg_name(int i) const;
    [[noreturn]] void fail(rt::HostError e, int i, const std::string &predicate) const;
    [[noreturn]] void fail(rt::HostError e, const std::string &text) const;

    const VYR_VARIABLE &defined(int i) const;
    const VYR_VARIABLE &scalar(int i) const;
    // A string or an array of strings.
    const VYR_VARIABLE &strings(int i) const;
    std::string_view text(int i) const;
    int64_t integer(int i) const;
    // Whether keyword `full` (given as any unique prefix) is set; the only
    // keyword of these routines, so any keyword given is it.
    bool flag() const;
};

// Makes r a STRING vector of n elements and returns its slots.
VYR_STRING *string_vector(VYR_VARIABLE &r, VYR_MEMINT n);

} // namespace vyr::interp
