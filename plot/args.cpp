// Reading the arguments and keywords of the plotting routines: numbers as
// doubles, vectors, fields, texts, ranges and the picture size. Each reader
// ends the call with a message that names the argument when the value does
// not fit.
//
//     numbers z = read_field(argv[0], "z");     // IMAGE: z must be a 2-D array; it has ...
#include <cmath>
#include <algorithm>
#include <cstdio>

#include "plot.h"

namespace {

// A type without a case here is refused by default. The structure flag is not looked at, so
// read_numbers tests it separately.
bool numeric_type(int type) {
    switch (type) {
    case VYR_TYP_BYTE:
    case VYR_TYP_INT:
    case VYR_TYP_LONG:
    case VYR_TYP_FLOAT:
    case VYR_TYP_DOUBLE:
    case VYR_TYP_INT64: return true;
    default: return false;
    }
}

// The structure flag is tested before the type code, so a structure is named as one whatever its
// type code.
const char *type_word(const VYR_VARIABLE *v) {
    if (v->flags & VYR_V_STRUCT) return "a structure";
    switch (v->type) {
    case VYR_TYP_UNDEF: return "undefined";
    case VYR_TYP_STRING: return "a string";
    default: return "of this type";
    }
}

// "[1, 5]" of a short vector, for messages.
const char *list_words(const numbers &a, char *buf, size_t size) {
    size_t at = 0;
    at += std::snprintf(buf, size, "[");
    // snprintf returns the length it wanted, so at can pass size when the text is cut; testing at
    // < size keeps size - at from wrapping round. Five values 1 to 5 give "[1, 2, 3, 4, ...]".
    for (VYR_MEMINT i = 0; i < a.n && i < 4 && at < size; i++)
        at += std::snprintf(buf + at, size - at, "%s%g", i ? ", " : "", a.v[i]);
    if (at < size) std::snprintf(buf + at, size - at, a.n > 4 ? ", ...]" : "]");
    return buf;
}

} // namespace

const char *count_words(long long n, char *buf, size_t size) {
    std::snprintf(buf, size, "%lld element%s", n, n == 1 ? "" : "s");
    return buf;
}

// A 4 by 5 array gives "2 dimensions (4 x 5)".
const char *shape_words(const numbers &a, char *buf, size_t size) {
    if (a.n_dim == 0) {
        std::snprintf(buf, size, "no dimension (a scalar)");
        return buf;
    }
    size_t at = std::snprintf(buf, size, "%d dimension%s (", a.n_dim, a.n_dim == 1 ? "" : "s");
    for (int i = 0; i < a.n_dim && at < size; i++)
        at += std::snprintf(buf + at, size - at, "%s%lld", i ? " x " : "", static_cast<long long>(a.dim[i]));
    if (at < size) std::snprintf(buf + at, size - at, ")");
    return buf;
}

// The result owns no data: a.v points into the variable that the conversion returned and is good
// only while that lives. A scalar comes back with n 1 and n_dim 0, which tells it from a
// one-element array.
numbers read_numbers(VYR_VPTR v, const char *label) {
    if (!numeric_type(v->type) || (v->flags & VYR_V_STRUCT))
        PLOT_FAIL(VYR_M_PLOT_NOTNUMERIC, label, type_word(v));
    VYR_VPTR d = VYR_VarTypeConvert(v, VYR_TYP_DOUBLE);
    numbers a{};
    if (d->flags & VYR_V_ARR) {
        const VYR_ARRAY *arr = d->value.arr;
        a.v = reinterpret_cast<const double *>(arr->data);
        a.n = arr->n_elts;
        a.n_dim = arr->n_dim;
        for (int i = 0; i < arr->n_dim; i++) a.dim[i] = arr->dim[i];
    } else {
        a.v = &d->value.d;
        a.n = 1;
    }
    return a;
}

// A scalar passes too, as one value with n_dim 0.
numbers read_vector(VYR_VPTR v, const char *label) {
    numbers a = read_numbers(v, label);
    if (a.n_dim > 1) {
        char shape[128];
        PLOT_FAIL(VYR_M_PLOT_NOTVECTOR, label, shape_words(a, shape, sizeof shape));
    }
    return a;
}

void drop_unit_dims(numbers *a) {
    // Going from the last dimension down, a removal shifts only dimensions already looked at. 1 x
    // 10 x 1 x 20 becomes 10 x 20, while 1 x 10 x 1 stops at 1 x 10. The data stay put, since a
    // dimension of 1 does not change the element order.
    for (int i = a->n_dim - 1; i >= 0 && a->n_dim > 2; i--) {
        if (a->dim[i] != 1) continue;
        for (int k = i; k + 1 < a->n_dim; k++) a->dim[k] = a->dim[k + 1];
        a->n_dim--;
    }
}

