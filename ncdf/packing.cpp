// Packed data and missing values, as the CF conventions describe them:
// /DECODE on the readers masks the stored values that are missing (equal to
// _FillValue or a missing_value, or outside the valid range, all in packed
// units) and unpacks the rest as value * scale_factor + add_offset; /ENCODE
// on NCDF_VARPUT does the inverse, rounding to the nearest packed integer.
//
// Everything here is written once over the stored types and instantiated for
// each numeric netCDF type, so the masks and the arithmetic are the same for
// a byte as for a uint64. The stored values are read into a small buffer of
// the module's and decoded from there into the result, piece by piece: one
// pass over the result, and nothing of the selection's size besides it.
//
//     NCDF_VARGET, id, 'sst', sst, /DECODE, MISSING=n     ; FLOAT, NaN where missing
//     NCDF_VARPUT, id, 'sst', sst, /ENCODE                ; packed into its shorts
#include "packing.h"

#include "errors.h"
#include "messages.h"
#include "options.h"
#include "strided.h"
#include "types.h"
#include "values.h"

#include <algorithm>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <type_traits>

namespace {

// ---- The stored types ---------------------------------------------------

// Whether t holds numbers (the type table's): text is read and written as
// it is, and user-defined types are no atomic type at all.
bool is_numeric(nc_type t) {
    const ncdf_type *row = ncdf_type_of(t);
    return row && row->numeric;
}

// Calls f with a value of the C type of a numeric netCDF type.
template <typename F> decltype(auto) with_type(nc_type t, F &&f) {
    switch (t) {
    case NC_BYTE: return f(int8_t{});
    case NC_UBYTE: return f(uint8_t{});
    case NC_SHORT: return f(int16_t{});
    case NC_USHORT: return f(uint16_t{});
    case NC_INT: return f(int32_t{});
    case NC_UINT: return f(uint32_t{});
    case NC_INT64: return f(int64_t{});
    case NC_UINT64: return f(uint64_t{});
    case NC_FLOAT: return f(float{});
    default: return f(double{});
    }
}

// The type's default fill value, which unwritten elements of a file in fill
// mode hold (the type table's); false for the types that have none.
bool default_fill(nc_type t, long double *fill) {
    const ncdf_type *row = ncdf_type_of(t);
    if (!row || !row->has_fill) return false;
    *fill = row->fill;
    return true;
}

// A value of a signed type of `bits` bits as its bits read unsigned.
long double as_unsigned(long double v, int bits) { return v < 0 ? v + std::ldexp(1.0L, bits) : v; }

// ---- The attributes -----------------------------------------------------

// The variable that notes name, looked up only when a note is due.
struct var_names {
    int cdfid, varid;
    char name[NC_MAX_NAME + 1];
    const char *get() {
        if (!name[0] && nc_inq_varname(cdfid, varid, name) != NC_NOERR) std::strcpy(name, "?");
        return name;
    }
};

void note_ignored(var_names &names, const char *att, const char *why) {
    if (!ncdf_verbose()) return;
    VYR_MessageFromBlock(vyr_netcdf_msg_block, VYR_M_NCDF_DECODE_ATTIGNORED, VYR_MSG_INFO, att,
                         names.get(), why);
}

void note_type(var_names &names, const char *att, nc_type type, const char *expected) {
    if (!ncdf_verbose()) return;
    VYR_MessageFromBlock(vyr_netcdf_msg_block, VYR_M_NCDF_DECODE_ATTTYPE, VYR_MSG_INFO, att,
                         names.get(), dataname(type), expected);
}

// Reads the numbers of attribute att into v (room for max), exactly for the
// 64-bit integers. Returns how many there are: 0 when the attribute is absent,
// or unusable (not numbers, fewer than min or more than max of them), after a
// note while verbose. *type receives its type.
int read_numbers(var_names &names, const char *att, int min, int max, long double *v, nc_type *type) {
    size_t len = 0;
    if (nc_inq_att(names.cdfid, names.varid, att, type, &len) != NC_NOERR) return 0;
    if (*type == NC_CHAR || *type == NC_STRING) return note_ignored(names, att, "it holds text"), 0;
    if (!is_numeric(*type)) return note_ignored(names, att, "it holds no numbers"), 0;
    if (len < static_cast<size_t>(min) || len > static_cast<size_t>(max)) {
        const char *why = max == 1   ? "it must hold one value"
                          : max == 2 ? "it must hold two values"
                          : len == 0 ? "it holds no values"
                                     : "it holds more values than are honoured (64)";
        return note_ignored(names, att, why), 0;
    }
    int n = static_cast<int>(len), status = NC_NOERR;
    if (*type == NC_INT64) {
        long long buf[NCDF_MAX_MISSING];
        status = nc_get_att_longlong(names.cdfid, names.varid, att, buf);
        for (int i = 0; i < n; i++) v[i] = static_cast<long double>(buf[i]);
    } else if (*type == NC_UINT64) {
        unsigned long long buf[NCDF_MAX_MISSING];
        status = nc_get_att_ulonglong(names.cdfid, names.varid, att, buf);
        for (int i = 0; i < n; i++) v[i] = static_cast<long double>(buf[i]);
    } else {
        double buf[NCDF_MAX_MISSING];
        status = nc_get_att_double(names.cdfid, names.varid, att, buf);
        for (int i = 0; i < n; i++) v[i] = buf[i];
    }
    if (status != NC_NOERR) return note_ignored(names, att, "it cannot be read"), 0;
    return n;
}

// An attribute of the mask family (fill, missing and valid values), whose
// type is the variable's. Under _Unsigned its values are bits of the signed
// type, read as unsigned; one given in the unsigned type is taken as it is.
int read_mask(var_names &names, const ncdf_packing &pk, const char *att, int min, int max, long double *v) {
    nc_type type = NC_NAT;
    int n = read_numbers(names, att, min, max, v, &type);
    if (n == 0) return 0;
    if (type != pk.stored && type != pk.view) note_type(names, att, type, dataname(pk.stored));
    if (pk.view != pk.stored && type == pk.stored) {
        const int bits = 8 * nctypelen(pk.stored);
        for (int i = 0; i < n; i++) v[i] = as_unsigned(v[i], bits);
    }
    return n;
}

// scale_factor or add_offset: one number of the unpacked type, float or
// double. *is_double tells which; any other number is used as it is.
bool read_packing(var_names &names, const char *att, double *value, bool *is_double) {
    nc_type type = NC_NAT;
    long double v[1];
    if (read_numbers(names, att, 1, 1, v, &type) == 0) return false;
    if (type != NC_FLOAT && type != NC_DOUBLE) note_type(names, att, type, "FLOAT or DOUBLE");
    *value = static_cast<double>(v[0]);
    *is_double = type == NC_DOUBLE;
    return true;
}

// _Unsigned = "true", in any case.
bool unsigned_flag(int cdfid, int varid) {
    nc_type type = NC_NAT;
    size_t len = 0;
    if (nc_inq_att(cdfid, varid, "_Unsigned", &type, &len) != NC_NOERR) return false;
    char text[8] = {};
    if (type != NC_CHAR || len < 4 || len > 5 || nc_get_att_text(cdfid, varid, "_Unsigned", text) != NC_NOERR)
        return false;
    if (len == 5 && text[4] != '\0') return false;
    for (int i = 0; i < 4; i++) text[i] = static_cast<char>(text[i] | 0x20);
    return std::memcmp(text, "true", 4) == 0;
}

} // namespace

