// Internal to the runtime: what its files share, the layout of the host's
// private records and the current call frame.
//
// Every temporary lives in a pooled node linked into the frame of the call
// that made it; the frame frees what is left of them when it unwinds. Outside
// any routine call the root frame owns them.
#pragma once

#include <csetjmp>
#include <cstdarg>
#include <cstddef>
#include <cstdint>
#include <new>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "runtime.h"

// ---- Opaque records of host/vyr_host.h -------------------------------------

// The keywords of one call, as call_routine hands them to a routine.
struct vyr_kw_args {
    const vyr::rt::KeywordArg *kws;
    int n;
};

// A structure definition. Fields are laid out in order, each aligned to its
// element's size (strings to 8), the whole padded to the largest alignment.
struct vyr_structdef {
    struct Field {
        std::string name; // upper case
        int type;
        int n_dim; // 0 for a scalar field
        VYR_MEMINT dims[VYR_MAX_ARRAY_DIM];
        VYR_MEMINT n_elts; // 1 for a scalar field
        VYR_MEMINT offset;
    };
    int refs = 0;
    std::string name; // empty: anonymous
    std::vector<Field> fields;
    VYR_MEMINT size = 0; // bytes per element
    bool has_strings = false;
    vyr_structdef *next_held = nullptr; // in a frame's list of held definitions
    bool held = false;                  // in some frame's list
};

struct vyr_msg_block {
    std::string name;
    std::vector<std::string> names;
    std::vector<std::string> formats;
};

