// The text of values for PRINT and INFO (see print.h).
//
// Numbers are written by the runtime's scalar_text, the one place that
// decides how a number reads; this file only lays the elements out.
#include "print.h"

#include "runtime.h"
#include "value.h"

namespace vyr::interp {

namespace {

void append_element(std::string &out, int type, const char *p, bool quoted) {
    if (type == VYR_TYP_STRING) {
        std::string_view s = rt::string_of(*reinterpret_cast<const VYR_STRING *>(p));
        if (!quoted) {
            out.append(s);
            return;
        }
        out += '\'';
        for (char c : s) {
            if (c == '\'') out += '\'';
            out += c;
        }
        out += '\'';
        return;
    }
    VYR_ALLTYPES one{};
    std::memcpy(&one, p, size_t(rt::type_size(type)));
    out.append(rt::scalar_text(type, one));
}

void append_struct(std::string &out, const VYR_VARIABLE &s) {
    VYR_StructDefPtr d = s.value.s.sdef;
    out += '{';
    for (int i = 0, n = rt::struct_field_count(d); i < n; i++) {
        if (i) out += ", ";
        out.append(rt::struct_field_name(d, i));
        out += ": ";
        Scratch f;
        rt::struct_get_field(f.v, s, i);
        append_literal(out, f.v);
    }
    out += '}';
}

// Elements [from, from + count of dimension k and below) in brackets.
void append_nested(std::string &out, const VYR_VARIABLE &v, int k, VYR_MEMINT from, VYR_MEMINT span) {
    const VYR_ARRAY &a = *v.value.arr;
    size_t elt = size_t(rt::type_size(v.type));
    out += '[';
    VYR_MEMINT inner = span / a.dim[k];
    for (VYR_MEMINT i = 0; i < a.dim[k]; i++) {
        if (i) out += ", ";
        if (k == 0) append_element(out, v.type, a.data + (from + i) * elt, true);
        else append_nested(out, v, k - 1, from + i * inner, inner);
    }
    out += ']';
}

} // namespace

void append_print(std::string &out, const VYR_VARIABLE &v) {
    if (v.type == VYR_TYP_STRUCT) {
        append_struct(out, v);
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
    }
}

void append_literal(std::string &out, const VYR_VARIABLE &v) {
    if (v.type == VYR_TYP_STRUCT) append_struct(out, v);
    else if (!is_array(v)) append_element(out, v.type, reinterpret_cast<const char *>(&v.value), true);
    else append_nested(out, v, v.value.arr->n_dim - 1, 0, v.value.arr->n_elts);
}

std::string info_line(const VYR_VARIABLE &v) {
    std::string line = VYR_VarName(const_cast<VYR_VPTR>(&v));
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

} // namespace vyr::interp