void packing_inquire(int cdfid, int varid, const ncdf_var &var, ncdf_packing *pk) {
    std::memset(pk, 0, sizeof *pk);
    pk->stored = var.type;
    pk->view = var.type;
    pk->numeric = is_numeric(var.type);
    pk->result = VYR_TYP_FLOAT;
    pk->scale = 1;
    if (!pk->numeric) return;
    var_names names{cdfid, varid, {}};
    if (unsigned_flag(cdfid, varid)) pk->view = ncdf_type_of(var.type)->unsigned_view;

    long double v[NCDF_MAX_MISSING];
    if (read_mask(names, *pk, "_FillValue", 1, 1, v)) {
        pk->has_fill = pk->fill_given = true;
        pk->fill = v[0];
    } else if (pk->stored == pk->view) {
        pk->has_fill = default_fill(pk->stored, &pk->fill);
    } else if (default_fill(pk->stored, &pk->fill)) {
        // Unwritten elements hold the signed default's bits.
        pk->has_fill = true;
        pk->fill = as_unsigned(pk->fill, 8 * nctypelen(pk->stored));
    }
    pk->n_missing = read_mask(names, *pk, "missing_value", 1, NCDF_MAX_MISSING, pk->missing);

    // valid_range, when usable, rules; valid_min and valid_max otherwise.
    if (read_mask(names, *pk, "valid_range", 2, 2, v)) {
        pk->has_min = pk->has_max = true;
        pk->valid_min = v[0];
        pk->valid_max = v[1];
    } else {
        if ((pk->has_min = read_mask(names, *pk, "valid_min", 1, 1, v) != 0)) pk->valid_min = v[0];
        if ((pk->has_max = read_mask(names, *pk, "valid_max", 1, 1, v) != 0)) pk->valid_max = v[0];
    }

    bool scale_double = false, offset_double = false;
    pk->has_scale = read_packing(names, "scale_factor", &pk->scale, &scale_double);
    pk->has_offset = read_packing(names, "add_offset", &pk->offset, &offset_double);
    if (!pk->has_scale) pk->scale = 1;
    if (!pk->has_offset) pk->offset = 0;

    // Doubles where a float would lose digits of the stored values or of
    // the attributes.
    pk->result = ncdf_type_of(pk->view)->decoded;
    if (scale_double || offset_double) pk->result = VYR_TYP_DOUBLE;
}

