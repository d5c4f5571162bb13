// Internal to the interpreter: the built-ins of text and records, which
// builtins.cpp lists in its table beside the others: strings
// (builtins_strings.cpp), text and CSV files (builtins_files.cpp), and
// structures made by the program and RAISE (builtins_records.cpp).
//
// Their arguments are read as every built-in's are (builtin_args.h), so the
// complaints read alike: "STRMID: argument 2 (FIRST) must be a scalar."
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "builtin_args.h"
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

// Argument i, a string or an array of strings (REQSTR otherwise).
const VYR_VARIABLE &strings(const CallArgs &a, int i);

// Makes r a STRING vector of n elements and returns its slots.
VYR_STRING *string_vector(VYR_VARIABLE &r, VYR_MEMINT n);

} // namespace vyr::interp
