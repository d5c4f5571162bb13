// The one rule for calling a routine (call_rule.h): the count of its
// positional arguments and the match of its keywords, with their messages.
#include "call_rule.h"

#include "runtime.h"

namespace vyr::rt {

namespace {

// "1 argument", "1 to 2 arguments", "at least 2 arguments", "at most 1
// argument", "no arguments".
std::string expected_count(int min, int max) {
    auto args = [](int n) { return std::to_string(n) + (n == 1 ? " argument" : " arguments"); };
    if (max == any_count) return "at least " + args(min);
    if (min == max) return min == 0 ? "no arguments" : args(min);
    if (min == 0) return "at most " + args(max);
    return std::to_string(min) + " to " + std::to_string(max) + " arguments";
}

// Whether given is a prefix of name, case aside; *exact when it is all of it.
bool prefix_of(std::string_view given, std::string_view name, bool *exact) {
    if (given.size() > name.size()) return false;
    for (size_t i = 0; i < given.size(); i++)
        if (ascii_upper(given[i]) != ascii_upper(name[i])) return false;
    *exact = given.size() == name.size();
    return true;
}

[[noreturn]] void keyword_error(std::string_view who, const std::string &text) {
    raise(HostError::KEYWORD, std::string(who) + text);
}

} // namespace

std::string ascii_upper(std::string_view s) {
    std::string u(s);
    for (char &c : u) c = ascii_upper(c);
    return u;
}

void check_call(const Signature &s, int argc, int n_kws, std::string_view first_keyword) {
    if (argc < s.arg_min || (s.arg_max != any_count && argc > s.arg_max))
        raise(HostError::NARGS, std::string(s.name) + ": expects " + expected_count(s.arg_min, s.arg_max) +
                                    ", got " + std::to_string(argc) + ".");
    if (n_kws > 0 && !s.keywords)
        raise(HostError::KEYWORD, std::string(s.name) + ": keyword " + ascii_upper(first_keyword) +
                                      " is not accepted; the routine takes no keywords.");
}

int match_keyword(std::string_view who, std::string_view given, int n, KeywordEntry (*at)(const void *, int),
                  const void *context) {
    // Programs mostly spell keywords out: the exact entry first, letter by
    // letter as written.
    if (!given.empty())
        for (int i = 0; i < n; i++) {
            KeywordEntry e = at(context, i);
            if (e.enabled && e.name == given) return i;
        }
    int found = -1, candidates = 0;
    bool disabled = false;
    if (!given.empty()) {
        for (int i = 0; i < n; i++) {
            KeywordEntry e = at(context, i);
            bool exact = false;
            if (e.name.empty() || !prefix_of(given, e.name, &exact)) continue;
            if (!e.enabled) {
                disabled = true;
                continue;
            }
            if (exact) return i;
            found = i;
            candidates++;
        }
    }
    if (candidates == 1) return found;
    std::string name = ascii_upper(given);
    std::string listed; // the candidates, or every enabled entry
    for (int i = 0; i < n; i++) {
        KeywordEntry e = at(context, i);
        bool exact = false;
        if (e.name.empty() || !e.enabled || (candidates > 1 && !prefix_of(given, e.name, &exact))) continue;
        listed += (listed.empty() ? "" : ", ") + std::string(e.name);
    }
    if (candidates > 1) keyword_error(who, "keyword " + name + " is ambiguous (" + listed + ").");
    if (disabled) keyword_error(who, "keyword " + name + " is not accepted here.");
    keyword_error(who, "unknown keyword " + name +
                           (listed.empty() ? "; none is accepted here." : "; accepted: " + listed + "."));
}

void repeated_keyword(std::string_view who, std::string_view keyword) {
    keyword_error(who, "keyword " + std::string(keyword) + " is given more than once.");
}

} // namespace vyr::rt
