// Internal to the interpreter: the parser, which builds the syntax tree of a
// whole program before any of it runs.
//
// Recursive descent over the lexer's tokens, one function per precedence
// level. Names resolve to variable slots as they are met (globals.h); the
// one-line and block forms of IF, FOR and WHILE are told apart by whether
// THEN or DO ends its line. The routines a program defines (PRO, FUNCTION)
// come out beside its main body; their names resolve to locals.
//
//     Globals g;
//     Program p = parse("x = 1\nPRINT, x + 1\n", g);   // may throw ParseError
#pragma once

#include <string_view>

#include "ast.h"
#include "lexer.h"
#include "globals.h"

namespace vyr::interp {

struct Program {
    Block body;
    std::vector<std::unique_ptr<RoutineDef>> routines; // in the order of the text
};

struct ParseOptions {
    std::string_view name; // the program's name, as its routines keep it for location lines
    // An entry of the prompt: an expression alone is a statement that
    // prints it (EchoStmt), and a bare name prints the variable if it has
    // a value (CallStmt::echo).
    bool prompt = false;
};

Program parse(std::string_view source, Globals &globals, ParseOptions options = {});

} // namespace vyr::interp
