// Internal to the interpreter: Ctrl-C. The SIGINT handler only sets a flag;
// the evaluator looks at it where a statement can be abandoned cleanly (at
// the end of each pass of FOR and WHILE, before each routine call) and then
// raises VYR_M_INTERRUPT, which TRY does not catch. A routine in progress,
// one inside the netCDF library included, runs to its end first.
//
//     catch_interrupts(true);   // at the prompt: an interrupt abandons the entry
//     poll_interrupt();         // in the evaluator; may throw rt::Error
#pragma once

#include <csignal>

#include "runtime.h"

namespace vyr::interp {

// Set by the handler, cleared when the interrupt is raised.
extern volatile std::sig_atomic_t interrupt_pending;

// Set for good by SIGTERM, SIGHUP or SIGQUIT, which also set
// interrupt_pending: the program or the session ends as after Ctrl-C,
// wherever it is (at a prompt too), and vyr then dies of that signal, once
// its datasets are closed. A second signal before the first is seen is
// waited for too; a third ends vyr at once.
extern volatile std::sig_atomic_t terminate_pending;

// Installs the handlers of SIGINT, SIGTERM, SIGHUP and SIGQUIT, each unless
// it is ignored (a background job keeps ignoring SIGINT), and ignores
// SIGPIPE, so that a write to a closed pipe is an error. keep_session: an
// interrupt returns to a prompt; otherwise a third Ctrl-C before the first
// is seen ends vyr at once, for a program held up in a long library call.
void catch_interrupts(bool keep_session);

[[noreturn]] void raise_interrupt();

inline void poll_interrupt() {
    if (interrupt_pending) [[unlikely]]
        raise_interrupt();
}

bool is_interrupt(const rt::Error &e);

// Ends vyr as an interrupted program should: main returns the status given
// back (130, or 143 after SIGTERM), the normal exit runs (buffered output
// written, the datasets and files that the module and the libraries close at
// exit closed), and then vyr dies of SIGINT (SIGTERM), so that a shell script
// running it stops as well.
int end_interrupted();

} // namespace vyr::interp