namespace {

// ---- Masks in the stored domain ---------------------------------------------

// The missing-value tests of a stored type T: equality with the fill value
// or a missing value, and the valid interval [lo, hi].
template <typename T> struct typed_masks {
    bool use_fill;
    T fill;
    int n_missing;
    T missing[NCDF_MAX_MISSING];
    T lo, hi; // the type's extremes when there is no bound
};

// Whether a holds a value of T exactly (a float type takes any number,
// rounded to it). An attribute value that T cannot hold matches nothing.
template <typename T> bool exact_in(long double a, T *out) {
    if constexpr (std::is_floating_point_v<T>) {
        *out = static_cast<T>(a);
        return true;
    } else {
        if (!(a >= static_cast<long double>(std::numeric_limits<T>::min()) &&
              a <= static_cast<long double>(std::numeric_limits<T>::max()) && std::floor(a) == a))
            return false;
        *out = static_cast<T>(a);
        return true;
    }
}

// The valid interval as T values: an integer bound of a fractional value
// rounds inward (valid_min = 2.5 admits 3), and a bound beyond the type
// admits all or nothing. A bound that is NaN is no bound.
template <typename T> void set_bounds(const ncdf_packing &pk, typed_masks<T> *m) {
    using lim = std::numeric_limits<T>;
    if constexpr (std::is_floating_point_v<T>) {
        m->lo = -lim::infinity();
        m->hi = lim::infinity();
        if (pk.has_min && !std::isnan(pk.valid_min)) m->lo = static_cast<T>(pk.valid_min);
        if (pk.has_max && !std::isnan(pk.valid_max)) m->hi = static_cast<T>(pk.valid_max);
    } else {
        const long double tmin = lim::min(), tmax = lim::max();
        m->lo = lim::min();
        m->hi = lim::max();
        bool none = false;
        if (pk.has_min && !std::isnan(pk.valid_min)) {
            long double lo = std::ceil(pk.valid_min);
            if (lo > tmax) none = true;
            else if (lo > tmin) m->lo = static_cast<T>(lo);
        }
        if (pk.has_max && !std::isnan(pk.valid_max)) {
            long double hi = std::floor(pk.valid_max);
            if (hi < tmin) none = true;
            else if (hi < tmax) m->hi = static_cast<T>(hi);
        }
        if (none) { // every value fails one of the two tests
            m->lo = lim::max();
            m->hi = lim::min();
        }
    }
}

template <typename T> void make_masks(const ncdf_packing &pk, typed_masks<T> *m) {
    m->use_fill = pk.has_fill && exact_in(pk.fill, &m->fill);
    if (!m->use_fill) m->fill = T{};
    m->n_missing = 0;
    for (int i = 0; i < pk.n_missing; i++)
        if (exact_in(pk.missing[i], &m->missing[m->n_missing])) m->n_missing++;
    set_bounds(pk, m);
}

template <typename T> bool is_missing(T x, const typed_masks<T> &m) {
    bool miss = (m.use_fill & (x == m.fill)) | (x < m.lo) | (x > m.hi);
    if constexpr (std::is_floating_point_v<T>) miss |= x != x; // a stored NaN is no value either
    for (int k = 0; k < m.n_missing; k++) miss |= x == m.missing[k];
    return miss;
}

// ---- Decoding ---------------------------------------------------------------

// The type the arithmetic is done in: the result's, as Python's numpy does
// it, except that a 32-bit integer is scaled in double and rounded once.
template <typename T, typename R>
using arith_t = std::conditional_t<std::is_same_v<R, float> && !std::is_same_v<T, int32_t>, float, double>;

// Decodes n stored values. Without scale_factor the scale is 1, without
// add_offset the offset is -0.0: both leave every value as it is, -0.0
// included, so one expression serves all four cases.
template <typename T, typename R, bool ManyMissing>
int64_t decode_run(const T *in, R *out, size_t n, const typed_masks<T> &m, arith_t<T, R> scale,
                   arith_t<T, R> offset) {
    using C = arith_t<T, R>;
    // NaN is put in by a mask of bits rather than a choice between two
    // values, which the compiler turns into a branch and does not vectorize.
    using B = std::conditional_t<sizeof(R) == 4, uint32_t, uint64_t>;
    const B nan = std::bit_cast<B>(std::numeric_limits<R>::quiet_NaN());
    const bool use_fill = m.use_fill;
    const T fill = m.fill, lo = m.lo, hi = m.hi;
    int64_t missing = 0;
    for (size_t i = 0; i < n; i++) {
        const T x = in[i];
        bool miss = (use_fill & (x == fill)) | (x < lo) | (x > hi);
        if constexpr (std::is_floating_point_v<T>) miss |= x != x;
        if constexpr (ManyMissing)
            for (int k = 0; k < m.n_missing; k++) miss |= x == m.missing[k];
        const B mask = -static_cast<B>(miss);
        const B value = std::bit_cast<B>(static_cast<R>(static_cast<C>(x) * scale + offset));
        out[i] = std::bit_cast<R>((value & ~mask) | (nan & mask));
        missing += miss;
    }
    return missing;
}

template <typename T, typename R> struct decoder {
    typed_masks<T> masks;
    arith_t<T, R> scale, offset;

    explicit decoder(const ncdf_packing &pk) {
        make_masks(pk, &masks);
        scale = static_cast<arith_t<T, R>>(pk.has_scale ? pk.scale : 1.0);
        offset = static_cast<arith_t<T, R>>(pk.has_offset ? pk.offset : -0.0);
    }
    int64_t run(const void *in, void *out, size_t n) const {
        const T *src = static_cast<const T *>(in);
        R *dst = static_cast<R *>(out);
        return masks.n_missing ? decode_run<T, R, true>(src, dst, n, masks, scale, offset)
                               : decode_run<T, R, false>(src, dst, n, masks, scale, offset);
    }
};

// The buffer that stored values pass through: small enough to stay in the
// cache between the library's copy into it and the decoding out of it.
constexpr size_t scratch_bytes = 256 * 1024;
alignas(16) unsigned char scratch[scratch_bytes];

// Reads and decodes the selection piece by piece into out.
template <typename T, typename R>
int64_t decode_pieces(int cdfid, int varid, const ncdf_var &var, const ncdf_selection &sel, const ncdf_packing &pk,
                      bool strided, R *out) {
    const decoder<T, R> dec(pk);
    ncdf_pieces p;
    ncdf_first_piece(&p, sel, var.rank, static_cast<long>(scratch_bytes / sizeof(T)));
    int64_t missing = 0;
    while (ncdf_next_piece(&p, sel)) {
        ncerr = 0;
        int got = strided ? ncdf_get_strided(cdfid, varid, var.type, var.rank, p.start, p.count, sel.stride, scratch)
                          : ncvarget(cdfid, varid, p.start, p.count, scratch);
        if (got == -1) error_putget(ncerr, cdfid, varid);
        missing += dec.run(scratch, out + p.first, p.n);
    }
    return missing;
}

} // namespace

