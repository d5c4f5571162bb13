// The string built-ins (see builtins_text.h), and the Reader the text
// built-ins share. Each works element by element over a STRING array and
// keeps its shape; a STRING scalar gives a scalar.
//
//     STRMID('temperature', 0, 4)        # 'temp'
//     STRSPLIT('a,b,,c', ',')            # ['a', 'b', '', 'c']
#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>
#include <vector>

#include "builtins_text.h"
#include "print.h"

namespace vyr::interp {

using rt::HostError;

// ---- Reading the arguments ----------------------------------------------------

std::string Reader::arg_name(int i) const {
    const VYR_VARIABLE &v = *a.argv[i];
    std::string s = "argument " + std::to_string(i + 1);
    if (!(v.flags & VYR_V_NOT_NAMED) && v.name) s += std::string(" (") + v.name + ")";
    return s;
}

void Reader::fail(HostError e, int i, const std::string &predicate) const {
    rt::raise(e, prefix() + arg_name(i) + " " + predicate);
}

void Reader::fail(HostError e, const std::string &text) const { rt::raise(e, prefix() + text); }

const VYR_VARIABLE &Reader::defined(int i) const {
    const VYR_VARIABLE &v = *a.argv[i];
    if (v.type == VYR_TYP_UNDEF) fail(HostError::UNDEFINED, i, "is undefined.");
    return v;
}

const VYR_VARIABLE &Reader::scalar(int i) const {
    const VYR_VARIABLE &v = defined(i);
    if (v.flags & VYR_V_NOT_SCALAR) fail(HostError::NOTSCALAR, i, "must be a scalar.");
    return v;
}

const VYR_VARIABLE &Reader::strings(int i) const {
    const VYR_VARIABLE &v = defined(i);
    if (v.type != VYR_TYP_STRING) fail(HostError::REQSTR, i, "must be a string or an array of strings.");
    return v;
}

std::string_view Reader::text(int i) const {
    const VYR_VARIABLE &v = scalar(i);
    if (v.type != VYR_TYP_STRING) fail(HostError::REQSTR, i, "must be a string.");
    return rt::string_of(v.value.str);
}

int64_t Reader::integer(int i) const {
    const VYR_VARIABLE &v = scalar(i);
    if (!is_numeric_type(v.type)) fail(HostError::CONVERSION, i, "must be a whole number.");
    if (v.type == VYR_TYP_FLOAT || v.type == VYR_TYP_DOUBLE) {
        double d = scalar_as<double>(v);
        if (!(d >= -0x1p63 && d < 0x1p63)) fail(HostError::CONVERSION, i, "has no integer value.");
    }
    return scalar_as<int64_t>(v);
}

bool Reader::flag() const {
    const Builtin *b = nullptr;
    for (bool fn : {true, false})
        if (!b) b = find_builtin(name, fn);
    std::string_view full = b->keywords[0];
    bool set = false;
    for (int k = 0; k < a.n_kws; k++) {
        std::string given(a.kws[k].name);
        for (char &c : given) c = char(std::toupper(static_cast<unsigned char>(c)));
        if (given.empty() || full.substr(0, given.size()) != given)
            fail(HostError::KEYWORD, "unknown keyword " + given + "; accepted: " + std::string(full) + ".");
        const VYR_VARIABLE &v = *a.kws[k].value;
        if (v.type == VYR_TYP_UNDEF) continue;
        if (!is_number(v)) fail(HostError::NOTSCALAR, "keyword " + std::string(full) + " must be a number.");
        set = scalar_as<double>(v) != 0;
    }
    return set;
}

VYR_STRING *string_vector(VYR_VARIABLE &r, VYR_MEMINT n) {
    return reinterpret_cast<VYR_STRING *>(rt::make_array(r, VYR_TYP_STRING, 1, &n, VYR_ARR_INI_ZERO));
}

namespace {

// r = f(each string of v), v's shape.
template <class F> void each_string(VYR_VARIABLE &r, const VYR_VARIABLE &v, F f) {
    if (!is_array(v)) {
        rt::set_string(r, f(rt::string_of(v.value.str)));
        return;
    }
    const VYR_ARRAY &shape = *v.value.arr;
    auto *to = reinterpret_cast<VYR_STRING *>(rt::make_array(r, VYR_TYP_STRING, shape.n_dim, shape.dim, VYR_ARR_INI_ZERO));
    auto *from = reinterpret_cast<const VYR_STRING *>(shape.data);
    std::string out;
    for (VYR_MEMINT i = 0; i < shape.n_elts; i++) {
        out = f(rt::string_of(from[i]));
        VYR_StrStore(&to[i], out.c_str());
    }
}

bool is_blank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; }

std::string_view trimmed(std::string_view s) {
    while (!s.empty() && is_blank(s.front())) s.remove_prefix(1);
    while (!s.empty() && is_blank(s.back())) s.remove_suffix(1);
    return s;
}

} // namespace