namespace vyr::rt::detail {

// Misuse of the API by our own C++: reported and the process ends, in every
// build, since going on would corrupt memory.
[[noreturn]] void api_misuse(const char *what, const char *file, int line);
#define VYR_ASSERT(c) ((c) ? (void)0 : ::vyr::rt::detail::api_misuse(#c, __FILE__, __LINE__))

// ---- Frames and temporaries (values.cpp, call.cpp) --------------------------

struct Links {
    Links *prev;
    Links *next;
};

struct TempNode {
    VYR_VARIABLE v; // first, so that a VYR_VPTR of a temporary is its node
    Links link;
    bool live;
};

struct Frame {
    Frame *parent = nullptr;
    const Routine *routine = nullptr; // null for the root frame
    int argc = 0;
    VYR_VPTR *argv = nullptr;
    vyr_kw_args kwargs{nullptr, 0};
    Links temps{&temps, &temps};          // circular, this is the head
    vyr_structdef *held = nullptr;        // definitions kept alive until the frame ends
    sigjmp_buf *jump = nullptr;           // where an error abandons the call (host_op)
};

extern Frame *current_frame; // never null: the root frame when no call runs

VYR_VPTR new_temp();                 // a live UNDEF temporary of the current frame
TempNode *pool_node(const VYR_VARIABLE *v); // the live pool node of v, or null
void free_temp(TempNode *n);         // clears the value, returns the node to the pool
void free_frame(Frame &f);           // frees the frame's temporaries and held definitions

// ---- Memory (memory.cpp) -----------------------------------------------------

// Checks the shape (1 to 8 dimensions, each at least 1) and returns the
// element count; raises BADARRDNUM, BADDIM or NOMEM.
VYR_MEMINT checked_count(int n_dim, const VYR_MEMINT *dims, VYR_MEMINT elt_len);
// Array storage of n_elts elements of elt_len bytes with dims set; zero-filled
// when zero is set, else untouched. Raises NOMEM.
VYR_ARRAY *alloc_array(VYR_MEMINT elt_len, int n_dim, const VYR_MEMINT *dims, VYR_MEMINT n_elts,
                       bool zero);
void free_array(VYR_ARRAY *a);
void count_temp(int delta);
void count_struct_def(int delta);
void count_string(int delta);
// Whether this allocation is the one fail_nth_allocation asked to fail.
bool injected_failure();

// ---- Strings and values (values.cpp) -----------------------------------------

void store_text(VYR_STRING &s, std::string_view text); // frees the old text
void free_text(VYR_STRING &s);
void free_strings(VYR_STRING *s, VYR_MEMINT n);
// Fills dst, whose slots own nothing, with copies of src's texts.
void copy_strings(VYR_STRING *dst, const VYR_STRING *src, VYR_MEMINT n);
bool is_numeric(int type);
int element_size(int type); // alignment-defining size; VYR_STRING 16

// Makes v a temporary-free array value of type (not STRUCT) and shape; strings
// are always zeroed.
char *make_array_value(VYR_VARIABLE &v, int type, int n_dim, const VYR_MEMINT *dims, int init);
// Replaces dst's contents by src's, which must be a fresh value owned by the
// caller; keeps dst's name and CONST/TEMP flags.
void adopt(VYR_VARIABLE &dst, VYR_VARIABLE &src);

// A value under construction, freed if building it is abandoned.
struct Fresh {
    VYR_VARIABLE v{};
    Fresh() = default;
    Fresh(const Fresh &) = delete;
    ~Fresh() { clear_value(v); }
};

// ---- Structures (structs.cpp) ------------------------------------------------

void retain(vyr_structdef *d);
void release(vyr_structdef *d);
void free_struct_data(vyr_structdef *d, char *data, VYR_MEMINT n_elts); // strings only
// Copies n_elts elements from src into dst (fresh storage), strings deeply.
void copy_struct_data(vyr_structdef *d, char *dst, const char *src, VYR_MEMINT n_elts);
void release_named_structs();

// ---- Messages (messages.cpp, message_format.cpp) -------------------------------

// A message block's format filled with its arguments: %d, %s, %N and %%
// (the rest is copied as text; see message_format.cpp).
std::string render_message(const char *format, va_list ap);

// "NCDF_CLOSE: " for the routine in progress, else "".
std::string routine_prefix();
// How messages name v: "argument 2 (X)", "keyword COUNT (C)", else its
// VYR_VarName.
std::string describe(const VYR_VARIABLE *v);
// Raises e with the text "<ROUTINE>: <describe(v)> <predicate>".
[[noreturn]] void value_error(HostError e, const VYR_VARIABLE *v, std::string_view predicate);
// Reports a host message with action: raises for errors, emits for VYR_MSG_INFO.
void host_message(HostError e, std::string text, int action);

// ---- Registry (registry.cpp) -------------------------------------------------

const LoadHooks &load_hooks();
void reset_messages(); // forgets every message block

// ---- Abandoning a routine call (call.cpp) -----------------------------------
//
// Every host operation that a module calls runs its body through host_op:
//
//     VYR_VPTR VYR_Gettmp(void) { return host_op([&]() -> VYR_VPTR { return new_temp(); }); }
//
// Normally an error is a C++ exception that unwinds through the module's
// frames to call_routine. Built with VYR_ABANDON_LONGJMP, the runtime
// abandons a call as a host that knows no C++ does: the error is caught at
// the boundary, once the operation's own objects are destroyed, and the call
// is left by siglongjmp to call_routine, over the module's frames without
// unwinding them. Whatever the module held there is then lost, which is what
// the sanitizers are to see if it ever happens. Nested operations (one host
// operation calling another) leap from the outermost only.

constexpr bool abandon_by_longjmp =
#ifdef VYR_ABANDON_LONGJMP
    true;
#else
    false;
#endif

extern bool in_host_op; // a host operation of a module's is running

// Keeps err for call_routine, then leaps to the frame's jump.
void park_error(Error err);
[[noreturn]] void leap_to_call();

template <class F> auto host_op(F &&f) -> decltype(f()) {
    if constexpr (!abandon_by_longjmp) {
        return f();
    } else {
        if (in_host_op || !current_frame->jump) return f();
        in_host_op = true;
        try {
            if constexpr (std::is_void_v<decltype(f())>) {
                f();
                in_host_op = false;
                return;
            } else {
                auto r = f();
                in_host_op = false;
                return r;
            }
        } catch (Error &e) {
            park_error(std::move(e));
        } catch (std::bad_alloc &) {
            park_error(Error{std::string(host_error_name(HostError::NOMEM)), host_error_code(HostError::NOMEM),
                             "out of memory."});
        }
        in_host_op = false;
        leap_to_call(); // outside the handlers: the exception is gone by now
    }
}

} // namespace vyr::rt::detail

