// Running programs and prompt entries (see interp.h): parse, report a syntax
// error with its place, run, report an uncaught error.
//
// A syntax error reads, on standard error, every line prefixed "% ":
//     % prog.vyr:3:10: syntax error: expected THEN after the IF condition, found 'PRINT'
//     %   IF x > 1 PRINT, x
//     %            ^
#include "interp.h"

#include <unistd.h>

#include <cstdio>
#include <new>

#include "eval.h"
#include "include.h"
#include "interrupt.h"
#include "parser.h"
#include "runtime.h"

namespace vyr::interp {

struct Interpreter::State {
    Globals globals;
    Routines routines;
    Session session;
    bool interrupted = false;
};

namespace {

constexpr std::string_view prompt_name = "<prompt>";

// On a terminal the ^C that the terminal echoed ends the line first.
void report_interrupt(const rt::Error &e) {
    std::fflush(stdout);
    if (isatty(2)) std::fputc('\n', stderr);
    report_error(e.text);
}

void message_sink(std::string_view text) {
    std::fflush(stdout);
    std::fprintf(stderr, "%% %.*s\n", int(text.size()), text.data());
}

} // namespace

void report_error(std::string_view text) {
    std::fflush(stdout);
    size_t start = 0;
    for (;;) {
        size_t nl = text.find('\n', start);
        std::string_view line = text.substr(start, nl == std::string_view::npos ? std::string_view::npos : nl - start);
        std::fprintf(stderr, "%% %.*s\n", int(line.size()), line.data());
        if (nl == std::string_view::npos) break;
        start = nl + 1;
    }
    std::fflush(stderr);
}

Interpreter::Interpreter() : state_(std::make_unique<State>()) {
    state_->session.globals = &state_->globals;
    state_->session.routines = &state_->routines;
    rt::set_message_sink(message_sink);
}

Interpreter::~Interpreter() = default;

void Interpreter::set_args(std::vector<std::string> args) { state_->session.args = std::move(args); }

bool Interpreter::interrupted() const { return state_->interrupted; }

int Interpreter::run_program(std::string_view source, std::string_view name) {
    int status = 0;
    run(source, name, true, &status);
    return status;
}

Interpreter::Outcome Interpreter::run_entry(std::string_view source, bool final, int *status) {
    return run(source, prompt_name, final, status);
}

// Both ways in: parse, run, and turn whatever ended it into an entry and an
// exit status (0, 1 after a reported error, 130 after an interrupt, N for
// EXIT, N).
Interpreter::Outcome Interpreter::run(std::string_view source, std::string_view name, bool final,
                                    int *status) {
    state_->interrupted = false;
    *status = 0;
    try {
        bool prompt = name == prompt_name;
        Program p;
        try {
            p = parse(source, state_->globals, ParseOptions{name, prompt});
            check_routine_names(p);
        } catch (const ParseError &e) {
            if (e.at_eof && !final) return Outcome::NeedMore;
            rt::raise(rt::HostError::SYNTAX, syntax_text(e, source, name));
        }
        if (!prompt) mark_included(state_->session, std::string(name));
        for (auto &d : p.routines) state_->routines.define(std::move(d));
        Evaluator(state_->session, prompt ? std::string_view() : name).run(p.body);
    } catch (const rt::Error &e) {
        if (is_interrupt(e)) {
            state_->interrupted = true;
            report_interrupt(e);
            *status = 130;
            return Outcome::Interrupted;
        }
        report_error(e.text);
        *status = 1;
    } catch (const ExitRequest &x) {
        *status = x.status;
        std::fflush(stdout);
        return Outcome::Exit;
    } catch (const std::bad_alloc &) {
        report_error("Out of memory.");
        *status = 1;
    }
    std::fflush(stdout);
    return Outcome::Done;
}

} // namespace vyr::interp