// STRMID(s, first [, length]): from byte first (from 0), length bytes or to
// the end; what lies past the end of a string is left out.
void b_strmid(Session &, const CallArgs &a, VYR_VARIABLE *r) {
    Reader in{"STRMID", a};
    const VYR_VARIABLE &s = in.strings(0);
    int64_t first = in.integer(1);
    if (first < 0) in.fail(HostError::SUBSCRIPT, 1, "is " + std::to_string(first) + "; the first byte is 0.");
    int64_t length = INT64_MAX;
    if (a.argc > 2) {
        length = in.integer(2);
        if (length < 0) in.fail(HostError::SUBSCRIPT, 2, "is " + std::to_string(length) + "; a length is 0 or more.");
    }
    each_string(*r, s, [&](std::string_view t) {
        if (uint64_t(first) >= t.size()) return std::string();
        return std::string(t.substr(size_t(first), size_t(std::min<int64_t>(length, int64_t(t.size()) - first))));
    });
}

// STRPOS(s, sub): the byte where sub first begins in s, LONG; -1 when absent.
void b_strpos(Session &, const CallArgs &a, VYR_VARIABLE *r) {
    Reader in{"STRPOS", a};
    const VYR_VARIABLE &s = in.strings(0);
    std::string_view sub = in.text(1);
    auto pos = [&](const VYR_STRING &x) {
        size_t p = rt::string_of(x).find(sub);
        return p == std::string_view::npos ? int32_t(-1) : int32_t(p);
    };
    if (!is_array(s)) {
        set_number<int32_t>(*r, pos(s.value.str));
        return;
    }
    const VYR_ARRAY &shape = *s.value.arr;
    auto *p = reinterpret_cast<int32_t *>(rt::make_array(*r, VYR_TYP_LONG, shape.n_dim, shape.dim, VYR_ARR_INI_NOP));
    auto *from = reinterpret_cast<const VYR_STRING *>(shape.data);
    for (VYR_MEMINT i = 0; i < shape.n_elts; i++) p[i] = pos(from[i]);
}

// STRSPLIT(s [, sep]): the pieces of s as a STRING vector. Without sep, the
// runs of blanks separate and blanks at either end are dropped (so 'a  b '
// gives two pieces); with sep, each occurrence of it separates, and empty
// pieces are kept (so 'a,,b' gives three). A string with no piece at all
// (blanks only, split by blanks) gives one empty string: there are no
// empty arrays.
void b_strsplit(Session &, const CallArgs &a, VYR_VARIABLE *r) {
    Reader in{"STRSPLIT", a};
    std::string_view s = in.text(0);
    std::vector<std::string_view> pieces;
    if (a.argc < 2) {
        size_t i = 0;
        while (i < s.size()) {
            while (i < s.size() && is_blank(s[i])) i++;
            size_t start = i;
            while (i < s.size() && !is_blank(s[i])) i++;
            if (i > start) pieces.push_back(s.substr(start, i - start));
        }
    } else {
        std::string_view sep = in.text(1);
        if (sep.empty()) in.fail(HostError::CONVERSION, 1, "is empty; a separator needs at least one character.");
        size_t start = 0;
        for (;;) {
            size_t at = s.find(sep, start);
            pieces.push_back(s.substr(start, at == std::string_view::npos ? std::string_view::npos : at - start));
            if (at == std::string_view::npos) break;
            start = at + sep.size();
        }
    }
    if (pieces.empty()) pieces.push_back({});
    VYR_STRING *to = string_vector(*r, VYR_MEMINT(pieces.size()));
    for (size_t i = 0; i < pieces.size(); i++) VYR_StrStore(&to[i], std::string(pieces[i]).c_str());
}

