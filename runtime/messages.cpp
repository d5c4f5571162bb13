// Messages: the blocks modules define, the host's standard messages and
// errors, and the sink that informational messages go to. The formats are
// filled by render_message (message_format.cpp).
//
//     VYR_MSG_BLOCK b = VYR_MessageDefineBlock("VYR_MBLK_X", 2, defs);
//     VYR_MessageFromBlock(b, -1, VYR_MSG_ERROR, 5);  // throws vyr::rt::Error
#include <cctype>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <memory>

#include "call_rule.h"
#include "internal.h"

namespace vyr::rt {

namespace {

struct host_error_row {
    std::string_view name;
    int code;
};

// Rows come from the same list that generates the HostError enumerators, so an enumerator's value
// is also its row index. host_error_name and host_error_code rely on this and index without a
// search.
constexpr host_error_row host_errors[] = {
#define HOST_ERROR(id, name, code) {name, code},
#include "host_errors.h"
#undef HOST_ERROR
};

// Runs at compile time, so a misplaced row stops the build. Place 0 must hold -1001 and place 3
// must hold -1004.
consteval bool codes_follow_places() {
    for (size_t i = 0; i < std::size(host_errors); i++)
        if (host_errors[i].code != -1001 - int(i)) return false;
    return true;
}
static_assert(codes_follow_places(), "host_errors.h: the error at place i must have the code -1001 - i");

void default_sink(std::string_view text) {
    std::string line = "% ";
    line.append(text);
    line += '\n';
    std::fwrite(line.data(), 1, line.size(), stderr);
    std::fflush(stderr);
}

// The function-local static is built on first use, so a message emitted during static
// initialization still finds a working sink.
MessageSink &sink() {
    static MessageSink s = default_sink;
    return s;
}

// Blocks are held by pointer because modules keep the raw address as their handle: growing the
// vector moves the pointers, not the blocks.
std::vector<std::unique_ptr<vyr_msg_block>> &blocks() {
    static std::vector<std::unique_ptr<vyr_msg_block>> b;
    return b;
}

// Trailing newlines go because default_sink ends the line itself: "done\n\n" becomes "done".
// Newlines inside the text stay.
std::string render_stripped(const char *format, va_list ap) {
    std::string text = detail::render_message(format, ap);
    while (!text.empty() && text.back() == '\n') text.pop_back();
    return text;
}

// Errors abandon the call; so does any action this host does not know,
// since the module may rely on not getting control back.
void act(std::string_view name, int code, std::string text, int action) {
    if (action == VYR_MSG_INFO) {
        emit_message(text);
        return;
    }
    throw Error{std::string(name), code, std::move(text)};
}

} // namespace

std::string_view host_error_name(HostError e) { return host_errors[size_t(e)].name; }

int host_error_code(HostError e) { return host_errors[size_t(e)].code; }

void raise(HostError e, std::string text) {
    throw Error{std::string(host_error_name(e)), host_error_code(e), std::move(text)};
}

void raise_program_error(std::string name, std::string text) {
    while (!text.empty() && text.back() == '\n') text.pop_back();
    throw Error{std::move(name), -1, std::move(text)};
}

// An empty function restores default_sink, so the stored sink can always be called.
void set_message_sink(MessageSink s) { sink() = s ? std::move(s) : MessageSink(default_sink); }

void emit_message(std::string_view text) { sink()(text); }

VYR_MSG_BLOCK message_block(std::string_view name) {
    for (auto &b : blocks())
        if (b->name == name) return b.get();
    return nullptr;
}

namespace detail {

std::string routine_prefix() {
    const Routine *r = current_frame->routine;
    return r ? r->name + ": " : std::string();
}

// Finds v by address, not by value, among the current call's positional arguments and then its
// keywords. If argv[1] is v and it is named X, the result is "argument 2 (X)"; a variable in
// neither list falls back to VYR_VarName.
std::string describe(const VYR_VARIABLE *v) {
    const Frame &f = *current_frame;
    bool named = v && !(v->flags & VYR_V_NOT_NAMED) && v->name;
    std::string tail = named ? std::string(" (") + v->name + ")" : std::string();
    for (int i = 0; i < f.argc; i++)
        if (f.argv[i] == v) return "argument " + std::to_string(i + 1) + tail;
    for (int i = 0; i < f.kwargs.n; i++) {
        if (f.kwargs.kws[i].value != v) continue;
        std::string kw(f.kwargs.kws[i].name);
        // The caller may have typed the keyword in any case; messages show it in upper case.
        for (char &c : kw) c = ascii_upper(c);
        return "keyword " + kw + tail;
    }
    return VYR_VarName(const_cast<VYR_VPTR>(v));
}

// Unlike standard, this takes no action code and always throws.
void value_error(HostError e, const VYR_VARIABLE *v, std::string_view predicate) {
    std::string text = routine_prefix() + describe(v);
    text += ' ';
    text.append(predicate);
    raise(e, std::move(text));
}

void host_message(HostError e, std::string text, int action) {
    act(host_error_name(e), host_error_code(e), std::move(text), action);
}

// Forgotten blocks stay allocated: a module keeps its handle for good.
void reset_messages() {
    // Moving the unique_ptr leaves the block at its address, so an old handle still works in
    // VYR_MessageFromBlock, while message_block no longer finds it by name.
    static std::vector<std::unique_ptr<vyr_msg_block>> forgotten;
    for (auto &b : blocks()) forgotten.push_back(std::move(b));
    blocks().clear();
}

} // namespace detail

} // namespace vyr::rt

