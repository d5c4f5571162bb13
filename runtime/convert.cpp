// Conversions between host types, with the language's rules and no
// undefined behaviour: a float becomes an integer by truncation toward zero
// (NaN, infinities and values beyond the INT64 range give 0), an integer is
// then wrapped to the target width; a string becomes a number only when its
// whole text, blanks aside, is one.
//
//     VYR_VPTR l = VYR_VarTypeConvert(v, VYR_TYP_LONG);  // v itself when LONG
//     if (l != v) VYR_Deltmp(l);
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <type_traits>

#include "internal.h"

namespace vyr::rt {

using namespace detail;

namespace {

int64_t float_to_i64(double d) {
    // The upper bound is exclusive because 2^63 is one past the largest int64_t, while -2^63 is
    // itself representable. The test is negated as a whole so that NaN, which fails each
    // comparison, takes the early return instead of reaching the cast.
    if (!(d >= -0x1p63 && d < 0x1p63)) return 0; // NaN too
    return static_cast<int64_t>(d);
}

// Doubles past the largest float round to infinity, as IEEE says, but a C++
// cast of them would be undefined.
float double_to_float(double d) {
    // Exactly halfway between FLT_MAX and 2^128, a tie that rounds to even and so to infinity,
    // hence >= and <= below. NaN fails both tests and passes through the cast as NaN.
    constexpr double overflow = 0x1.ffffffp127; // FLT_MAX plus half an ulp
    if (d >= overflow) return HUGE_VALF;
    if (d <= -overflow) return -HUGE_VALF;
    return static_cast<float>(d);
}

// Converts one element. A floating source bound for an integer goes through int64_t first, so
// 300.7 to BYTE truncates to 300 and wraps to 44, and -1.5 gives 255.
template <class D, class S> D convert_one(S s) {
    if constexpr (std::is_floating_point_v<S>) {
        if constexpr (std::is_same_v<D, float>) return double_to_float(static_cast<double>(s));
        else if constexpr (std::is_same_v<D, double>) return static_cast<double>(s);
        else return static_cast<D>(float_to_i64(static_cast<double>(s))); // modular since C++20
    } else {
        return static_cast<D>(static_cast<int64_t>(s));
    }
}

// Turns a run-time type code into a C++ type by calling f with a zero of that type; callers use
// only decltype of the argument. A code that is not numeric ends the process, so strings and
// structures must be dealt with before.
template <class F> void with_numeric(int type, F &&f) {
    switch (type) {
    case VYR_TYP_BYTE: f(uint8_t{}); break;
    case VYR_TYP_INT: f(int16_t{}); break;
    case VYR_TYP_LONG: f(int32_t{}); break;
    case VYR_TYP_FLOAT: f(float{}); break;
    case VYR_TYP_DOUBLE: f(double{}); break;
    case VYR_TYP_INT64: f(int64_t{}); break;
    default: VYR_ASSERT(!"a numeric type");
    }
}

// The two nested dispatches settle both types once, outside the loop, so no element pays for a
// switch. Both buffers must hold n elements of their types.
void convert_numbers(const char *src, int st, char *dst, int dt, VYR_MEMINT n) {
    with_numeric(st, [&](auto s_tag) {
        using S = decltype(s_tag);
        with_numeric(dt, [&](auto d_tag) {
            using D = decltype(d_tag);
            const S *s = reinterpret_cast<const S *>(src);
            D *d = reinterpret_cast<D *>(dst);
            for (VYR_MEMINT i = 0; i < n; i++) d[i] = convert_one<D>(s[i]);
        });
    });
}

bool is_blank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; }

// Reads the whole of text (blanks aside) as a number of type dt into out.
bool parse_number(std::string_view text, int dt, char *out) {
    while (!text.empty() && is_blank(text.front())) text.remove_prefix(1);
    while (!text.empty() && is_blank(text.back())) text.remove_suffix(1);
    std::string_view body = text;
    if (!body.empty() && body[0] == '+') {
        body.remove_prefix(1); // from_chars takes a '-' only
        // With the plus removed, "+-5" would otherwise be read as -5.
        if (!body.empty() && body[0] == '-') return false;
    }
    if (body.empty()) return false;
    const char *b = body.data(), *e = body.data() + body.size();

    // The integer reading comes first because a double would lose digits: 9007199254740993 has no
    // exact double. Text such as "12.5" stops before e, and integers beyond INT64 report an error;
    // both go on to the floating-point readings.
    int64_t i;
    auto ri = std::from_chars(b, e, i);
    if (ri.ec == std::errc() && ri.ptr == e) {
        with_numeric(dt, [&](auto tag) { *reinterpret_cast<decltype(tag) *>(out) = convert_one<decltype(tag)>(i); });
        return true;
    }
    // Reading straight into a float rounds once; going through a double could round twice. A value
    // out of float's range, such as "1e39", falls through to the double reading, and
    // double_to_float then makes it infinity.
    if (dt == VYR_TYP_FLOAT) {
        float f;
        auto rf = std::from_chars(b, e, f);
        if (rf.ptr != e) return false;
        if (rf.ec == std::errc()) {
            std::memcpy(out, &f, sizeof f);
            return true;
        }
    }
    double d;
    auto rd = std::from_chars(b, e, d);
    if (rd.ptr != e) return false;
    if (rd.ec == std::errc::result_out_of_range) {
        // Too large or too small for a double: strtod gives the infinity or
        // the zero of the right sign.
        std::string copy(body);
        // from_chars leaves d unset when the result is out of range. The copy is there because
        // strtod needs a terminating zero, which a string_view does not promise.
        d = std::strtod(copy.c_str(), nullptr);
    } else if (rd.ec != std::errc()) {
        return false;
    }
    // An integer target truncates here: "12.7" as LONG stores 12, and "1e3" as INT stores 1000.
    with_numeric(dt, [&](auto tag) { *reinterpret_cast<decltype(tag) *>(out) = convert_one<decltype(tag)>(d); });
    return true;
}

std::string quoted(std::string_view s) {
    // 37 characters and three dots keep the quoted part at 40.
    if (s.size() > 40) return "'" + std::string(s.substr(0, 37)) + "...'";
    return "'" + std::string(s) + "'";
}

// With a subject the message names the variable. Without one the sentence stands alone, and its
// first letter is a capital only when no routine prefix precedes it.
[[noreturn]] void conversion_error(const VYR_VARIABLE *subject, int type, const std::string &why) {
    std::string target(type_name(type));
    if (subject) value_error(HostError::CONVERSION, subject, "cannot be converted to " + target + " (" + why + ").");
    std::string prefix = routine_prefix();
    raise(HostError::CONVERSION, prefix + (prefix.empty() ? "C" : "c") + "annot convert to " + target + ": " + why + ".");
}

[[noreturn]] void undefined_error(const VYR_VARIABLE *subject) {
    if (subject) value_error(HostError::UNDEFINED, subject, "is undefined.");
    std::string prefix = routine_prefix();
    raise(HostError::UNDEFINED, prefix + (prefix.empty() ? "The" : "the") + " value is undefined.");
}

// The storage of v's elements and their count (a scalar is its own value).
const char *elements(const VYR_VARIABLE &v, VYR_MEMINT &n) {
    // For a scalar the pointer leads into v itself, so it is good only while v stays in place and
    // unchanged.
    if (v.flags & VYR_V_ARR) {
        n = v.value.arr->n_elts;
        return v.value.arr->data;
    }
    n = 1;
    return reinterpret_cast<const char *>(&v.value);
}

// Makes out of type with src's shape; returns where its elements go.
char *shaped_like(VYR_VARIABLE &out, const VYR_VARIABLE &src, int type) {
    // Numeric array elements are left unset, so the caller must write each one. String slots must
    // start empty, since store_text frees the old text: make_array_value zeroes them in an array,
    // and a scalar relies on out being a zeroed Fresh value.
    if (src.flags & VYR_V_ARR) {
        const VYR_ARRAY *a = src.value.arr;
        return make_array_value(out, type, a->n_dim, a->dim, VYR_ARR_INI_NOP);
    }
    out.type = static_cast<uint8_t>(type);
    return reinterpret_cast<char *>(&out.value);
}

// STRING of a BYTE array: the text of each run along the first dimension,
// up to its first zero byte.
void byte_runs(VYR_VARIABLE &out, const VYR_VARIABLE &src) {
    const VYR_ARRAY *a = src.value.arr;
    VYR_MEMINT run = a->dim[0];
    // A BYTE array of dimensions [5, 3] has 15 elements, so n is 3 and the result is a STRING
    // array of [3], each text taken from 5 bytes.
    VYR_MEMINT n = a->n_elts / run;
    VYR_STRING *dst;
    // A single dimension leaves none for the result, which becomes a scalar string; n is then 1
    // and the loop fills just that slot.
    if (a->n_dim == 1) {
        out.type = VYR_TYP_STRING;
        dst = &out.value.str;
    } else {
        dst = reinterpret_cast<VYR_STRING *>(make_array_value(out, VYR_TYP_STRING, a->n_dim - 1, a->dim + 1, VYR_ARR_INI_ZERO));
    }
    for (VYR_MEMINT i = 0; i < n; i++) {
        const char *p = a->data + i * run;
        const void *z = std::memchr(p, 0, static_cast<size_t>(run));
        // A run without a zero byte is taken whole, so the search never reads into the next run.
        size_t len = z ? size_t(static_cast<const char *>(z) - p) : size_t(run);
        store_text(dst[i], std::string_view(p, len));
    }
    if (a->n_dim == 1 && out.value.str.s) out.flags |= VYR_V_DYNAMIC;
}

// Builds the converted value in out, which must be fresh and zeroed. An error may leave out half
// built, so the callers hold it in a Fresh that frees it. A null subject means that messages name
// no variable.
void convert_into(VYR_VARIABLE &out, const VYR_VARIABLE &src, int type, const VYR_VARIABLE *subject) {
    VYR_ASSERT(type == VYR_TYP_STRING || type == VYR_TYP_STRUCT || is_numeric(type));
    if (src.type == VYR_TYP_UNDEF) undefined_error(subject);
    // This is the one way through for a structure; past this point a STRUCT on either side is an
    // error.
    if (src.type == type) {
        copy_value(out, src);
        return;
    }
    if (src.type == VYR_TYP_STRUCT) conversion_error(subject, type, "it is a structure");
    if (type == VYR_TYP_STRUCT) conversion_error(subject, type, "only structures are structures");

    VYR_MEMINT n;
    const char *from = elements(src, n);
    if (type == VYR_TYP_STRING) {
        // Only BYTE arrays are read as characters. A scalar BYTE takes the general path below and
        // becomes the text of its number.
        if (src.type == VYR_TYP_BYTE && (src.flags & VYR_V_ARR)) {
            byte_runs(out, src);
            return;
        }
        auto *to = reinterpret_cast<VYR_STRING *>(shaped_like(out, src, type));
        size_t step = size_t(type_size(src.type));
        for (VYR_MEMINT i = 0; i < n; i++) {
            VYR_ALLTYPES one{};
            // Elements lie packed at their own size, so each is copied into a zeroed union, the
            // form scalar_text takes.
            std::memcpy(&one, from + size_t(i) * step, step);
            store_text(to[i], scalar_text(src.type, one));
        }
        if (!(src.flags & VYR_V_ARR) && out.value.str.s) out.flags |= VYR_V_DYNAMIC;
        return;
    }
    char *to = shaped_like(out, src, type);
    if (src.type == VYR_TYP_STRING) {
        const auto *s = reinterpret_cast<const VYR_STRING *>(from);
        size_t step = size_t(type_size(type));
        for (VYR_MEMINT i = 0; i < n; i++) {
            // The first string that is not a number abandons the whole conversion; elements
            // already written go with out.
            if (!parse_number(string_of(s[i]), type, to + size_t(i) * step))
                conversion_error(subject, type, quoted(string_of(s[i])) + " is not a number");
        }
        return;
    }
    convert_numbers(from, src.type, to, type, n);
}

// Gives the characters themselves, not the number they spell: "AB" becomes a BYTE array of 65, 66
// with no closing zero.
void string_bytes(VYR_VARIABLE &out, const VYR_VARIABLE &src) {
    if (!(src.flags & VYR_V_ARR)) {
        std::string_view s = string_of(src.value.str);
        // An array dimension must be at least 1, so an empty string cannot become an empty array
        // and gives a scalar 0 instead.
        if (s.empty()) {
            out.type = VYR_TYP_BYTE; // value already 0
            return;
        }
        VYR_MEMINT len = VYR_MEMINT(s.size());
        std::memcpy(make_array_value(out, VYR_TYP_BYTE, 1, &len, VYR_ARR_INI_NOP), s.data(), s.size());
        return;
    }
    // A string array: one zero-padded run per string along a new first dimension.
    const VYR_ARRAY *a = src.value.arr;
    const auto *s = reinterpret_cast<const VYR_STRING *>(a->data);
    // Starting at 1 keeps the first dimension valid when all the strings are empty. For "A" and
    // "BCD" the width is 3 and the result is [3, 2], holding 65 0 0 66 67 68.
    VYR_MEMINT width = 1;
    for (VYR_MEMINT i = 0; i < a->n_elts; i++) width = std::max<VYR_MEMINT>(width, s[i].slen);
    // Checked before dims is filled: a source already at the limit would make the loop below write
    // past its end.
    if (a->n_dim >= VYR_MAX_ARRAY_DIM) VYR_Message_BADARRDNUM(VYR_MSG_ERROR);
    VYR_MEMINT dims[VYR_MAX_ARRAY_DIM];
    dims[0] = width;
    for (int i = 0; i < a->n_dim; i++) dims[i + 1] = a->dim[i];
    char *to = make_array_value(out, VYR_TYP_BYTE, a->n_dim + 1, dims, VYR_ARR_INI_ZERO);
    for (VYR_MEMINT i = 0; i < a->n_elts; i++) {
        std::string_view t = string_of(s[i]);
        if (!t.empty()) std::memcpy(to + i * width, t.data(), t.size());
    }
}

// The temporary is taken only after the conversion has succeeded, so a failing one leaves none
// behind in the frame.
VYR_VPTR converted_temp(VYR_VPTR v, int type) {
    Fresh f;
    convert_into(f.v, *v, type, v);
    VYR_VPTR t = new_temp();
    adopt(*t, f.v);
    return t;
}

} // namespace

