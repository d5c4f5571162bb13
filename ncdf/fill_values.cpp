// A _FillValue of another type than its variable's, written in the
// variable's type when that type holds every value exactly (fill_values.h).
#include "fill_values.h"

#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "messages.h"
#include "types.h"

namespace {

bool is_text(nc_type t) { return t == NC_CHAR || t == NC_STRING; }
bool is_real(nc_type t) { return t == NC_FLOAT || t == NC_DOUBLE; }

// The range of an integer type, as long doubles, which hold both ends of
// every one exactly.
struct int_range {
    long double lo, hi;
};

int_range range_of(nc_type t) {
    switch (t) {
    case NC_BYTE: return {-128.0L, 127.0L};
    case NC_UBYTE: return {0.0L, 255.0L};
    case NC_SHORT: return {-32768.0L, 32767.0L};
    case NC_USHORT: return {0.0L, 65535.0L};
    case NC_INT: return {-2147483648.0L, 2147483647.0L};
    case NC_UINT: return {0.0L, 4294967295.0L};
    case NC_INT64: return {-9223372036854775808.0L, 9223372036854775807.0L};
    default: return {0.0L, 18446744073709551615.0L}; // NC_UINT64
    }
}

// Whether own holds x exactly. A FLOAT holds every double of its range as
// its nearest value (1e20 is the FLOAT 1e20), and NaN and the infinities.
bool holds(nc_type own, long double x, bool integral_source) {
    if (own == NC_DOUBLE) return !integral_source || static_cast<long double>(static_cast<double>(x)) == x;
    if (own == NC_FLOAT) {
        if (integral_source) return static_cast<long double>(static_cast<float>(x)) == x;
        return std::isnan(x) || std::isinf(x) || std::fabs(x) <= FLT_MAX;
    }
    const int_range r = range_of(own);
    return std::isfinite(x) && x == std::trunc(x) && x >= r.lo && x <= r.hi;
}

[[noreturn]] void refuse(int cdfid, int varid, const char *text, nc_type from, nc_type own) {
    char name[NC_MAX_NAME + 1] = "";
    if (nc_inq_varname(cdfid, varid, name) != NC_NOERR) name[0] = '\0';
    ncdf_raise(VYR_M_NCDF_FILL_NOT_HELD, text, dataname(from), dataname(own), name);
}

// Checks the n values (integers in ints, or reals in reals) against own and
// writes them in it.
int put_checked(int cdfid, int varid, nc_type own, nc_type from, size_t n, const long long *ints,
                const double *reals) {
    for (size_t i = 0; i < n; i++) {
        const long double x = ints ? static_cast<long double>(ints[i]) : static_cast<long double>(reals[i]);
        if (holds(own, x, ints != nullptr)) continue;
        char text[48];
        if (ints)
            std::snprintf(text, sizeof text, "%lld", ints[i]);
        else
            std::snprintf(text, sizeof text, "%g", std::isnan(reals[i]) ? NAN : reals[i]); // "nan", as printed
        refuse(cdfid, varid, text, from, own);
    }
    return ints ? nc_put_att_longlong(cdfid, varid, _FillValue, own, n, ints)
                : nc_put_att_double(cdfid, varid, _FillValue, own, n, reals);
}

// The text of a value for the message: the first characters of a string.
void text_of(VYR_VPTR value, char *out, size_t room) {
    const VYR_STRING *s = (value->flags & VYR_V_ARR) ? reinterpret_cast<const VYR_STRING *>(value->value.arr->data)
                                                      : &value->value.str;
    std::snprintf(out, room, "'%.40s'", s->slen ? s->s : "");
}

} // namespace

bool fill_in_own_type(int cdfid, int varid, const char *name, nc_type xtype, nc_type *own) {
    if (varid == NC_GLOBAL || std::strcmp(name, _FillValue) != 0) return false;
    return nc_inq_vartype(cdfid, varid, own) == NC_NOERR && *own != xtype;
}

int fill_put_host(int cdfid, int varid, nc_type own, nc_type xtype, VYR_VPTR value, size_t n) {
    if (is_text(xtype) || is_text(own)) {
        char text[48] = "";
        if (value->type == VYR_TYP_STRING)
            text_of(value, text, sizeof text);
        else
            std::snprintf(text, sizeof text, "of %zu elements", n);
        refuse(cdfid, varid, text, xtype, own);
    }
    // Every host number reaches INT64 or DOUBLE exactly; a BYTE attribute's
    // host bytes are signed in the file.
    const bool integral = !is_real(xtype);
    VYR_VPTR wide = VYR_VarTypeConvert(value, integral ? VYR_TYP_INT64 : VYR_TYP_DOUBLE);
    const void *data = (wide->flags & VYR_V_ARR) ? static_cast<const void *>(wide->value.arr->data) : &wide->value;
    int code;
    if (integral) {
        VYR_VPTR room = nullptr;
        auto *ints = reinterpret_cast<long long *>(
            VYR_MakeTempVector(VYR_TYP_INT64, static_cast<VYR_MEMINT>(n), VYR_ARR_INI_NOP, &room));
        const auto *got = static_cast<const int64_t *>(data);
        for (size_t i = 0; i < n; i++) ints[i] = xtype == NC_BYTE && got[i] > 127 ? got[i] - 256 : got[i];
        code = put_checked(cdfid, varid, own, xtype, n, ints, nullptr);
        VYR_Deltmp(room);
    } else {
        code = put_checked(cdfid, varid, own, xtype, n, nullptr, static_cast<const double *>(data));
    }
    if (wide != value) VYR_Deltmp(wide);
    return code;
}

int fill_copy(int in_cdfid, int in_varid, nc_type xtype, size_t n, int out_cdfid, int out_varid, nc_type own) {
    if (is_text(xtype) || is_text(own)) {
        char text[48] = "";
        std::snprintf(text, sizeof text, "of %zu elements", n);
        refuse(out_cdfid, out_varid, text, xtype, own);
    }
    const bool integral = !is_real(xtype);
    VYR_VPTR room = nullptr;
    char *buf = VYR_MakeTempVector(integral ? VYR_TYP_INT64 : VYR_TYP_DOUBLE, static_cast<VYR_MEMINT>(n ? n : 1), VYR_ARR_INI_NOP,
                                   &room);
    int code = integral ? nc_get_att_longlong(in_cdfid, in_varid, _FillValue, reinterpret_cast<long long *>(buf))
                        : nc_get_att_double(in_cdfid, in_varid, _FillValue, reinterpret_cast<double *>(buf));
    if (code == NC_NOERR)
        code = integral ? put_checked(out_cdfid, out_varid, own, xtype, n, reinterpret_cast<long long *>(buf), nullptr)
                        : put_checked(out_cdfid, out_varid, own, xtype, n, nullptr, reinterpret_cast<double *>(buf));
    VYR_Deltmp(room);
    return code;
}
