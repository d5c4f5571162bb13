// Internal to the host: what the runtime offers the interpreter, beyond the
// module interface of host/vyr_host.h.
//
// The runtime owns host values, routine registration, messages and the
// per-call frame. The interpreter calls a module routine through call_routine,
// which checks the argument count, opens a frame, runs the routine and frees
// what the call left behind, also when the call is abandoned by an error.
//
//     vyr::rt::Routine const* r = vyr::rt::find_routine("NCDF_CLOSE", false);
//     vyr::rt::call_routine(*r, 1, args, nullptr, 0);   // may throw vyr::rt::Error
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "vyr_host.h"

namespace vyr::rt {

// The one exception type of the host: every error that abandons a routine
// call or a statement. name is "VYR_M_...", text the rendered message.
struct Error {
    std::string name;
    int code;
    std::string text;
};

// The host's own errors (names VYR_M_<id>); codes are the host's.
enum class HostError {
    NOTSCALAR,
    REQSTR,
    NOEXPR,
    BADARRDNUM,
    UNDEFINED,
    CONVERSION,
    SHAPE,
    KEYWORD,
    NARGS,
    SUBSCRIPT,
    MATH,
    NOROUTINE,
    SYNTAX,
};

std::string_view host_error_name(HostError e);
int host_error_code(HostError e);

// Throws Error for a host error. text is the whole rendered message
// (callers prefix the routine name themselves where one applies).
[[noreturn]] void raise(HostError e, std::string text);

// Where messages go: a line of rendered text without the leading "% ".
// The default writes "% text\n" to standard error.
using MessageSink = std::function<void(std::string_view text)>;
void set_message_sink(MessageSink sink);
void emit_message(std::string_view text);

// ---- Values ------------------------------------------------------------

std::string_view type_name(int type); // "BYTE" ... "STRUCT", "UNDEFINED"
int type_size(int type);               // bytes per element; 0 for UNDEF

// Releases what v holds (array storage, string text, structure) and leaves
// it UNDEF; flags other than CONST/TEMP are cleared.
void clear_value(VYR_VARIABLE &v);
// Replaces dst's contents with a deep copy of src (dst keeps its name and
// CONST/TEMP flags).
void copy_value(VYR_VARIABLE &dst, const VYR_VARIABLE &src);
// Moves src's contents into dst (dst's old contents freed); src becomes UNDEF.
void move_value(VYR_VARIABLE &dst, VYR_VARIABLE &src);

// Makes v an array of type and dims (host order), contents per init
// (VYR_ARR_INI_NOP or VYR_ARR_INI_ZERO); returns the data address.
char *make_array(VYR_VARIABLE &v, int type, int n_dim, const VYR_MEMINT *dims, int init);
void set_string(VYR_VARIABLE &v, std::string_view text);
std::string_view string_of(const VYR_STRING &s);

// The text of a number as PRINT and STRING() write it: integers in decimal,
// floats as the shortest digits that read back (std::to_chars) with ".0"
// added when there is no "." nor exponent; "nan", "inf", "-inf".
std::string scalar_text(int type, const VYR_ALLTYPES &value);

// Converts src to type into dst (dst may be src). Follows the language's
// conversion rules; throws CONVERSION / UNDEFINED as they say.
void convert_value(VYR_VARIABLE &dst, const VYR_VARIABLE &src, int type);

// Structures: field access for the interpreter.
int struct_field_count(VYR_StructDefPtr sdef);
std::string_view struct_field_name(VYR_StructDefPtr sdef, int i);
int struct_field_index(VYR_StructDefPtr sdef, std::string_view upper_name); // -1 if none
// Copies field i of element 0 of structure value s into dst.
void struct_get_field(VYR_VARIABLE &dst, const VYR_VARIABLE &s, int i);
// Makes an anonymous one-element structure of scalar or array fields
// (used for the {NAME, CODE, TEXT} of CATCH).
void make_struct(VYR_VARIABLE &dst, const std::string *names, const VYR_VARIABLE *values, int n);

// ---- Routines ----------------------------------------------------------

struct Routine {
    std::string name; // upper case
    VYR_SYSRTN_UNION fn;
    int arg_min;
    int arg_max;
    bool keywords;
    bool is_function;
};

const Routine *find_routine(std::string_view upper_name, bool is_function);

// A keyword as the caller wrote it: the name as given (any case, possibly a
// prefix) and its value (a named variable or a temporary).
struct KeywordArg {
    std::string_view name;
    VYR_VPTR value;
};

// Calls r. Checks the positional count against its bounds (NARGS) and that
// keywords are allowed (KEYWORD). For a function the result is moved into
// *result (which must be a value the caller owns); for a procedure result may
// be null. All temporaries of the call are freed when it returns or throws.
void call_routine(const Routine &r, int argc, VYR_VPTR *argv, const KeywordArg *kws, int n_kws,
                  VYR_VARIABLE *result);

// ---- Test hooks ----------------------------------------------------------

// A host that fails on demand, for the tests of module loading: each hook
// left empty behaves as the real host does.
struct LoadHooks {
    bool fail_block_define = false;
    int fail_rtn_add_call = 0; // 1-based number of the VYR_SysRtnAdd call to fail; 0 none
    std::function<void(std::string_view what)> on_call; // "define NAME N", "add COUNT IS_FUNCTION"
};
void set_load_hooks(LoadHooks hooks);
void reset_registry(); // forget every routine and message block (tests only)

// Counts of live allocations, for leak checks in tests and benchmarks.
struct MemoryStats {
    std::int64_t live_arrays;
    std::int64_t live_temps;
    std::int64_t array_allocations; // total ever made
};
MemoryStats memory_stats();

} // namespace vyr::rt