int64_t decode_read(int cdfid, int varid, const ncdf_var &var, const ncdf_selection &sel, const ncdf_packing &pk,
                    bool strided, void *data) {
    return with_type(pk.view, [&](auto stored) -> int64_t {
        using T = decltype(stored);
        if (pk.result == VYR_TYP_DOUBLE)
            return decode_pieces<T, double>(cdfid, varid, var, sel, pk, strided, static_cast<double *>(data));
        return decode_pieces<T, float>(cdfid, varid, var, sel, pk, strided, static_cast<float *>(data));
    });
}

int64_t decode_values(const ncdf_packing &pk, const void *stored, void *out, size_t n) {
    return with_type(pk.view, [&](auto t) -> int64_t {
        using T = decltype(t);
        if (pk.result == VYR_TYP_DOUBLE) return decoder<T, double>(pk).run(stored, static_cast<double *>(out), n);
        return decoder<T, float>(pk).run(stored, static_cast<float *>(out), n);
    });
}

bool decode_element(const ncdf_packing &pk, const void *stored, VYR_ALLTYPES *out) {
    return with_type(pk.view, [&](auto t) -> bool {
        using T = decltype(t);
        if (pk.result == VYR_TYP_DOUBLE) return decoder<T, double>(pk).run(stored, &out->d, 1) != 0;
        return decoder<T, float>(pk).run(stored, &out->f, 1) != 0;
    });
}

