// The text of values for PRINT and INFO (see print.h).
//
// Numbers are written by the runtime's scalar_text, the one place that
// decides how a number reads; this file only lays the elements out.
#include "print.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "interrupt.h"
#include "runtime.h"
#include "value.h"

namespace vyr::interp {

namespace {

// Lays values out as text in three ways. append_print() writes bare elements with spaces and line
// breaks, append_literal() writes quoted strings, bracketed arrays and braced structures, and
// info_line() puts a name and type in columns before a literal or a summary of the shape.
// Structures always take the literal form, with append_struct() and append_literal() calling each
// other for nested values. For a user's FORMAT, format_elements() has parse_format() check the
// text and turn it into one for snprintf, tests it against the value's type, and only then calls
// format_one() for each element.
void append_element(std::string &out, int type, const char *p, bool quoted) {
    if (type == VYR_TYP_STRING) {
        std::string_view s = rt::string_of(*reinterpret_cast<const VYR_STRING *>(p));
        if (!quoted) {
            out.append(s);
            return;
        }
        out += '\'';
        for (char c : s) {
            // A quote inside is doubled, so it's is written 'it''s'.
            if (c == '\'') out += '\'';
            out += c;
        }
        out += '\'';
        return;
    }
    // Copies just the element's own bytes, since its neighbour in the array follows at once; the
    // rest of the union stays zero.
    VYR_ALLTYPES one{};
    std::memcpy(&one, p, size_t(rt::type_size(type)));
    out.append(rt::scalar_text(type, one));
}

// Where PRINT's text goes: the string, which flush (when given) writes out
// and empties whenever it has grown past a block.
struct Printing {
    std::string &out;
    void (*flush)(std::string &) = nullptr;
    void element_done() {
        if (flush && out.size() >= block) flush(out);
    }
    static constexpr size_t block = size_t(64) << 10;
};

void literal_into(Printing &p, const VYR_VARIABLE &v);

void append_struct(Printing &p, const VYR_VARIABLE &s) {
    std::string &out = p.out;
    VYR_StructDefPtr d = s.value.s.sdef;
    out += '{';
    for (int i = 0, n = rt::struct_field_count(d); i < n; i++) {
        if (i) out += ", ";
        out.append(rt::struct_field_name(d, i));
        out += ": ";
        Scratch f;
        rt::struct_get_field(f.v, s, i);
        literal_into(p, f.v);
    }
    out += '}';
}

// Elements [from, from + count of dimension k and below) in brackets.
void append_nested(Printing &p, const VYR_VARIABLE &v, int k, VYR_MEMINT from, VYR_MEMINT span) {
    std::string &out = p.out;
    const VYR_ARRAY &a = *v.value.arr;
    size_t elt = size_t(rt::type_size(v.type));
    out += '[';
    VYR_MEMINT inner = span / a.dim[k];
    for (VYR_MEMINT i = 0; i < a.dim[k]; i++) {
        if (i) out += ", ";
        if (k == 0) {
            append_element(out, v.type, a.data + (from + i) * elt, true);
            p.element_done();
        } else {
            append_nested(p, v, k - 1, from + i * inner, inner);
        }
    }
    out += ']';
}

void literal_into(Printing &p, const VYR_VARIABLE &v) {
    if (v.type == VYR_TYP_STRUCT) append_struct(p, v);
    else if (!is_array(v)) append_element(p.out, v.type, reinterpret_cast<const char *>(&v.value), true);
    else append_nested(p, v, v.value.arr->n_dim - 1, 0, v.value.arr->n_elts);
}

} // namespace

namespace {

void print_into(Printing &p, const VYR_VARIABLE &v) {
    std::string &out = p.out;
    if (v.type == VYR_TYP_STRUCT) {
        append_struct(p, v);
        return;
    }
    if (!is_array(v)) {
        append_element(out, v.type, reinterpret_cast<const char *>(&v.value), false);
        return;
    }
    const VYR_ARRAY &a = *v.value.arr;
    size_t elt = size_t(rt::type_size(v.type));
    VYR_MEMINT run = a.dim[0];
    for (VYR_MEMINT i = 0; i < a.n_elts; i++) {
        if (i) out += (i % run == 0) ? '\n' : ' ';
        append_element(out, v.type, a.data + i * elt, false);
        p.element_done();
    }
}

// Writes text to standard output. A write that fails (the reader of a pipe
// has gone: vyr prog.vyr | head; a full disk) is an error of the program,
// which then ends as after any error, its datasets closed. A write that a
// signal broke off (Ctrl-C at a terminal) is no such failure.
void write_out(const std::string &text) {
    if (std::fwrite(text.data(), 1, text.size(), stdout) == text.size() && !std::ferror(stdout)) return;
    const int why = errno;
    std::clearerr(stdout);
    if (why == EINTR || why == EAGAIN) return;
    rt::raise(rt::HostError::IO, std::string("PRINT: standard output cannot be written: ") + std::strerror(why) + ".");
}

// Writes the block, then stops here if Ctrl-C was pressed meanwhile.
void write_block(std::string &out) {
    write_out(out);
    out.clear();
    poll_interrupt();
}

} // namespace

void append_print(std::string &out, const VYR_VARIABLE &v) {
    Printing p{out};
    print_into(p, v);
}

void print_values(const VYR_VARIABLE *const *values, int n) {
    std::string out;
    Printing p{out, write_block};
    for (int i = 0; i < n; i++) {
        if (i) out += ' ';
        print_into(p, *values[i]);
    }
    out += '\n';
    write_out(out);
}

void append_literal(std::string &out, const VYR_VARIABLE &v) {
    Printing p{out};
    literal_into(p, v);
}

std::string info_line(const VYR_VARIABLE &v) { return info_line(v, VYR_VarName(const_cast<VYR_VPTR>(&v))); }

std::string info_line(const VYR_VARIABLE &v, std::string_view name) {
    std::string line(name);
    // A longer name is kept whole and pushes the rest to the right; the type below is cut or
    // padded to 9 exactly.
    if (line.size() < 15) line.resize(15, ' ');
    line += ' ';
    std::string type(rt::type_name(v.type));
    type.resize(9, ' ');
    line += type + " = ";
    if (v.type == VYR_TYP_UNDEF) {
        line += "<Undefined>";
    } else if (v.type != VYR_TYP_STRUCT && is_array(v)) {
        const VYR_ARRAY &a = *v.value.arr;
        line += "Array[";
        for (int k = 0; k < a.n_dim; k++) line += (k ? ", " : "") + std::to_string(a.dim[k]);
        line += ']';
    } else {
        append_literal(line, v);
    }
    return line;
}

// ---- STRING(x, FORMAT=f) ---------------------------------------------------

namespace {

[[noreturn]] void format_error(std::string_view format, const std::string &why) {
    rt::raise(rt::HostError::CONVERSION, "FORMAT '" + std::string(format) + "' " + why);
}

// The user's format checked and turned into one for snprintf: conv is the
// conversion letter, and the C format takes a long long (d i u x X o), a
// double (e f g) or a string (s).
struct CFormat {
    std::string text;
    char conv = 0;
};

CFormat parse_format(std::string_view f) {
    CFormat c;
    for (size_t i = 0; i < f.size(); i++) {
        char ch = f[i];
        if (ch != '%') {
            c.text += ch;
            continue;
        }
        if (i + 1 < f.size() && f[i + 1] == '%') {
            c.text += "%%";
            i++;
            continue;
        }
        // format_one() passes a single argument, so a second conversion would make snprintf read
        // one that is not there.
        if (c.conv) format_error(f, "has more than one conversion; one is allowed.");
        std::string spec = "%";
        size_t j = i + 1;
        while (j < f.size() && std::strchr("-+ #0", f[j])) spec += f[j++];
        for (int part = 0; part < 2; part++) { // the width, then the precision after a '.'
            if (part == 1) {
                if (j >= f.size() || f[j] != '.') break;
                spec += f[j++];
            }
            size_t digits = 0;
            while (j < f.size() && f[j] >= '0' && f[j] <= '9') spec += f[j++], digits++;
            // Three digits allow up to 999, which bounds the padding a format can ask for. A '*'
            // is not read as a width and fails below as an unknown conversion.
            if (digits > 3) format_error(f, "has a width or precision of more than 3 digits.");
        }
        if (j >= f.size()) format_error(f, "ends inside a conversion.");
        char conv = f[j];
        if (!std::strchr("diuxXoeEfFgGs", conv))
            format_error(f, "has the conversion '%" + std::string(1, conv) +
                                "'; use one of d i u x X o e E f F g G s, with no length modifier.");
        // format_one() passes integers as long long, so %5d becomes %5lld.
        if (std::strchr("diuxXo", conv)) spec += "ll";
        spec += conv;
        c.text += spec;
        c.conv = conv;
        i = j;
    }
    if (!c.conv) format_error(f, "has no conversion; it needs one, such as %d or %8.3f.");
    return c;
}

template <class... A> std::string printf_text(const std::string &format, A... args) {
    char local[128];
    int n = std::snprintf(local, sizeof local, format.c_str(), args...);
    // 127 characters still fit beside the closing NUL; from 128 on, snprintf runs again into a
    // string of the length it reported.
    if (n < int(sizeof local)) return std::string(local, size_t(n));
    std::string s(size_t(n) + 1, '\0');
    std::snprintf(s.data(), s.size(), format.c_str(), args...);
    s.resize(size_t(n));
    return s;
}

std::string format_one(const CFormat &c, int type, const char *p) {
    if (c.conv == 's') {
        if (type == VYR_TYP_STRING) {
            const VYR_STRING &str = *reinterpret_cast<const VYR_STRING *>(p);
            return printf_text(c.text, str.s ? str.s : "");
        }
        VYR_ALLTYPES one{};
        std::memcpy(&one, p, size_t(rt::type_size(type)));
        // The text from scalar_text lasts until the full expression ends, so the pointer is valid
        // during the call.
        return printf_text(c.text, rt::scalar_text(type, one).c_str());
    }
    if (std::strchr("di", c.conv)) return printf_text(c.text, (long long)load_as<int64_t>(type, p));
    if (std::strchr("uxXo", c.conv)) {
        // As unsigned of the value's own width: the LONG -1 is ffffffff.
        uint64_t u = uint64_t(load_as<int64_t>(type, p));
        int bits = 8 * rt::type_size(type);
        // A shift by 64 would be undefined, so 64-bit values skip the mask. For the INT -1 bits is
        // 16 and ffff remains.
        if (bits < 64) u &= (uint64_t(1) << bits) - 1;
        return printf_text(c.text, (unsigned long long)u);
    }
    double d = load_as<double>(type, p);
    if (std::isnan(d)) d = std::fabs(d); // "nan", as PRINT writes it, whatever the sign bit
    return printf_text(c.text, d);
}

} // namespace

void format_elements(VYR_VARIABLE &out, const VYR_VARIABLE &x, std::string_view format) {
    CFormat c = parse_format(format);
    bool integer_conv = std::strchr("diuxXo", c.conv) != nullptr;
    bool float_conv = !integer_conv && c.conv != 's';
    if (x.type == VYR_TYP_STRUCT) rt::raise(rt::HostError::CONVERSION, "a structure cannot be formatted.");
    // %s takes any type but a structure. A FLOAT with %d is refused, not truncated.
    if ((integer_conv && !is_integer_type(x.type)) || (float_conv && !is_numeric_type(x.type)))
        rt::raise(rt::HostError::CONVERSION, "%" + std::string(1, c.conv) + " needs " +
                                                 (integer_conv ? "an integer" : "a number") + ", not a " +
                                                 std::string(rt::type_name(x.type)) +
                                                 (integer_conv && is_numeric_type(x.type) ? "; round it first, as with ROUND." : "."));
    const char *data = element_data(x);
    size_t elt = size_t(rt::type_size(x.type));
    if (!is_array(x)) {
        rt::set_string(out, format_one(c, x.type, data));
        return;
    }
    const VYR_ARRAY &shape = *x.value.arr;
    // shape and data still point into x while the result is filled, so out must not be x.
    auto *r = reinterpret_cast<VYR_STRING *>(rt::make_array(out, VYR_TYP_STRING, shape.n_dim, shape.dim, VYR_ARR_INI_ZERO));
    for (VYR_MEMINT i = 0; i < shape.n_elts; i++) VYR_StrStore(&r[i], format_one(c, x.type, data + size_t(i) * elt).c_str());
}

} // namespace vyr::interp
