// Internal to the interpreter: the variables of a program and the mapping
// of their names to slots, done once at parse time.
//
// A program has one scope. Each name gets a VYR_VARIABLE with a stable
// address (the slots live in a deque and are never moved), flags 0 and
// `name` set to the upper-case name, as VYR_VarName expects of a named
// variable. The interactive prompt keeps one Globals for the whole session,
// so a variable made on one line is there on the next.
//
//     Globals g;
//     VYR_VARIABLE *x = g.slot("X");   // the same slot on every call
#pragma once

#include <deque>
#include <string>
#include <string_view>
#include <unordered_map>

#include "vyr_host.h"

namespace vyr::interp {

class Globals {
public:
    Globals() = default;
    Globals(const Globals &) = delete;
    Globals &operator=(const Globals &) = delete;
    ~Globals();

    // The slot of upper_name, made (undefined) on first use.
    VYR_VARIABLE *slot(std::string_view upper_name);
    // The slot of upper_name, or null when the program never names it.
    VYR_VARIABLE *find(std::string_view upper_name) const;
    // Calls f on every variable, in the order they were first named.
    template <class F> void each(F f) const {
        for (const Entry &e : entries_) f(e.var);
    }

private:
    struct Entry {
        std::string name;
        VYR_VARIABLE var;
    };
    std::deque<Entry> entries_;
    std::unordered_map<std::string_view, VYR_VARIABLE *> index_; // keys view entries_' names
};

} // namespace vyr::interp
