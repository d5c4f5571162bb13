// Messages: the blocks modules define, their rendering, the host's standard
// messages and errors, and the sink that informational messages go to.
//
//     VYR_MSG_BLOCK b = VYR_MessageDefineBlock("VYR_MBLK_X", 2, defs);
//     VYR_MessageFromBlock(b, -1, VYR_MSG_ERROR, 5);  // throws vyr::rt::Error
//
// Rendering fills the format printf-style with a formatter of our own: only
// the module's format is read for directives; an argument's text is copied
// as it is. "%N" gives the name of the routine in progress and ": ".
#include <cctype>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <memory>

#include "internal.h"

namespace vyr::rt {

namespace {

// clang-format off
constexpr std::string_view host_error_names[] = {
    "VYR_M_NOTSCALAR",  "VYR_M_REQSTR",    "VYR_M_NOEXPR",     "VYR_M_BADARRDNUM",
    "VYR_M_UNDEFINED",  "VYR_M_CONVERSION", "VYR_M_SHAPE",     "VYR_M_KEYWORD",
    "VYR_M_NARGS",      "VYR_M_SUBSCRIPT", "VYR_M_MATH",       "VYR_M_NOROUTINE",
    "VYR_M_SYNTAX",     "VYR_M_BADDIM",    "VYR_M_NOMEM",      "VYR_M_IO",
    "VYR_M_INTERRUPT",
};
// clang-format on
static_assert(std::size(host_error_names) == size_t(HostError::INTERRUPT) + 1);

void default_sink(std::string_view text) {
    std::string line = "% ";
    line.append(text);
    line += '\n';
    std::fwrite(line.data(), 1, line.size(), stderr);
    std::fflush(stderr);
}

MessageSink &sink() {
    static MessageSink s = default_sink;
    return s;
}

std::vector<std::unique_ptr<vyr_msg_block>> &blocks() {
    static std::vector<std::unique_ptr<vyr_msg_block>> b;
    return b;
}

// ---- The formatter ---------------------------------------------------------

struct Spec {
    bool left = false, zero = false, plus = false, space = false, alt = false;
    int width = -1, precision = -1;
    int length = 0; // 0 int, 1 long, 2 long long, -1 short, -2 char, 3 size_t/intmax
};

void pad_into(std::string &out, std::string_view body, const Spec &sp, bool numeric) {
    size_t w = sp.width > 0 ? size_t(sp.width) : 0;
    if (body.size() >= w) {
        out.append(body);
        return;
    }
    size_t fill = w - body.size();
    if (sp.left) {
        out.append(body);
        out.append(fill, ' ');
    } else if (sp.zero && numeric && sp.precision < 0) {
        size_t sign = (!body.empty() && (body[0] == '-' || body[0] == '+' || body[0] == ' ')) ? 1 : 0;
        out.append(body.substr(0, sign));
        out.append(fill, '0');
        out.append(body.substr(sign));
    } else {
        out.append(fill, ' ');
        out.append(body);
    }
}

std::string unsigned_digits(unsigned long long u, int base, bool upper) {
    const char *digits = upper ? "0123456789ABCDEF" : "0123456789abcdef";
    char buf[72];
    int n = 0;
    do {
        buf[n++] = digits[u % unsigned(base)];
        u /= unsigned(base);
    } while (u);
    std::string s;
    while (n) s += buf[--n];
    return s;
}

void apply_precision(std::string &digits, int precision) {
    if (precision >= 0 && digits.size() < size_t(precision)) digits.insert(0, size_t(precision) - digits.size(), '0');
    if (precision == 0 && digits == "0") digits.clear();
}

std::string render(const char *format, va_list ap) {
    std::string out;
    for (const char *p = format; *p; p++) {
        if (*p != '%') {
            out += *p;
            continue;
        }
        const char *start = p++;
        if (*p == '%') {
            out += '%';
            continue;
        }
        if (*p == 'N') {
            out += detail::routine_prefix();
            continue;
        }
        Spec sp;
        for (;; p++) {
            if (*p == '-') sp.left = true;
            else if (*p == '0') sp.zero = true;
            else if (*p == '+') sp.plus = true;
            else if (*p == ' ') sp.space = true;
            else if (*p == '#') sp.alt = true;
            else break;
        }
        if (*p == '*') {
            sp.width = va_arg(ap, int);
            if (sp.width < 0) {
                sp.left = true;
                sp.width = -sp.width;
            }
            p++;
        } else {
            while (*p >= '0' && *p <= '9') sp.width = (sp.width < 0 ? 0 : sp.width * 10) + (*p++ - '0');
        }
        if (*p == '.') {
            p++;
            sp.precision = 0;
            if (*p == '*') {
                sp.precision = va_arg(ap, int);
                p++;
            } else {
                while (*p >= '0' && *p <= '9') sp.precision = sp.precision * 10 + (*p++ - '0');
            }
        }
        if (*p == 'h') {
            sp.length = p[1] == 'h' ? -2 : -1;
            p += p[1] == 'h' ? 2 : 1;
        } else if (*p == 'l') {
            sp.length = p[1] == 'l' ? 2 : 1;
            p += p[1] == 'l' ? 2 : 1;
        } else if (*p == 'z' || *p == 'j' || *p == 't') {
            sp.length = 3;
            p++;
        }
        if (sp.width > 4096) sp.width = 4096; // a format, not a way to fill memory
        if (sp.precision > 4096) sp.precision = 4096;

        switch (*p) {
        case 'd':
        case 'i': {
            long long x = sp.length == 2   ? va_arg(ap, long long)
                          : sp.length == 1 ? va_arg(ap, long)
                          : sp.length == 3 ? static_cast<long long>(va_arg(ap, intmax_t))
                                           : va_arg(ap, int);
            if (sp.length == -1) x = static_cast<short>(x);
            if (sp.length == -2) x = static_cast<signed char>(x);
            unsigned long long mag = x < 0 ? 0ULL - static_cast<unsigned long long>(x) : static_cast<unsigned long long>(x);
            std::string digits = unsigned_digits(mag, 10, false);
            apply_precision(digits, sp.precision);
            std::string body = x < 0 ? "-" : sp.plus ? "+" : sp.space ? " " : "";
            pad_into(out, body + digits, sp, true);
            break;
        }
        case 'u':
        case 'x':
        case 'X':
        case 'o': {
            unsigned long long u = sp.length == 2   ? va_arg(ap, unsigned long long)
                                   : sp.length == 1 ? va_arg(ap, unsigned long)
                                   : sp.length == 3 ? static_cast<unsigned long long>(va_arg(ap, size_t))
                                                    : va_arg(ap, unsigned);
            if (sp.length == -1) u = static_cast<unsigned short>(u);
            if (sp.length == -2) u = static_cast<unsigned char>(u);
            int base = *p == 'u' ? 10 : *p == 'o' ? 8 : 16;
            std::string digits = unsigned_digits(u, base, *p == 'X');
            apply_precision(digits, sp.precision);
            if (sp.alt && u && base == 16) digits.insert(0, *p == 'X' ? "0X" : "0x");
            if (sp.alt && base == 8 && (digits.empty() || digits[0] != '0')) digits.insert(0, "0");
            pad_into(out, digits, sp, true);
            break;
        }
        case 'c': {
            char c = static_cast<char>(va_arg(ap, int));
            pad_into(out, std::string_view(&c, 1), sp, false);
            break;
        }
        case 's': {
            const char *s = va_arg(ap, const char *);
            std::string_view text = s ? std::string_view(s) : std::string_view("(null)");
            if (sp.precision >= 0 && text.size() > size_t(sp.precision)) text = text.substr(0, sp.precision);
            pad_into(out, text, sp, false);
            break;
        }
        case 'f':
        case 'F':
        case 'e':
        case 'E':
        case 'g':
        case 'G': {
            double d = va_arg(ap, double);
            // A directive of our own making, one number: the only format
            // handed to the C library.
            char fmt[32];
            int n = std::snprintf(fmt, sizeof fmt, "%%%s%s%s%s%s*.*%c", sp.left ? "-" : "", sp.zero ? "0" : "",
                                  sp.plus ? "+" : "", sp.space ? " " : "", sp.alt ? "#" : "", *p);
            (void)n;
            char buf[4200 + 320];
            std::snprintf(buf, sizeof buf, fmt, sp.width < 0 ? 0 : sp.width, sp.precision < 0 ? 6 : sp.precision, d);
            out += buf;
            break;
        }
        default:
            // Not a directive we know (nor %n, which writes memory): kept as text.
            if (!*p) {
                out.append(start);
                return out;
            }
            out.append(start, size_t(p - start + 1));
            break;
        }
    }
    return out;
}

std::string render_stripped(const char *format, va_list ap) {
    std::string text = render(format, ap);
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

std::string_view host_error_name(HostError e) { return host_error_names[size_t(e)]; }

int host_error_code(HostError e) { return -1001 - int(e); }

void raise(HostError e, std::string text) {
    throw Error{std::string(host_error_name(e)), host_error_code(e), std::move(text)};
}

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

std::string describe(const VYR_VARIABLE *v) {
    const Frame &f = *current_frame;
    bool named = v && !(v->flags & VYR_V_NOT_NAMED) && v->name;
    std::string tail = named ? std::string(" (") + v->name + ")" : std::string();
    for (int i = 0; i < f.argc; i++)
        if (f.argv[i] == v) return "argument " + std::to_string(i + 1) + tail;
    for (int i = 0; i < f.kwargs.n; i++) {
        if (f.kwargs.kws[i].value != v) continue;
        std::string kw(f.kwargs.kws[i].name);
        for (char &c : kw) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        return "keyword " + kw + tail;
    }
    return VYR_VarName(const_cast<VYR_VPTR>(v));
}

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
    VYR_ASSERT(code <= 0 && -static_cast<long>(code) < static_cast<long>(block->names.size()));
    size_t i = size_t(-code);
    va_list ap;
    va_start(ap, action);
    std::string text = render_stripped(block->formats[i].c_str(), ap);
    va_end(ap);
    act(block->names[i], code, std::move(text), action);
}

void VYR_MessageVE_NOTSCALAR(VYR_VPTR v, int action) {
    standard(HostError::NOTSCALAR, v, "must be a scalar.", action);
}

void VYR_MessageVE_REQSTR(VYR_VPTR v, int action) {
    standard(HostError::REQSTR, v, "must be a string.", action);
}

void VYR_MessageVE_NOEXPR(VYR_VPTR v, int action) {
    standard(HostError::NOEXPR, v, "must be a named variable.", action);
}

void VYR_Message_BADARRDNUM(int action) {
    host_message(HostError::BADARRDNUM, routine_prefix() + "arrays have at most 8 dimensions.", action);
}

} // extern "C"
