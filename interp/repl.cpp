// The interactive prompt: `vyr> `, line editing and history (libedit) on a
// terminal, plain lines from a pipe. An entry that ends inside a block or a
// bracket goes on at a `...> ` prompt; an error is reported and the prompt
// goes on; EXIT or the end of input ends the session.
#include <editline/readline.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <string>

#include "interp.h"

namespace vyr::interp {

namespace {

class LineSource {
public:
    LineSource() : tty_(isatty(0)) {
        if (!tty_) return;
        if (const char *home = std::getenv("HOME"); home && *home) history_ = std::string(home) + "/.vyr_history";
        stifle_history(1000);
        if (!history_.empty()) read_history(history_.c_str());
    }
    ~LineSource() {
        if (tty_ && !history_.empty()) write_history(history_.c_str());
    }

    bool tty() const { return tty_; }

    bool next(const char *prompt, std::string &line) {
        if (!tty_) return static_cast<bool>(std::getline(std::cin, line));
        std::fflush(stdout);
        char *l = readline(prompt);
        if (!l) return false;
        line = l;
        std::free(l);
        if (line.find_first_not_of(" \t") != std::string::npos) add_history(line.c_str());
        return true;
    }

private:
    bool tty_;
    std::string history_;
};

} // namespace

int run_prompt(Interpreter &in) {
    LineSource src;
    std::string entry, line;
    int status = 0;
    while (src.next(entry.empty() ? "vyr> " : "...> ", line)) {
        entry += line;
        entry += '\n';
        Interpreter::Entry r = in.run_entry(entry, false, &status);
        if (r == Interpreter::Entry::NeedMore) continue;
        entry.clear();
        if (r == Interpreter::Entry::Exit) return status;
    }
    // The input ended inside an entry: report what it lacks.
    if (!entry.empty() && in.run_entry(entry, true, &status) == Interpreter::Entry::Exit) return status;
    if (src.tty()) std::fputc('\n', stdout);
    return 0;
}

} // namespace vyr::interp
