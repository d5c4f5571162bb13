// INCLUDE 'file.vyr' (see include.h): a file of definitions and statements
// run in place, at most once per program or session.
//
// The file is looked for relative to the folder of the file that includes
// it, then in each folder of VYR_PATH (colon-separated). It is known by its
// real path, so a file reached by two names is still included once.
#include "include.h"

#include <sys/stat.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <vector>

#include "globals.h"

namespace vyr::interp {

namespace {

// The source line `line` (1-based), without its line feed.
std::string_view source_line(std::string_view src, int line) {
    size_t start = 0;
    for (int l = 1; l < line; l++) {
        size_t nl = src.find('\n', start);
        if (nl == std::string_view::npos) return {};
        start = nl + 1;
    }
    size_t end = src.find('\n', start);
    std::string_view s = src.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
    if (!s.empty() && s.back() == '\r') s.remove_suffix(1);
    return s;
}

std::string real_path(const std::string &path) {
    char buf[PATH_MAX];
    return ::realpath(path.c_str(), buf) ? std::string(buf) : path;
}

bool is_file(const std::string &path) {
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 && !S_ISDIR(st.st_mode);
}

// Where the file of st is: the first candidate that exists, or "" with
// the places looked at in *tried.
std::string find_file(const IncludeStmt &st, std::string *tried) {
    std::vector<std::string> candidates;
    if (!st.path.empty() && st.path[0] == '/') {
        candidates.push_back(st.path);
    } else {
        candidates.push_back(st.folder + st.path);
        if (const char *vp = std::getenv("VYR_PATH")) {
            std::string_view rest = vp;
            while (!rest.empty()) {
                size_t colon = rest.find(':');
                std::string dir(rest.substr(0, colon));
                rest = colon == std::string_view::npos ? std::string_view() : rest.substr(colon + 1);
                if (dir.empty()) continue;
                if (dir.back() != '/') dir += '/';
                candidates.push_back(dir + st.path);
            }
        }
    }
    for (const std::string &c : candidates)
        if (is_file(c)) return c;
    for (const std::string &c : candidates) *tried += (tried->empty() ? "" : ", ") + c;
    return {};
}

} // namespace

std::string syntax_text(const ParseError &e, std::string_view src, std::string_view name) {
    std::string text = std::string(name) + ":" + std::to_string(e.line) + ":" + std::to_string(e.col) +
                       ": syntax error: " + e.message;
    std::string_view line = source_line(src, e.line);
    text += "\n  ";
    text.append(line);
    text += "\n  ";
    // Tabs stay tabs, so the caret lines up however the terminal shows them.
    for (int i = 0; i < e.col - 1; i++) text += (size_t(i) < line.size() && line[size_t(i)] == '\t') ? '\t' : ' ';
    text += '^';
    return text;
}

// A built-in that yields (added after programs were written that define a
// routine of its name) gives way to the program's routine.
void check_routine_names(const Program &p) {
    auto taken = [](const Builtin *b) { return b && !b->yields; };
    for (const auto &d : p.routines) {
        const char *whose = nullptr;
        if (taken(find_builtin(d->name, true)) || taken(find_builtin(d->name, false))) whose = "a built-in routine";
        else if (rt::find_routine(d->name, true) || rt::find_routine(d->name, false)) whose = "a routine of a module";
        if (whose)
            throw ParseError{d->line, d->col,
                             d->name + " is " + whose + "; a routine of the program needs a name of its own"};
    }
}

bool mark_included(Session &s, const std::string &path) { return s.included.insert(real_path(path)).second; }

bool load_include(Session &s, const IncludeStmt &st, Included *out) {
    std::string tried;
    std::string path = find_file(st, &tried);
    if (path.empty())
        rt::raise(rt::HostError::IO, "INCLUDE: cannot find '" + st.path + "' (looked for " + tried + ").");
    if (!mark_included(s, path)) return false;
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    if (in) text << in.rdbuf();
    if (!in || in.bad())
        rt::raise(rt::HostError::IO, "INCLUDE: cannot read '" + path + "': " + std::strerror(errno) + ".");
    out->name = path;
    out->source = text.str();
    try {
        out->program = parse(out->source, *s.globals, ParseOptions{out->name, false});
        check_routine_names(out->program);
        for (const auto &d : out->program.routines)
            if (const RoutineDef *was = s.routines->find(d->name, d->is_function))
                throw ParseError{d->line, d->col,
                                 std::string(d->is_function ? "FUNCTION " : "PRO ") + d->name +
                                     " is defined already, at " + was->file + ":" + std::to_string(was->line)};
    } catch (const ParseError &e) {
        rt::raise(rt::HostError::SYNTAX, syntax_text(e, out->source, out->name));
    }
    for (auto &d : out->program.routines) s.routines->define(std::move(d));
    out->program.routines.clear();
    return true;
}

} // namespace vyr::interp
