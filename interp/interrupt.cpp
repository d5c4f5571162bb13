// Ctrl-C and SIGTERM (see interrupt.h): the handlers, the error they turn
// into, and the end of an interrupted program.
#include "interrupt.h"

#include <sys/resource.h>

#include <cstdio>
#include <cstdlib>

namespace vyr::interp {

volatile std::sig_atomic_t interrupt_pending = 0;
volatile std::sig_atomic_t terminate_pending = 0;

namespace {

volatile std::sig_atomic_t second_ends = 0;
volatile std::sig_atomic_t ending_signal = SIGTERM; // the first of SIGTERM, SIGHUP, SIGQUIT
volatile std::sig_atomic_t unheeded = 0; // signals that came while one was pending
int die_of = 0; // the signal to die of after the normal exit; 0 for none

void fall_to_default(int sig) {
    struct sigaction dfl {};
    dfl.sa_handler = SIG_DFL;
    sigemptyset(&dfl.sa_mask);
    sigaction(sig, &dfl, nullptr);
}

// A signal that comes while an earlier one is still to be seen (the program
// is held up in a long call, or vyr is closing its datasets at exit) is
// waited for once: the exit close still runs. The one after ends vyr at once,
// by the default action, delivered as soon as the handler returns.
bool third_signal(int sig) {
    unheeded = unheeded + 1;
    if (unheeded < 2) return false;
    fall_to_default(sig);
    raise(sig);
    return true;
}

void on_sigint(int) {
    if (interrupt_pending && second_ends) {
        third_signal(SIGINT);
        return;
    }
    interrupt_pending = 1;
}

// SIGTERM, and SIGHUP (a closed terminal or ssh connection) and SIGQUIT,
// which would end vyr without its exit close.
void on_terminate(int sig) {
    if (terminate_pending) {
        third_signal(sig);
        return;
    }
    ending_signal = sig;
    terminate_pending = 1;
    interrupt_pending = 1;
}

// Registered before any module is loaded, so it runs after the exit
// handlers that the module and the libraries register (the module closes
// the datasets left open, HDF5 its files).
void die_of_signal() {
    if (!die_of) return;
    std::fflush(nullptr);
    if (die_of == SIGQUIT) {
        struct rlimit none {}; // the exit close has run: no core to dump
        setrlimit(RLIMIT_CORE, &none);
    }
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
    for (int sig : {SIGTERM, SIGHUP, SIGQUIT}) {
        if (sigaction(sig, nullptr, &old) != 0 || old.sa_handler == SIG_IGN) continue;
        // No SA_RESTART: a read of the prompt's input gives up, so that a
        // session waiting for a line ends too. A file read of the library
        // is never broken off by a signal.
        struct sigaction sa {};
        sa.sa_handler = on_terminate;
        sigemptyset(&sa.sa_mask);
        sigaction(sig, &sa, nullptr);
    }
    // A write to a pipe whose reader is gone (vyr prog.vyr | head) fails
    // with EPIPE, an error of the program, instead of ending vyr without its
    // exit close.
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    sigaction(SIGPIPE, &ignore, nullptr);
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
    die_of = terminate_pending ? static_cast<int>(ending_signal) : SIGINT;
    return 128 + die_of;
}

} // namespace vyr::interp