namespace {

// ---- Encoding ---------------------------------------------------------------

// Calls f with a value of the C type of a host type, for the six numeric
// host types; false for any other.
template <typename F> bool with_host_type(int type, F &&f) {
    switch (type) {
    case VYR_TYP_BYTE: f(uint8_t{}); return true;
    case VYR_TYP_INT: f(int16_t{}); return true;
    case VYR_TYP_LONG: f(int32_t{}); return true;
    case VYR_TYP_INT64: f(int64_t{}); return true;
    case VYR_TYP_FLOAT: f(float{}); return true;
    case VYR_TYP_DOUBLE: f(double{}); return true;
    default: return false;
    }
}

// An element as an error names it: an integer as itself, a float with the
// shortest digits that read back to it.
template <typename I> const char *value_text(I x, char (&buf)[64]) {
    auto r = std::to_chars(buf, buf + sizeof buf - 1, x);
    *r.ptr = '\0';
    return buf;
}

[[noreturn]] void refuse(int msg, const char *value, int cdfid, int varid) {
    var_names names{cdfid, varid, {}};
    ncdf_raise(msg, value, names.get());
}

// To the nearest integer, halves away from zero, as std::round, which is a
// library call per element on the baseline x86-64: the truncating
// conversion and the remainder do it inline, for every value a packed type
// can take (beyond 2^62 the value is an integer already, or out of range).
template <typename W> W round_half_away(W p) {
    if (!(std::fabs(p) < W(0x1p62))) return p;
    const W t = static_cast<W>(static_cast<int64_t>(p));
    const W rest = p - t;
    return rest >= W(0.5) ? t + 1 : rest <= W(-0.5) ? t - 1 : t;
}

// Packs n input elements of type I into stored values of type T, written as
// elements of O (of T's width or wider, so T's bits or value fit). Ends the
// call at the first element that cannot be packed.
template <typename I, typename T, typename O>
void encode_run(const I *in, O *out, size_t n, const ncdf_packing &pk, int cdfid, int varid) {
    typed_masks<T> m;
    make_masks(pk, &m);
    using lim = std::numeric_limits<T>;
    // What a NaN becomes: the fill value, else the first missing value, else
    // (bytes aside) the type's default.
    T nan_as{};
    bool has_nan_as = false;
    if (pk.fill_given) has_nan_as = exact_in(pk.fill, &nan_as);
    else if (pk.n_missing) has_nan_as = exact_in(pk.missing[0], &nan_as);
    else if (pk.has_fill) has_nan_as = exact_in(pk.fill, &nan_as);

    // INT64 values are worked with in long double, which holds them all;
    // any other input is exact in double.
    using W = std::conditional_t<std::is_same_v<I, int64_t>, long double, double>;
    const W scale = pk.has_scale ? pk.scale : 1.0, offset = pk.has_offset ? pk.offset : 0.0;
    // The host's INT64 carries uint64 values, so they stop at its largest.
    const W top = std::is_same_v<T, uint64_t> ? W(0x1p63) : static_cast<W>(lim::max()) + 1;
    char buf[64];
    for (size_t i = 0; i < n; i++) {
        const W d = static_cast<W>(in[i]);
        T t;
        if (std::isnan(d)) {
            if (!has_nan_as) {
                var_names names{cdfid, varid, {}};
                VYR_MessageFromBlock(vyr_netcdf_msg_block, VYR_M_NCDF_ENCODE_NOFILL, VYR_MSG_ERROR,
                                     names.get());
            }
            out[i] = static_cast<O>(nan_as);
            continue;
        }
        const W p = (d - offset) / scale;
        if constexpr (std::is_floating_point_v<T>) {
            // Beyond the type's range only an infinity may go, as itself.
            if (std::isnan(p) || (std::isinf(p) && !std::isinf(d)) || (std::isfinite(p) && std::fabs(p) > lim::max()))
                refuse(VYR_M_NCDF_ENCODE_RANGE, value_text(in[i], buf), cdfid, varid);
            t = static_cast<T>(p);
        } else {
            const W r = round_half_away(p);
            if (!(r >= static_cast<W>(lim::min()) && r < top))
                refuse(VYR_M_NCDF_ENCODE_RANGE, value_text(in[i], buf), cdfid, varid);
            t = static_cast<T>(r);
        }
        if (t < m.lo || t > m.hi) refuse(VYR_M_NCDF_ENCODE_RANGE, value_text(in[i], buf), cdfid, varid);
        if (is_missing(t, m)) refuse(VYR_M_NCDF_ENCODE_MISSING, value_text(in[i], buf), cdfid, varid);
        out[i] = static_cast<O>(t);
    }
}

} // namespace