using namespace vyr::rt;
using namespace vyr::rt::detail;

namespace {

void standard(HostError e, const VYR_VARIABLE *v, const char *predicate, int action) {
    host_message(e, routine_prefix() + describe(v) + " " + predicate, action);
}

} // namespace

extern "C" {

VYR_MSG_BLOCK VYR_MessageDefineBlock(const char *name, int n, const VYR_MSG_DEF *defs) {
    VYR_ASSERT(name && n > 0 && defs);
    const LoadHooks &h = load_hooks();
    // Both hooks run before the forced failure, so a test also sees the definition that is about
    // to fail. That failure returns null and leaves existing blocks untouched.
    if (h.on_call) h.on_call(std::string("define ") + name + " " + std::to_string(n));
    if (h.on_define) h.on_define(name, n, defs);
    if (h.fail_block_define) return nullptr;

    vyr_msg_block *b = nullptr;
    for (auto &existing : blocks())
        if (existing->name == name) b = existing.get(); // a redefinition replaces the texts
    if (!b) {
        blocks().push_back(std::make_unique<vyr_msg_block>());
        b = blocks().back().get();
        b->name = name;
    }
    // Both lists are reset to n empty entries first, so a shorter redefinition leaves no old
    // messages behind. The handle stays the same, and codes used with it now select the new texts.
    b->names.assign(size_t(n), std::string());
    b->formats.assign(size_t(n), std::string());
    for (int i = 0; i < n; i++) {
        VYR_ASSERT(defs[i].name && defs[i].format);
        b->names[size_t(i)] = defs[i].name;
        b->formats[size_t(i)] = defs[i].format;
    }
    return b;
}

void VYR_MessageFromBlock(VYR_MSG_BLOCK block, int code, int action, ...) {
    VYR_ASSERT(block);
    // Codes run from 0 down to 1 - n, and the negated code is the index: in a block of two, 0 and
    // -1 pass and -2 does not.
    VYR_ASSERT(code <= 0 && -static_cast<long>(code) < static_cast<long>(block->names.size()));
    size_t i = size_t(-code);
    va_list ap;
    va_start(ap, action);
    host_op([&]() -> void {
        std::string text = render_stripped(block->formats[i].c_str(), ap);
        // Must come before act, which leaves by throwing for every action except VYR_MSG_INFO.
        va_end(ap);
        act(block->names[i], code, std::move(text), action);
    });
}

void VYR_MessageVE_NOTSCALAR(VYR_VPTR v, int action) {
    return host_op([&]() -> void {
        standard(HostError::NOTSCALAR, v, "must be a scalar.", action);
    });
}

void VYR_MessageVE_REQSTR(VYR_VPTR v, int action) {
    return host_op([&]() -> void {
        standard(HostError::REQSTR, v, "must be a string.", action);
    });
}

void VYR_MessageVE_NOEXPR(VYR_VPTR v, int action) {
    return host_op([&]() -> void {
        standard(HostError::NOEXPR, v, "must be a named variable.", action);
    });
}

// No variable is involved, so the text is built here without describe.
void VYR_Message_BADARRDNUM(int action) {
    return host_op([&]() -> void {
        host_message(HostError::BADARRDNUM, routine_prefix() + "arrays have at most 8 dimensions.", action);
    });
}

} // extern "C"
