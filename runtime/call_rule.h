// Part of the runtime's interface: the one rule for calling a routine,
// whoever wrote it: a module's routines (call.cpp, keywords.cpp), the
// built-ins and the program's own routines (the interpreter). The count of
// the positional arguments and the match of each keyword (exact, unique
// prefix, ambiguous, unknown, repeated) are checked here, with one set of
// messages.
//
//     rt::check_call({"NCDF_OPEN", 1, 1, true}, argc, n_kws, first_keyword);
//     int i = rt::match_keyword("RAMP: ", given, n, [&](int i) { return rt::KeywordEntry{names[i], true}; });
#pragma once

#include <string>
#include <string_view>

namespace vyr::rt {

// The letters a to z in upper case and every other byte as it is: names are
// ASCII, and no locale may change a byte of them.
constexpr char ascii_upper(char c) { return c >= 'a' && c <= 'z' ? char(c - 'a' + 'A') : c; }
std::string ascii_upper(std::string_view s);

constexpr int any_count = -1; // no upper bound on the positional arguments

// What a routine takes: its name as calls spell it (upper case), the fewest
// and most positional arguments, and whether it takes keywords.
struct Signature {
    std::string_view name;
    int arg_min;
    int arg_max; // or any_count
    bool keywords;
};

// Ends the call with VYR_M_NARGS unless argc positional arguments fit s,
// and with VYR_M_KEYWORD when s takes no keywords and n_kws (the first of
// them named first_keyword) are given.
void check_call(const Signature &s, int argc, int n_kws, std::string_view first_keyword);

// One keyword of a routine as the matcher sees it: its name (upper case;
// empty for a table's leading entry, which names nothing) and whether this
// call may give it (a module's enable mask).
struct KeywordEntry {
    std::string_view name;
    bool enabled;
};

// The index, among the n entries that at(i) gives, of the one that given
// names: the one it spells out exactly (case aside), else the one enabled
// entry it is a prefix of. Otherwise ends the call with VYR_M_KEYWORD: the
// keyword is ambiguous (the candidates are named), names only entries this
// call may not give, or is unknown (the accepted ones are named). who starts
// each message ("NCDF_VARGET: ").
int match_keyword(std::string_view who, std::string_view given, int n, KeywordEntry (*at)(const void *, int),
                  const void *context);

template <class At> int match_keyword(std::string_view who, std::string_view given, int n, const At &at) {
    return match_keyword(
        who, given, n, [](const void *c, int i) { return (*static_cast<const At *>(c))(i); }, &at);
}

// Ends the call with VYR_M_KEYWORD: keyword (as the routine names it) is
// given more than once.
[[noreturn]] void repeated_keyword(std::string_view who, std::string_view keyword);

} // namespace vyr::rt
