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
#include <cctype>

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

private:
    Frame f_;
};

[[noreturn]] void count_error(const Routine &r, int argc) {
    std::string expected = std::to_string(r.arg_min);
    if (r.arg_max != r.arg_min) expected += " to " + std::to_string(r.arg_max);
    expected += r.arg_max == 1 ? " argument" : " arguments";
    raise(HostError::NARGS, r.name + ": expects " + expected + ", got " + std::to_string(argc) + ".");
}

[[noreturn]] void no_keywords_error(const Routine &r, const KeywordArg &k) {
    std::string name(k.name);
    for (char &c : name) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    raise(HostError::KEYWORD, r.name + ": keyword " + name + " is not accepted; the routine takes no keywords.");
}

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

} // namespace

void call_routine(const Routine &r, int argc, VYR_VPTR *argv, const KeywordArg *kws, int n_kws,
                  VYR_VARIABLE *result) {
    if (argc < r.arg_min || argc > r.arg_max) count_error(r, argc);
    if (n_kws > 0 && !r.keywords) no_keywords_error(r, kws[0]);
    FrameScope frame(r, argc, argv, kws, n_kws);
    if (r.is_function) {
        VYR_VPTR out = r.fn.fun(argc, argv, frame.keywords());
        take_result(out, result);
    } else {
        r.fn.pro(argc, argv, frame.keywords());
    }
}

} // namespace vyr::rt
