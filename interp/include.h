// Internal to the interpreter: INCLUDE, and the checks that a program's
// text passes before it runs, which an included file passes too.
//
//     Included inc;
//     if (load_include(session, stmt, &inc)) run(inc.program.body);
#pragma once

#include <string>
#include <string_view>

#include "ast.h"
#include "builtins.h"
#include "parser.h"

namespace vyr::interp {

// A syntax error as the user reads it: "FILE:LINE:COL: syntax error: ...",
// then the line and a caret under the column.
std::string syntax_text(const ParseError &e, std::string_view src, std::string_view name);

// Throws ParseError when a routine of p takes the name of a built-in (one
// that does not yield) or of a module's routine, of either kind, so that a
// call never means two things.
void check_routine_names(const Program &p);

// Marks the file at path as part of the program (the main program, so that
// including it does nothing); false when it already was. A path that names
// no file is taken as it is.
bool mark_included(Session &s, const std::string &path);

struct Included {
    std::string name;   // the path it was found at, for its location lines
    std::string source;
    Program program;    // its routines already defined
};

// Finds the file of an INCLUDE (beside the including file, then along
// VYR_PATH), parses it and defines its routines; false when the file is
// already part of the program. A file that is not found, cannot be read or
// does not parse is an error (VYR_M_IO, VYR_M_SYNTAX).
bool load_include(Session &s, const IncludeStmt &st, Included *out);

} // namespace vyr::interp
