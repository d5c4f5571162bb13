// Ctrl-C (see interrupt.h): the SIGINT handler, the error it turns into, and
// the end of an interrupted program.
#include "interrupt.h"

#include <cstdio>
#include <cstdlib>

namespace vyr::interp {

volatile std::sig_atomic_t interrupt_pending = 0;

namespace {

volatile std::sig_atomic_t second_ends = 0;
bool die_at_exit = false;

void on_sigint(int) {
    if (interrupt_pending && second_ends) {
        // Still not seen: the program is stuck in a call. Default action,
        // delivered as soon as the handler returns.
        struct sigaction dfl {};
        dfl.sa_handler = SIG_DFL;
        sigemptyset(&dfl.sa_mask);
        sigaction(SIGINT, &dfl, nullptr);
        raise(SIGINT);
        return;
    }
    interrupt_pending = 1;
}

// Registered before any module is loaded, so it runs after the exit
// handlers that the libraries register (HDF5 closes its files in one).
void die_of_sigint() {
    if (!die_at_exit) return;
    std::fflush(nullptr);
    struct sigaction dfl {};
    dfl.sa_handler = SIG_DFL;
    sigemptyset(&dfl.sa_mask);
    sigaction(SIGINT, &dfl, nullptr);
    sigset_t only;
    sigemptyset(&only);
    sigaddset(&only, SIGINT);
    sigprocmask(SIG_UNBLOCK, &only, nullptr);
    raise(SIGINT);
}

} // namespace

void catch_interrupts(bool keep_session) {
    struct sigaction old {};
    if (sigaction(SIGINT, nullptr, &old) == 0 && old.sa_handler == SIG_IGN) return;
    second_ends = !keep_session;
    struct sigaction sa {};
    sa.sa_handler = on_sigint;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = SA_RESTART; // a system call in progress (a library's read) goes on undisturbed
    sigaction(SIGINT, &sa, nullptr);
    std::atexit(die_of_sigint);
}

void raise_interrupt() {
    interrupt_pending = 0;
    rt::raise(rt::HostError::INTERRUPT, "Interrupted.");
}

bool is_interrupt(const rt::Error &e) {
    return e.code == rt::host_error_code(rt::HostError::INTERRUPT) &&
           e.name == rt::host_error_name(rt::HostError::INTERRUPT);
}

int end_interrupted() {
    die_at_exit = true;
    return 130;
}

} // namespace vyr::interp
