// Calling a routine: the one place where a routine runs. The call checks
// its argument count and keywords, opens a frame that owns every temporary
// and structure definition the routine makes, runs the routine, takes over a
// function's result, and frees what is left when the frame closes, whether
// the routine returned or an error abandoned it.
//
//     VYR_VARIABLE out{};
//     call_routine(*find_routine("NCDF_OPEN", true), 1, args, kws, 1, &out);
//
// No heap allocation happens here: the frame lives on the stack and the
// temporaries come from the pool's free list.
//
// Built with VYR_ABANDON_LONGJMP, an error inside the routine comes back
// here by siglongjmp (host_op in internal.h) and is thrown on from here, so
// that the interpreter sees it as always.
#include <csetjmp>
#include <optional>

#include "call_rule.h"
#include "internal.h"

namespace vyr::rt {

using namespace detail;

namespace {

// Opens on construction, frees and closes on destruction, on every path.
class FrameScope {
public:
    FrameScope(const Routine &r, int argc, VYR_VPTR *argv, const KeywordArg *kws, int n_kws) {
        f_.parent = current_frame;
        f_.routine = &r;
        f_.argc = argc;
        f_.argv = argv;
        f_.kwargs = vyr_kw_args{kws, n_kws};
        current_frame = &f_;
    }
    ~FrameScope() {
        free_frame(f_);
        current_frame = f_.parent;
    }
    FrameScope(const FrameScope &) = delete;
    FrameScope &operator=(const FrameScope &) = delete;

    VYR_KW_ARGS *keywords() { return &f_.kwargs; }
    void set_jump(sigjmp_buf *jump) { f_.jump = jump; }

private:
    Frame f_;
};

// A function's result into the caller's value: a temporary of the call is
// moved, anything else (an argument handed back) copied.
void take_result(VYR_VPTR out, VYR_VARIABLE *result) {
    if (!result) return;
    if (!out) {
        clear_value(*result);
        return;
    }
    if (TempNode *n = pool_node(out)) {
        adopt(*result, *out);
        free_temp(n);
    } else {
        copy_value(*result, *out);
    }
}

// The error an abandoned call left for call_routine (host_op).
std::optional<Error> &parked() {
    static std::optional<Error> e;
    return e;
}

[[noreturn]] void throw_parked() {
    Error e = std::move(*parked());
    parked().reset();
    throw e;
}

} // namespace

void call_routine(const Routine &r, int argc, VYR_VPTR *argv, const KeywordArg *kws, int n_kws,
                  VYR_VARIABLE *result) {
    check_call({r.name, r.arg_min, r.arg_max, r.keywords}, argc, n_kws, n_kws > 0 ? kws[0].name : "");
    FrameScope frame(r, argc, argv, kws, n_kws);
    if constexpr (abandon_by_longjmp) {
        // The jump is set before sigsetjmp, so that nothing of this
        // function changes between the two.
        sigjmp_buf jump;
        frame.set_jump(&jump);
        if (sigsetjmp(jump, 0) != 0) throw_parked(); // the frame closes as it leaves
    }
    if (r.is_function) {
        VYR_VPTR out = r.fn.fun(argc, argv, frame.keywords());
        take_result(out, result);
    } else {
        r.fn.pro(argc, argv, frame.keywords());
    }
}

} // namespace vyr::rt

namespace vyr::rt::detail {

bool in_host_op = false;

void park_error(Error err) { parked() = std::move(err); }

void leap_to_call() { siglongjmp(*current_frame->jump, 1); }

} // namespace vyr::rt::detail
