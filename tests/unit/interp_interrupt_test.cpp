// Ctrl-C inside the evaluator, without a signal: the flag that the SIGINT
// handler sets is set by hand, and each program must stop at its first
// pass end or call, with VYR_M_INTERRUPT, which TRY does not catch. The real
// signal, at the prompt and in a program, is tested in tests/cli_test.sh.
#include <gtest/gtest.h>

#include <string>

#include "interp.h"
#include "interrupt.h"
#include "runtime.h"

namespace vyr::interp {
namespace {

struct Output {
    std::string out, err;
};

// Runs f with standard output and error captured.
template <class F> Output captured(F f) {
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    f();
    Output o;
    o.err = testing::internal::GetCapturedStderr();
    o.out = testing::internal::GetCapturedStdout();
    rt::set_message_sink(nullptr);
    return o;
}

TEST(Interrupt, NameAndCode) {
    EXPECT_EQ(rt::host_error_name(rt::HostError::INTERRUPT), "VYR_M_INTERRUPT");
    EXPECT_EQ(rt::host_error_code(rt::HostError::INTERRUPT), -1017);
}

TEST(Interrupt, StopsAProgramWhereItLooks) {
    const struct {
        const char *source;
        int status;
    } cases[] = {
        {"WHILE 1 DO x = 1\nPRINT, 'after'", 130},
        {"FOR i = 1, 3 DO x = i\nPRINT, 'after'", 130},
        {"FOR f = 0.5, 3.0 DO x = f\nPRINT, 'after'", 130},
        {"x = 1\nPRINT, 'never'", 130},                                // before the call
        {"x = 1 + LEN('abc')", 130},                                   // a function call too
        {"TRY\n  WHILE 1 DO x = 1\nCATCH e\n  PRINT, 'caught'\nEND", 130}, // TRY lets it pass
        {"TRY\n  x = 1\nCATCH\nEND\nFOR i = 1, 1 DO x = i", 0},        // no call, no second pass
    };
    for (const auto &c : cases) {
        int status = -1;
        bool interrupted = false;
        Output o = captured([&] {
            Interpreter in;
            interrupt_pending = 1;
            status = in.run_program(c.source, "test");
            interrupted = in.interrupted();
        });
        EXPECT_EQ(status, c.status) << c.source;
        EXPECT_EQ(interrupted, c.status == 130) << c.source;
        EXPECT_EQ(o.out, "") << c.source;
        EXPECT_EQ(o.err, c.status == 130 ? "% Interrupted.\n" : "") << c.source;
        EXPECT_EQ(interrupt_pending, c.status == 130 ? 0 : 1) << c.source; // raising clears it
        interrupt_pending = 0;
    }
}

TEST(Interrupt, AnEntryEndsAndTheVariablesStay) {
    Interpreter in;
    int status = 0;
    Output o = captured([&] {
        EXPECT_EQ(in.run_entry("x = 41\n", false, &status), Interpreter::Outcome::Done);
        interrupt_pending = 1;
        // The pass under way ends first: x grows once.
        EXPECT_EQ(in.run_entry("WHILE 1 DO x = x + 1\n", false, &status), Interpreter::Outcome::Interrupted);
        EXPECT_TRUE(in.interrupted());
        EXPECT_EQ(in.run_entry("PRINT, x\n", false, &status), Interpreter::Outcome::Done);
        EXPECT_FALSE(in.interrupted());
    });
    EXPECT_EQ(o.out, "42\n");
    EXPECT_EQ(o.err, "% Interrupted.\n");
}

} // namespace
} // namespace vyr::interp
