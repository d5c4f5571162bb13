// Internal to the interpreter: the routines that the interpreter itself
// provides (PRINT, ZEROS, LEN, ...), as one table.
//
// A built-in is called like a module routine: positional arguments as
// VYR_VPTRs (a plain name passed as the variable itself, possibly
// undefined), keywords as rt::KeywordArg. The evaluator checks the argument
// count and whether keywords are allowed before it calls one.
//
//     const Builtin *b = find_builtin("LEN", true);
//     b->fn(session, args, &result);
#pragma once

#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "runtime.h"

namespace vyr::interp {

class Globals;
class Routines;

// What the built-ins see of the running program.
struct Session {
    std::vector<std::string> args;      // ARGV
    Globals *globals = nullptr;         // for INFO without arguments
    Routines *routines = nullptr; // the program's own, for calls, HELP and INCLUDE
    std::set<std::string> included; // the real paths of the files of the program (INCLUDE)
    // Inside a routine of the program, its locals (for INFO without
    // arguments): n names and the variables they stand for.
    struct Locals {
        const std::string *names = nullptr;
        VYR_VARIABLE *const *vars = nullptr;
        size_t n = 0;
    } locals;
};

// EXIT: ends the program with status; not an error, so TRY lets it pass.
struct ExitRequest {
    int status;
};

struct CallArgs {
    int argc;
    VYR_VPTR *argv;
    const rt::KeywordArg *kws;
    int n_kws;
};

struct Builtin {
    const char *name; // upper case
    bool is_function;
    int arg_min;
    int arg_max;
    const char *const *keywords; // null-terminated, or null when it takes none
    void (*fn)(Session &, const CallArgs &, VYR_VARIABLE *result);
    // Added after programs were written that define a routine of this name:
    // a program's own routine of the name (and kind) replaces it, so that
    // such a program keeps its meaning.
    bool yields = false;
    // Stores into a variable it is handed as an argument (WHERE its count,
    // MIN and MAX the index), so that the caller cannot take that
    // variable's value as only read.
    bool stores = false;
};

const Builtin *find_builtin(std::string_view upper_name, bool is_function);
// The whole table, sorted by name; *n receives its length.
const Builtin *builtin_list(size_t *n);

// HELP [, name] (help.cpp).
void help(Session &s, const CallArgs &a, VYR_VARIABLE *result);

// Checks the call against b's bounds and keywords (NARGS, KEYWORD), then
// runs it.
void call_builtin(const Builtin &b, Session &s, const CallArgs &args, VYR_VARIABLE *result);

} // namespace vyr::interp
