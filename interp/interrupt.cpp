// Ctrl-C and SIGTERM (see interrupt.h): the handlers, the error they turn
// into, and the end of an interrupted program.
#include "interrupt.h"

#include <cstdio>
#include <cstdlib>

namespace vyr::interp {

volatile std::sig_atomic_t interrupt_pending = 0;
volatile std::sig_atomic_t terminate_pending = 0;

namespace {

volatile std::sig_atomic_t second_ends = 0;
int die_of = 0; // the signal to die of after the normal exit; 0 for none

void fall_to_default(int sig) {
    struct sigaction dfl {};
    dfl.sa_handler = SIG_DFL;
    sigemptyset(&dfl.sa_mask);
    sigaction(sig, &dfl, nullptr);
}

void on_sigint(int) {
    if (interrupt_pending && second_ends) {
        // Still not seen: the program is stuck in a call. Default action,
        // delivered as soon as the handler returns.
        fall_to_default(SIGINT);
        raise(SIGINT);
        return;
    }
    interrupt_pending = 1;
}

void on_sigterm(int) {
    if (terminate_pending) {
        fall_to_default(SIGTERM); // asked twice: no more waiting
        raise(SIGTERM);
        return;
    }
    terminate_pending = 1;
    interrupt_pending = 1;
}

// Registered before any module is loaded, so it runs after the exit
// handlers that the module and the libraries register (the module closes
// the datasets left open, HDF5 its files).
void die_of_signal() {
    if (!die_of) return;
    std::fflush(nullptr);
    fall_to_default(die_of);
    sigset_t only;
    sigemptyset(&only);
    sigaddset(&only, die_of);
    sigprocmask(SIG_UNBLOCK, &only, nullptr);
    raise(die_of);
}

} // namespace

void catch_interrupts(bool keep_session) {
    second_ends = !keep_session;
    struct sigaction old {};
    if (sigaction(SIGINT, nullptr, &old) == 0 && old.sa_handler != SIG_IGN) {
        struct sigaction sa {};
        sa.sa_handler = on_sigint;
        sigemptyset(&sa.sa_mask);
        sa.sa_flags = SA_RESTART; // a system call in progress (a library's read) goes on undisturbed
        sigaction(SIGINT, &sa, nullptr);
    }
    if (sigaction(SIGTERM, nullptr, &old) == 0 && old.sa_handler != SIG_IGN) {
        // No SA_RESTART: a read of the prompt's input gives up, so that a
        // session waiting for a line ends too. A file read of the library
        // is never broken off by a signal.
        struct sigaction sa {};
        sa.sa_handler = on_sigterm;
        sigemptyset(&sa.sa_mask);
        sigaction(SIGTERM, &sa, nullptr);
    }
    std::atexit(die_of_signal);
}

void raise_interrupt() {
    interrupt_pending = 0;
    rt::raise(rt::HostError::INTERRUPT, terminate_pending ? "Terminated." : "Interrupted.");
}

bool is_interrupt(const rt::Error &e) {
    return e.code == rt::host_error_code(rt::HostError::INTERRUPT) &&
           e.name == rt::host_error_name(rt::HostError::INTERRUPT);
}

int end_interrupted() {
    die_of = terminate_pending ? SIGTERM : SIGINT;
    return 128 + die_of;
}

} // namespace vyr::interp