VYR_VPTR encode_value(int cdfid, int varid, const ncdf_packing &pk, VYR_VPTR v) {
    if (!pk.numeric) return v;
    // A value of no numeric type (a string that holds a number) goes through
    // the host's conversion, which refuses what is not a number.
    VYR_VPTR in = v;
    if ((v->flags & VYR_V_STRUCT) || !with_host_type(v->type, [](auto) {}))
        in = VYR_VarTypeConvert(v, VYR_TYP_DOUBLE);

    const int out_type = host_type_of(pk.stored);
    VYR_VPTR packed = nullptr;
    void *out_data;
    VYR_MEMINT n = 1;
    if (in->flags & VYR_V_ARR) {
        const VYR_ARRAY *arr = in->value.arr;
        out_data = VYR_MakeTempArray(out_type, arr->n_dim, arr->dim, VYR_ARR_INI_NOP, &packed);
        n = arr->n_elts;
    } else {
        packed = VYR_Gettmp();
        packed->type = static_cast<uint8_t>(out_type);
        out_data = &packed->value;
    }
    const void *in_data = VYR_NCDFValueAddr(in);

    with_host_type(in->type, [&](auto i) {
        using I = decltype(i);
        with_type(pk.view, [&](auto t) {
            using T = decltype(t);
            with_host_type(out_type, [&](auto o) {
                using O = decltype(o);
                if constexpr (sizeof(O) >= sizeof(T) && std::is_floating_point_v<O> == std::is_floating_point_v<T>)
                    encode_run<I, T, O>(static_cast<const I *>(in_data), static_cast<O *>(out_data),
                                        static_cast<size_t>(n), pk, cdfid, varid);
            });
        });
    });
    if (in != v) VYR_Deltmp(in);
    return packed;
}

bool decode_requested(const ncdf_var &var, const putget_keys &keys) {
    if (keys.missing && !keys.decode)
        VYR_MessageFromBlock(vyr_netcdf_msg_block, VYR_M_NCDF_MISSING_NODECODE, VYR_MSG_ERROR);
    return keys.decode && is_numeric(var.type);
}

void report_missing(VYR_VPTR missing, int64_t n) {
    if (!missing) return;
    VYR_ALLTYPES v{};
    if (n <= INT32_MAX) {
        v.l = static_cast<int32_t>(n);
        VYR_StoreScalar(missing, VYR_TYP_LONG, &v);
    } else {
        v.l64 = n;
        VYR_StoreScalar(missing, VYR_TYP_INT64, &v);
    }
}