// STRTRIM(s): without the blanks (spaces, tabs, line ends) at either end.
void b_strtrim(Session &, const CallArgs &a, VYR_VARIABLE *r) {
    Reader in{"STRTRIM", a};
    each_string(*r, in.strings(0), [](std::string_view t) { return std::string(trimmed(t)); });
}

// STRUPCASE, STRLOWCASE: the ASCII letters changed; other bytes (UTF-8
// included) as they are.
template <bool Upper> void change_case(const char *name, const CallArgs &a, VYR_VARIABLE *r) {
    Reader in{name, a};
    each_string(*r, in.strings(0), [](std::string_view t) {
        std::string s(t);
        for (char &c : s)
            if (c >= 0) c = char(Upper ? std::toupper(c) : std::tolower(c));
        return s;
    });
}
void b_strupcase(Session &, const CallArgs &a, VYR_VARIABLE *r) { change_case<true>("STRUPCASE", a, r); }
void b_strlowcase(Session &, const CallArgs &a, VYR_VARIABLE *r) { change_case<false>("STRLOWCASE", a, r); }

// STRJOIN(v [, sep]): the elements of v in storage order, sep between them
// (none by default). Numbers are written as PRINT writes them.
void b_strjoin(Session &, const CallArgs &a, VYR_VARIABLE *r) {
    Reader in{"STRJOIN", a};
    const VYR_VARIABLE &v = in.defined(0);
    if (is_struct(v)) in.fail(HostError::CONVERSION, 0, "is a structure; STRJOIN joins strings or numbers.");
    std::string_view sep = a.argc > 1 ? in.text(1) : std::string_view();
    std::string out;
    const char *p = element_data(v);
    size_t elt = size_t(rt::type_size(v.type));
    for (VYR_MEMINT i = 0, n = element_count(v); i < n; i++) {
        if (i) out.append(sep);
        if (v.type == VYR_TYP_STRING) {
            out.append(rt::string_of(*reinterpret_cast<const VYR_STRING *>(p + size_t(i) * elt)));
        } else {
            VYR_ALLTYPES one{};
            std::memcpy(&one, p + size_t(i) * elt, elt);
            out.append(rt::scalar_text(v.type, one));
        }
    }
    rt::set_string(*r, out);
}

// STRREPLACE(s, old, new): every occurrence of old, from the left and not
// overlapping, replaced by new.
void b_strreplace(Session &, const CallArgs &a, VYR_VARIABLE *r) {
    Reader in{"STRREPLACE", a};
    const VYR_VARIABLE &s = in.strings(0);
    std::string_view from = in.text(1), to = in.text(2);
    if (from.empty()) in.fail(HostError::CONVERSION, 1, "is empty; there is nothing to replace.");
    each_string(*r, s, [&](std::string_view t) {
        std::string out;
        size_t start = 0;
        for (size_t at; (at = t.find(from, start)) != std::string_view::npos; start = at + from.size()) {
            out.append(t.substr(start, at - start));
            out.append(to);
        }
        out.append(t.substr(start));
        return out;
    });
}

} // namespace vyr::interp
