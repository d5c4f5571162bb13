// The string built-ins (see builtins_text.h). Each works element by element over a STRING array and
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

const VYR_VARIABLE &strings(const CallArgs &a, int i) {
    const VYR_VARIABLE &v = defined(a, i);
    if (v.type != VYR_TYP_STRING) arg_error(HostError::REQSTR, i, v, "must be a string or an array of strings.");
    return v;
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
    const VYR_VARIABLE &s = strings(a, 0);
    int64_t first = integer(a, 1);
    if (first < 0) arg_error(HostError::SUBSCRIPT, 1, *a.argv[1], "is " + std::to_string(first) + "; the first byte is 0.");
    int64_t length = INT64_MAX;
    if (a.argc > 2) {
        length = integer(a, 2);
        if (length < 0) arg_error(HostError::SUBSCRIPT, 2, *a.argv[2], "is " + std::to_string(length) + "; a length is 0 or more.");
    }
    each_string(*r, s, [&](std::string_view t) {
        if (uint64_t(first) >= t.size()) return std::string();
        return std::string(t.substr(size_t(first), size_t(std::min<int64_t>(length, int64_t(t.size()) - first))));
    });
}

// STRPOS(s, sub): the byte where sub first begins in s, LONG; -1 when absent.
void b_strpos(Session &, const CallArgs &a, VYR_VARIABLE *r) {
    const VYR_VARIABLE &s = strings(a, 0);
    std::string_view sub = text(a, 1);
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
    std::string_view s = text(a, 0);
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
        std::string_view sep = text(a, 1);
        if (sep.empty()) arg_error(HostError::CONVERSION, 1, *a.argv[1], "is empty; a separator needs at least one character.");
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
    each_string(*r, strings(a, 0), [](std::string_view t) { return std::string(trimmed(t)); });
}

// STRUPCASE, STRLOWCASE: the ASCII letters changed; other bytes (UTF-8
// included) as they are.
template <bool Upper> void change_case(const CallArgs &a, VYR_VARIABLE *r) {
    each_string(*r, strings(a, 0), [](std::string_view t) {
        std::string s(t);
        for (char &c : s)
            if (c >= 0) c = char(Upper ? std::toupper(c) : std::tolower(c));
        return s;
    });
}
void b_strupcase(Session &, const CallArgs &a, VYR_VARIABLE *r) { change_case<true>(a, r); }
void b_strlowcase(Session &, const CallArgs &a, VYR_VARIABLE *r) { change_case<false>(a, r); }

// STRJOIN(v [, sep]): the elements of v in storage order, sep between them
// (none by default). Numbers are written as PRINT writes them.
void b_strjoin(Session &, const CallArgs &a, VYR_VARIABLE *r) {
    const VYR_VARIABLE &v = defined(a, 0);
    if (is_struct(v)) arg_error(HostError::CONVERSION, 0, *a.argv[0], "is a structure; STRJOIN joins strings or numbers.");
    std::string_view sep = a.argc > 1 ? text(a, 1) : std::string_view();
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
    const VYR_VARIABLE &s = strings(a, 0);
    std::string_view from = text(a, 1), to = text(a, 2);
    if (from.empty()) arg_error(HostError::CONVERSION, 1, *a.argv[1], "is empty; there is nothing to replace.");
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
