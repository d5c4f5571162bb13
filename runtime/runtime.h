// Internal to the host: what the runtime offers the interpreter, beyond the
// module interface of host/vyr_host.h.
//
// The runtime owns host values, routine registration, messages and the
// per-call frame. The interpreter calls a module routine through call_routine,
// which checks the argument count, opens a frame, runs the routine and frees
// what the call left behind, also when the call is abandoned by an error.
//
//     vyr::rt::Routine const* r = vyr::rt::find_routine("NCDF_CLOSE", false);
//     vyr::rt::call_routine(*r, 1, args, nullptr, 0, nullptr); // may throw vyr::rt::Error
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "vyr_host.h"

namespace vyr::rt {

// The one exception type of the host: every error that abandons a routine
// call or a statement. name is "VYR_M_...", text the rendered message.
struct Error {
    std::string name;
    int code;
    std::string text;
};

// The host's own errors, their names and codes (host_errors.h).
enum class HostError {
#define HOST_ERROR(id, name, code) id,
#include "host_errors.h"
#undef HOST_ERROR
};

std::string_view host_error_name(HostError e);
int host_error_code(HostError e);

// Throws Error for a host error. text is the whole rendered message
// (callers prefix the routine name themselves where one applies).
[[noreturn]] void raise(HostError e, std::string text);
// Throws an error of the program's own (RAISE): its name as given, code -1.
[[noreturn]] void raise_program_error(std::string name, std::string text);

// Where messages go: a line of rendered text without the leading "% ".
// The default writes "% text\n" to standard error.
using MessageSink = std::function<void(std::string_view text)>;
void set_message_sink(MessageSink sink);
void emit_message(std::string_view text);

// The block a module defined under name, or null.
VYR_MSG_BLOCK message_block(std::string_view name);

// ---- Values ------------------------------------------------------------
//
// Values the interpreter owns (its variables, the constants and computed
// values it passes as arguments) are VYR_VARIABLEs of its own: a named
// variable has neither VYR_V_CONST nor VYR_V_TEMP and its upper-case name in
// name; pass expression values with VYR_V_CONST. Only the runtime's pooled
// temporaries (VYR_Gettmp and the VYR_MakeTemp* family) count as temporaries
// for VYR_Deltmp and VYR_VarCopy; those the runtime makes outside any routine
// call stay until the interpreter frees them with VYR_Deltmp.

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
// BYTE(x) of the language: as convert_value to BYTE, except that a string
// gives its characters (the empty string the BYTE scalar 0) and a string
// array a BYTE array whose first dimension is the longest length, shorter
// strings padded with zeros.
void convert_bytes(VYR_VARIABLE &dst, const VYR_VARIABLE &src);

// Structures: field access for the interpreter.
int struct_field_count(VYR_StructDefPtr sdef);
std::string_view struct_field_name(VYR_StructDefPtr sdef, int i);
int struct_field_index(VYR_StructDefPtr sdef, std::string_view upper_name); // -1 if none
// Copies field i of element 0 of structure value s into dst.
void struct_get_field(VYR_VARIABLE &dst, const VYR_VARIABLE &s, int i);
// Stores a copy of v (numbers or strings) into field i of structure value
// s: in place when it has the field's type and shape, else s is made anew
// with the field changed.
void struct_set_field(VYR_VARIABLE &s, int i, const VYR_VARIABLE &v);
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
    // The keyword table and mask the routine hands to VYR_KWProcessByAddr,
    // kept from its last call (routine_keywords).
    mutable const VYR_KW_PAR *kw_table = nullptr;
    mutable int kw_mask = 0;
};

const Routine *find_routine(std::string_view upper_name, bool is_function);
// Every registered routine, sorted by name (functions and procedures).
std::vector<const Routine *> routine_list();

// The names of the keywords a module routine takes, for HELP, in the order
// of its table. A routine registers only whether it takes keywords; which
// ones it says when it processes them, through VYR_KWProcessByAddr. So
// they are read from the table it handed over last; before its first call,
// the routine is called once for the purpose: with its fewest arguments,
// all undefined, and no keywords, and the call is abandoned as soon as it
// hands its table over (a routine processes its keywords before it touches
// its arguments). *known is false when no table was handed over (the
// routine failed first, or takes none).
std::vector<std::string> routine_keywords(const Routine &r, bool *known);

// What the loaded modules said of themselves through VYR_ModuleDescribe, in
// the order they said it: one "name version" line each.
std::vector<std::string> module_versions();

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
// A function that hands back one of its arguments gives a copy; one that
// returns null leaves *result undefined.
void call_routine(const Routine &r, int argc, VYR_VPTR *argv, const KeywordArg *kws, int n_kws,
                  VYR_VARIABLE *result);

// ---- Test hooks ----------------------------------------------------------

// A host that fails on demand, for the tests of module loading: each hook
// left empty behaves as the real host does.
struct LoadHooks {
    bool fail_block_define = false;
    int fail_rtn_add_call = 0; // 1-based number of the VYR_SysRtnAdd call to fail; 0 none
    std::function<void(std::string_view what)> on_call; // "define NAME N", "add COUNT IS_FUNCTION"
    // Sees every block definition as the module hands it over.
    std::function<void(const char *name, int n, const VYR_MSG_DEF *defs)> on_define;
};
void set_load_hooks(LoadHooks hooks);
// Forgets every routine, message block and named structure (tests only). A
// module keeps its block handle, so forgotten blocks stay allocated.
void reset_registry();

// Counts of live allocations, for leak checks in tests and benchmarks.
struct MemoryStats {
    std::int64_t live_arrays;
    std::int64_t live_temps;
    std::int64_t array_allocations; // total ever made
    std::int64_t live_array_bytes;
    std::int64_t mapped_arrays;     // live arrays in their own 2 MiB-aligned mapping
    std::int64_t live_struct_defs;
    std::int64_t live_strings;      // texts of string slots
};
MemoryStats memory_stats();

// A test hook: the n-th allocation of array or string storage from now on
// fails as if memory had run out (VYR_M_NOMEM); 0 turns it off.
// allocation_failure_spent() tells whether it has failed one since.
void fail_nth_allocation(std::int64_t n);
bool allocation_failure_spent();

} // namespace vyr::rt
