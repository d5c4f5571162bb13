// Internal to the interpreter: the parser, which builds the syntax tree of a
// whole program before any of it runs.
//
// Recursive descent over the lexer's tokens, one function per precedence
// level. Names resolve to variable slots as they are met (resolver.h); the
// one-line and block forms of IF, FOR and WHILE are told apart by whether
// THEN or DO ends its line.
//
//     Globals g;
//     Program p = parse("x = 1\nPRINT, x + 1\n", g);   // may throw ParseError
#pragma once

#include <string_view>

#include "ast.h"
#include "lexer.h"
#include "resolver.h"

namespace vyr::interp {

struct Program {
    Block body;
};

Program parse(std::string_view source, Globals &globals);

} // namespace vyr::interp
