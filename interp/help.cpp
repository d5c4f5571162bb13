// HELP: the routines a program can call, built-in, of the modules and its
// own, one line each with the arguments they take.
//
//     HELP                 # Functions: ... Procedures: ..., sorted by name
//     HELP, 'ncdf_open'    # NCDF_OPEN       function: 1 to 2 arguments; keywords; module
#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "ast.h"
#include "builtins.h"
#include "call_rule.h"
#include "globals.h"

namespace vyr::interp {

namespace {

// Builds the text that HELP prints. Built-ins, module routines and the session's own definitions
// are each turned into a name, a kind and a ready-made description, gathered in one list sorted by
// name. The list is built afresh on each call, so a routine defined since the last HELP shows up.
// The command then prints the whole list in two groups, or just the entries matching one name.
struct Entry {
    std::string name;
    bool is_function;
    std::string text; // what follows the name
};

// A negative max means no upper limit, so it is tested before the comparisons that take max as a
// real count. For example, (1, 1) gives "1 argument", (0, 2) "0 to 2 arguments" and (2, -1) "at
// least 2 arguments".
std::string count_text(int min, int max) {
    auto args = [](int n) { return std::to_string(n) + (n == 1 ? " argument" : " arguments"); };
    if (max < 0) return min == 0 ? "any number of arguments" : "at least " + args(min);
    if (max == 0) return "no arguments";
    if (min == max) return args(min);
    return std::to_string(min) + " to " + std::to_string(max) + " arguments";
}

std::vector<Entry> every_routine(const Session &s) {
    std::vector<Entry> all;
    size_t n = 0;
    for (const Builtin *b = builtin_list(&n), *end = b + n; b < end; b++) {
        std::string text = count_text(b->arg_min, b->arg_max);
        // The keyword array ends with a null pointer; a null array means the routine takes none.
        if (b->keywords) {
            text += "; keywords";
            for (const char *const *k = b->keywords; *k; k++) text += std::string(k == b->keywords ? " " : ", ") + *k;
        }
        all.push_back({b->name, b->is_function, text + "; built-in"});
    }
    for (const rt::Routine *r : rt::routine_list()) {
        std::string text = count_text(r->arg_min, r->arg_max);
        bool known = false;
        std::vector<std::string> kws = rt::routine_keywords(*r, &known);
        if (r->keywords) text += known ? "; keywords" : "; keywords (not known)";
        for (size_t k = 0; k < kws.size(); k++) text += (k ? ", " : " ") + kws[k];
        all.push_back({r->name, r->is_function, text + "; module"});
    }
    if (s.routines) {
        s.routines->each([&](const RoutineDef &d) {
            // The minimum is 0, so two parameters read "0 to 2 arguments". The parameters' names
            // are the first n_params locals.
            std::string text = count_text(0, d.n_params);
            if (d.n_params > 0) {
                text += " (";
                for (int i = 0; i < d.n_params; i++) text += (i ? ", " : "") + d.locals[size_t(i)];
                text += ")";
            }
            if (!d.keywords.empty()) {
                text += "; keywords";
                for (size_t k = 0; k < d.keywords.size(); k++) text += (k ? ", " : " ") + d.keywords[k];
            }
            all.push_back({d.name, d.is_function, text + "; defined at " + d.file + ":" + std::to_string(d.line)});
        });
    }
    // Being stable, the sort keeps entries of equal name in the order gathered: built-in, module,
    // own.
    std::stable_sort(all.begin(), all.end(), [](const Entry &a, const Entry &b) { return a.name < b.name; });
    return all;
}

std::string padded(const std::string &name) {
    std::string s = name;
    // Only short names are filled out; a longer one is kept whole, and the space added below still
    // separates it from the text.
    if (s.size() < 15) s.resize(15, ' ');
    return s + ' ';
}

} // namespace

void help(Session &s, const CallArgs &a, VYR_VARIABLE *) {
    std::vector<Entry> all = every_routine(s);
    std::string out;
    if (a.argc == 0) {
        for (bool functions : {true, false}) {
            out += functions ? "Functions:\n" : "Procedures:\n";
            for (const Entry &e : all)
                if (e.is_function == functions) out += "  " + padded(e.name) + e.text + '\n';
        }
    } else {
        const VYR_VARIABLE &v = *a.argv[0];
        if (v.type != VYR_TYP_STRING || (v.flags & VYR_V_NOT_SCALAR))
            rt::raise(rt::HostError::REQSTR, "HELP: argument 1 must be a string, the name of a routine.");
        std::string name(rt::string_of(v.value.str));
        name = rt::ascii_upper(name);
        // The loop goes on after a match, since a function and a procedure may share a name.
        for (const Entry &e : all)
            if (e.name == name) out += padded(e.name) + (e.is_function ? "function: " : "procedure: ") + e.text + '\n';
        // Each match adds at least a line feed, so empty text means that nothing matched.
        if (out.empty()) rt::raise(rt::HostError::NOROUTINE, "HELP: no routine is named " + name + ".");
    }
    std::fwrite(out.data(), 1, out.size(), stdout);
}

} // namespace vyr::interp
