// The interactive prompt: `vyr> `, line editing and history (libedit) on a
// terminal, plain lines from a pipe. An entry that ends inside a block or a
// bracket goes on at a `...> ` prompt; an error is reported and the prompt
// goes on; EXIT or the end of input ends the session. The history holds
// whole entries: a block typed over several lines comes back as one, and
// runs again as one.
//
// Ctrl-C on a terminal: while an entry runs it abandons the entry (the
// evaluator raises VYR_M_INTERRUPT, the variables stay); while a line is
// typed, or the prompt drawn, it drops the line, or the unfinished entry,
// for a fresh prompt; one pressed as the line ends abandons its entry.
// From a pipe an interrupt ends the session as it ends a program.
#include <editline/readline.h>
#include <poll.h>
#include <pthread.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cwchar>
#include <iostream>
#include <string>

#include "interp.h"
#include "interrupt.h"

namespace vyr::interp {

namespace {

// The keys for libedit. Its own SIGINT handler puts the terminal back and
// passes the signal on to ours, but gives the line up only when the signal
// breaks off its wait for a key: one that came while it drew the prompt,
// set the terminal up or showed a key left it waiting with our handler in
// place, deaf to every later Ctrl-C, and the flag then stopped the entry
// typed next. So a key is waited for here, the flag looked at with SIGINT
// and SIGTERM held back; they come in only inside ppoll, which they always
// break off. EOF gives the line up as at the end of input.
//
// libedit's own wait also set its handlers again after a window resize;
// they stay ours after the first one (on_resize, installed while a line is
// read), and each resize is passed on here.
volatile std::sig_atomic_t resized = 0;

void on_resize(int) { resized = 1; }

int read_key(FILE *in) {
    int fd = fileno(in);
    sigset_t held, before;
    sigemptyset(&held);
    sigaddset(&held, SIGINT);
    sigaddset(&held, SIGTERM);
    sigaddset(&held, SIGWINCH);
    pthread_sigmask(SIG_BLOCK, &held, &before);
    char bytes[MB_LEN_MAX];
    size_t have = 0;
    int key = EOF;
    while (!interrupt_pending) {
        if (resized) {
            resized = 0;
            rl_resize_terminal();
        }
        pollfd p{fd, POLLIN, 0};
        if (ppoll(&p, 1, nullptr, &before) < 0) {
            if (errno == EINTR) continue;
            break;
        }
        ssize_t n = read(fd, &bytes[have], 1);
        if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
        if (n <= 0) break;
        have++;
        // One character of the locale, taken as libedit takes it: a
        // sequence that is not one is dropped.
        wchar_t wc;
        std::mbstate_t state{};
        size_t got = std::mbrtowc(&wc, bytes, have, &state);
        if (got == size_t(-2) && have < sizeof bytes) continue;
        if (got == size_t(-1) || got == size_t(-2)) {
            have = 0;
            continue;
        }
        key = int(wc);
        break;
    }
    pthread_sigmask(SIG_SETMASK, &before, nullptr);
    return key;
}

class LineSource {
public:
    LineSource() : tty_(isatty(0)) {
        if (!tty_) return;
        rl_getc_function = read_key; // before libedit starts up (the history calls start it)
        if (const char *home = std::getenv("HOME"); home && *home) history_ = std::string(home) + "/.vyr_history";
        stifle_history(1000);
        if (!history_.empty()) read_history(history_.c_str());
    }
    ~LineSource() {
        if (tty_ && !history_.empty()) write_history(history_.c_str());
    }

    bool tty() const { return tty_; }

    enum class Read { Line, Interrupted, End };

    Read next(const char *prompt, std::string &line) {
        // A SIGTERM breaks off the read (interrupt.h): that is an end too.
        if (!tty_) return std::getline(std::cin, line) && !terminate_pending ? Read::Line : Read::End;
        std::fflush(stdout);
        struct sigaction resize {}, previous {};
        resize.sa_handler = on_resize;
        sigemptyset(&resize.sa_mask);
        sigaction(SIGWINCH, &resize, &previous);
        char *l = readline(prompt);
        sigaction(SIGWINCH, &previous, nullptr);
        if (!l) {
            // Given up for Ctrl-C or SIGTERM (read_key), or the end of input.
            if (!interrupt_pending || terminate_pending) return Read::End;
            interrupt_pending = 0;
            std::fputc('\n', stdout);
            return Read::Interrupted;
        }
        line = l;
        std::free(l);
        return Read::Line;
    }

    // An entry that is complete, lines joined by line feeds; not again
    // when it is the one just before (recalled and run once more).
    void remember(std::string entry) {
        if (!tty_) return;
        while (!entry.empty() && entry.back() == '\n') entry.pop_back();
        if (entry.find_first_not_of(" \t\n") == std::string::npos || entry == last_) return;
        add_history(entry.c_str());
        last_ = std::move(entry);
    }

private:
    bool tty_;
    std::string history_;
    std::string last_;
};

} // namespace

int run_prompt(Interpreter &in) {
    using Read = LineSource::Read;
    LineSource src;
    std::string entry, line;
    int status = 0;
    bool failed = false; // an entry raised an error that nothing caught
    if (src.tty()) interrupt_pending = 0; // one pressed while vyr started up
    for (Read got; (got = src.next(entry.empty() ? "vyr> " : "...> ", line)) != Read::End;) {
        if (got == Read::Interrupted) {
            entry.clear();
            continue;
        }
        entry += line;
        entry += '\n';
        Interpreter::Outcome r = in.run_entry(entry, false, &status);
        if (r == Interpreter::Outcome::NeedMore) continue;
        failed = failed || (r == Interpreter::Outcome::Done && status != 0);
        src.remember(std::move(entry));
        entry.clear();
        if (r == Interpreter::Outcome::Exit) return status;
        if (r == Interpreter::Outcome::Interrupted && (!src.tty() || terminate_pending))
            return end_interrupted();
        // A Ctrl-C that came while nothing looked (a long built-in ran to its
        // end) goes with its entry rather than stopping the next one.
        if (src.tty()) interrupt_pending = 0;
    }
    // A Ctrl-C that came while a pipe was silent, or a SIGTERM anywhere.
    if ((!src.tty() && interrupt_pending) || terminate_pending) return end_interrupted();
    // The input ended inside an entry: report what it lacks.
    if (!entry.empty()) {
        Interpreter::Outcome r = in.run_entry(entry, true, &status);
        if (r == Interpreter::Outcome::Exit) return status;
        failed = failed || status != 0;
    }
    if (src.tty()) std::fputc('\n', stdout);
    // From a pipe the session is a program read line by line: a script
    // that feeds it learns from the status that something failed.
    return !src.tty() && failed ? 1 : 0;
}

} // namespace vyr::interp