// The result is complete before dst is touched: an error leaves dst as it was, and dst may be the
// same variable as src.
void convert_value(VYR_VARIABLE &dst, const VYR_VARIABLE &src, int type) {
    Fresh f;
    convert_into(f.v, src, type, nullptr);
    adopt(dst, f.v);
}

void convert_bytes(VYR_VARIABLE &dst, const VYR_VARIABLE &src) {
    if (src.type != VYR_TYP_STRING) {
        convert_value(dst, src, VYR_TYP_BYTE);
        return;
    }
    Fresh f;
    string_bytes(f.v, src);
    adopt(dst, f.v);
}

} // namespace vyr::rt

using namespace vyr::rt;
using namespace vyr::rt::detail;

extern "C" {

// A string converted to BYTE is parsed as a number here, so "65" gives 65, whereas VYR_CvtByte
// gives the two bytes 54, 53.
VYR_VPTR VYR_VarTypeConvert(VYR_VPTR v, int type) {
    return host_op([&]() -> VYR_VPTR {
        VYR_ASSERT(v);
        if (v->type == type) return v;
        return converted_temp(v, type);
    });
}

// A BYTE argument comes back as itself, not as a copy, so a caller must compare pointers before
// freeing the result.
VYR_VPTR VYR_CvtByte(int argc, VYR_VPTR *argv) {
    return host_op([&]() -> VYR_VPTR {
        VYR_ASSERT(argc == 1 && argv && argv[0]);
        VYR_VPTR v = argv[0];
        if (v->type == VYR_TYP_BYTE) return v;
        if (v->type != VYR_TYP_STRING) return converted_temp(v, VYR_TYP_BYTE);
        Fresh f;
        string_bytes(f.v, *v);
        VYR_VPTR t = new_temp();
        adopt(*t, f.v);
        return t;
    });
}

void VYR_VarEnsureSimple(VYR_VPTR v) {
    return host_op([&]() -> void {
        VYR_ASSERT(v);
        // Tested first, so an undefined variable is reported as undefined and not as a wrong
        // shape.
        if (v->type == VYR_TYP_UNDEF) undefined_error(v);
        if (v->flags & VYR_V_NOT_SCALAR) value_error(HostError::NOTSCALAR, v, "must be a scalar.");
    });
}

// Reads the value without making a temporary, so the caller has nothing to free. The scalar check
// must come first, since the cases below read v->value directly.
int32_t VYR_LongScalar(VYR_VPTR v) {
    return host_op([&]() -> int32_t {
        VYR_VarEnsureSimple(v);
        switch (v->type) {
        case VYR_TYP_LONG: return v->value.l;
        case VYR_TYP_STRING: {
            int32_t out;
            if (!parse_number(string_of(v->value.str), VYR_TYP_LONG, reinterpret_cast<char *>(&out)))
                conversion_error(v, VYR_TYP_LONG, quoted(string_of(v->value.str)) + " is not a number");
            return out;
        }
        // The usual rules apply: a DOUBLE 3.9 gives 3, NaN gives 0, and an INT64 of 4294967301
        // wraps to 5.
        default: {
            int32_t out;
            convert_numbers(reinterpret_cast<const char *>(&v->value), v->type, reinterpret_cast<char *>(&out),
                            VYR_TYP_LONG, 1);
            return out;
        }
        }
    });
}

} // extern "C"