numbers read_field(VYR_VPTR v, const char *label) {
    numbers a = read_numbers(v, label);
    drop_unit_dims(&a);
    if (a.n_dim != 2) {
        char shape[128];
        // The shape in the message is the one left after unit dimensions were dropped.
        PLOT_FAIL(VYR_M_PLOT_NOT2D, label, shape_words(a, shape, sizeof shape));
    }
    return a;
}

const char *read_text(VYR_VPTR v) {
    if (v->type != VYR_TYP_STRING || (v->flags & VYR_V_NOT_SCALAR)) VYR_MessageVE_REQSTR(v, VYR_MSG_ERROR);
    // An empty string gives a literal "", so its pointer is never used; other texts still belong
    // to the variable.
    return v->value.str.slen ? v->value.str.s : "";
}

void read_range(VYR_VPTR v, const char *label, double out[2]) {
    numbers a = read_vector(v, label);
    char given[160];
    // The count is tested first, so a.v[1] is read only when it exists. Equal or falling limits
    // are refused.
    if (a.n != 2 || !std::isfinite(a.v[0]) || !std::isfinite(a.v[1]) || !(a.v[0] < a.v[1]))
        PLOT_FAIL(VYR_M_PLOT_BADRANGE, label, list_words(a, given, sizeof given));
    out[0] = a.v[0];
    out[1] = a.v[1];
}

void read_size(VYR_VPTR v, int *width, int *height) {
    numbers a = read_vector(v, "SIZE");
    char given[160];
    bool fits = a.n == 2;
    // Range and wholeness are settled before the casts to int below; 640.5 or 8193 is refused.
    for (int i = 0; fits && i < 2; i++)
        fits = std::isfinite(a.v[i]) && a.v[i] >= 16 && a.v[i] <= 8192 && a.v[i] == std::floor(a.v[i]);
    if (!fits) PLOT_FAIL(VYR_M_PLOT_BADSIZE, list_words(a, given, sizeof given));
    *width = static_cast<int>(a.v[0]);
    *height = static_cast<int>(a.v[1]);
}

void require_finite(const numbers &a, const char *label) {
    for (VYR_MEMINT i = 0; i < a.n; i++) {
        if (std::isfinite(a.v[i])) continue;
        char at[32];
        std::snprintf(at, sizeof at, "%lld", static_cast<long long>(i));
        PLOT_FAIL(VYR_M_PLOT_NOTFINITE, label, at);
    }
}

void require_monotonic(const numbers &a, const char *label) {
    // NaN must be ruled out first, because comparisons with it are false and would be reported as
    // a break in order.
    require_finite(a, label);
    if (a.n < 2) return;
    // The first pair sets the direction for the rest. In 1, 3, 2 the element at index 2 fails; in
    // 1, 1 the one at index 1 does, as equal neighbours fit neither direction.
    bool rising = a.v[1] > a.v[0];
    for (VYR_MEMINT i = 1; i < a.n; i++) {
        if (rising ? a.v[i] > a.v[i - 1] : a.v[i] < a.v[i - 1]) continue;
        char at[32];
        std::snprintf(at, sizeof at, "%lld", static_cast<long long>(i));
        PLOT_FAIL(VYR_M_PLOT_NOTMONOTONIC, label, at);
    }
}

// Returns how many pointers were stored. Elements beyond max are dropped without a message, and a
// scalar fills out[0] without looking at max, so out needs room for one at least.
int read_texts(VYR_VPTR v, const char **out, int max) {
    if (v->type != VYR_TYP_STRING || (v->flags & VYR_V_STRUCT)) VYR_MessageVE_REQSTR(v, VYR_MSG_ERROR);
    if (!(v->flags & VYR_V_ARR)) {
        out[0] = read_text(v);
        return 1;
    }
    const VYR_ARRAY *arr = v->value.arr;
    const VYR_STRING *s = reinterpret_cast<const VYR_STRING *>(arr->data);
    // The minimum is taken in the wide type, before the cast can cut a large count.
    int n = static_cast<int>(std::min<VYR_MEMINT>(arr->n_elts, max));
    for (int i = 0; i < n; i++) out[i] = s[i].slen ? s[i].s : "";
    return n;
}
