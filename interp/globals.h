// Internal to the interpreter: the variables of a program and the mapping
// of their names to slots, done once at parse time; and the routines the
// program defines.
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
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>

#include "vyr_host.h"

namespace vyr::interp {

struct RoutineDef;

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
        for (const Slot &s : slots_) f(s.var);
    }

private:
    struct Slot {
        std::string name;
        VYR_VARIABLE var;
    };
    std::deque<Slot> slots_;
    std::unordered_map<std::string_view, VYR_VARIABLE *> index_; // keys view slots_' names
};

// The PRO and FUNCTION definitions of a session. A definition keeps its
// address for the whole session, so that calls can keep what they found:
// defining a routine again (at the prompt) replaces it in place.
class Routines {
public:
    Routines();
    ~Routines();
    Routines(const Routines &) = delete;
    Routines &operator=(const Routines &) = delete;

    const RoutineDef *find(std::string_view upper_name, bool is_function) const;
    void define(std::unique_ptr<RoutineDef> def);
    // Calls f on every definition, functions and procedures, sorted by name.
    template <class F> void each(F f) const {
        for (const auto &[key, def] : defs_) f(*def);
    }

private:
    std::map<std::pair<std::string, bool>, std::unique_ptr<RoutineDef>, std::less<>> defs_;
};

} // namespace vyr::interp
