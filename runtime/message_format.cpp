// The formatter of the messages that modules define: a format from a block
// filled with the arguments of VYR_MessageFromBlock.
//
//     render_message("%NValue %d of %s.", ap)   // "NCDF_VARGET: Value 3 of x."
//
// It knows the conversions the host interface gives message formats, and no
// others:
//   %d   an int argument, in decimal
//   %s   a null-terminated string argument, copied as it is ("(null)" for
//        a null pointer); its text is never read for directives
//   %N   the name of the routine in progress and ": ", nothing outside a
//        routine; takes no argument
//   %%   a percent sign
// Any other directive, with flags, width, precision or length ("%5d",
// "%ld", "%x", "%n"), is copied as it stands and takes no argument; a '%'
// at the very end is copied too.
#include <cstdarg>
#include <cstring>

#include "internal.h"

namespace vyr::rt::detail {

namespace {

// One conversion directive of a format: its whole text from the '%' up to
// and including the conversion character, and that character (0 when the
// format ends first).
struct conversion_directive {
    std::string_view text;
    char conversion;
};

conversion_directive read_directive(const char *p) {
    const char *start = p++; // at the '%'
    p += std::strspn(p, "-+ #0");
    p += std::strspn(p, "0123456789*");
    if (*p == '.') p += 1 + std::strspn(p + 1, "0123456789*");
    p += std::strspn(p, "hlLqjzt");
    if (!*p) return {std::string_view(start, size_t(p - start)), 0};
    return {std::string_view(start, size_t(p - start + 1)), *p};
}

} // namespace

std::string render_message(const char *format, va_list ap) {
    std::string out;
    for (const char *p = format; *p;) {
        if (*p != '%') {
            out += *p++;
            continue;
        }
        conversion_directive d = read_directive(p);
        p += d.text.size();
        if (d.text.size() != 2) { // flags, width, precision or length: not ours
            out.append(d.text);
            continue;
        }
        switch (d.conversion) {
        case 'd': out += std::to_string(va_arg(ap, int)); break;
        case 's': {
            const char *s = va_arg(ap, const char *);
            out += s ? s : "(null)";
            break;
        }
        case 'N': out += routine_prefix(); break;
        case '%': out += '%'; break;
        default: out.append(d.text); break;
        }
    }
    return out;
}

} // namespace vyr::rt::detail
