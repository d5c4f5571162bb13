// NCDF_NUM2DATE and NCDF_DATE2NUM: time values in CF units as calendar
// dates, and back, in every CF calendar (calendar.h, time_units.h).
//
//     d = NCDF_NUM2DATE([0, 31.5], 'days since 2000-01-01', CALENDAR='noleap')
//     PRINT, d.MONTH, d.HOUR                          ; 1 2, 0 12
//     PRINT, NCDF_NUM2DATE(59, 'days since 2000-01-01', /ISO)    ; 2000-02-29T00:00:00
//     v = NCDF_DATE2NUM('2000-03-01', 'hours since 2000-01-01')  ; 1440.0
//
// Values are worked in integers: a value becomes whole microseconds (its
// exact binary value times the unit, rounded half to even once) added to
// the reference date, and a date becomes microseconds since the reference,
// divided by the unit with one correct rounding. So no 23:59:59.999999
// appears from roundoff, and DATE2NUM gives back every value NUM2DATE was
// given that is a whole number of microseconds.
#include <strings.h>

#include <charconv>
#include <cstdio>
#include <type_traits>
#include <cmath>
#include <cstring>

#include "routines.h"
#include "time_routines.h"

namespace {

const char *host_type_name(int type) {
    switch (type) {
    case VYR_TYP_BYTE: return "BYTE";
    case VYR_TYP_INT: return "SHORT";
    case VYR_TYP_LONG: return "LONG";
    case VYR_TYP_INT64: return "INT64";
    case VYR_TYP_FLOAT: return "FLOAT";
    case VYR_TYP_DOUBLE: return "DOUBLE";
    case VYR_TYP_STRING: return "STRING";
    case VYR_TYP_STRUCT: return "STRUCT";
    default: return "UNDEFINED";
    }
}

// A value as a message quotes it: the shortest text that reads back as it.
struct value_text {
    char text[40];
    explicit value_text(double v) {
        if (std::isnan(v)) std::strcpy(text, "NaN");
        else if (std::isinf(v)) std::strcpy(text, v < 0 ? "-Infinity" : "Infinity");
        else *std::to_chars(text, text + sizeof text - 1, v).ptr = '\0';
    }
    explicit value_text(int64_t v) { *std::to_chars(text, text + sizeof text - 1, v).ptr = '\0'; }
};

template <typename... A> [[noreturn]] void fail(int code, A... args) {
    VYR_MessageFromBlock(vyr_netcdf_msg_block, code, VYR_MSG_ERROR, args...);
    __builtin_unreachable();
}

// The date as it was given, for a message: year-month-day and the time of
// day, as numbers however wrong they are.
struct date_text {
    char text[160];
    date_text(int64_t y, int64_t mo, int64_t d, int64_t h, int64_t mi, int64_t s, int64_t us) {
        std::snprintf(text, sizeof text, "%04lld-%02lld-%02lldT%02lld:%02lld:%02lld.%06lld", (long long)y,
                      (long long)mo, (long long)d, (long long)h, (long long)mi, (long long)s, (long long)us);
    }
};

// Where the dates of time_dates_of go: LONG fields of a structure, or
// strings.
struct field_sink {
    int32_t *base;
    VYR_MEMINT n;
    void put(VYR_MEMINT i, const ncdf_datetime &dt) const {
        int32_t *f = base + i;
        f[0] = static_cast<int32_t>(dt.year);
        f[n] = dt.month;
        f[2 * n] = dt.day;
        f[3 * n] = dt.hour;
        f[4 * n] = dt.minute;
        f[5 * n] = dt.second;
        f[6 * n] = dt.microsecond;
        f[7 * n] = dt.day_of_year;
    }
    void mask(VYR_MEMINT) const {} // the structure is zero-filled
};

struct iso_sink {
    VYR_STRING *slots; // the array's, or null for a scalar result
    char *scalar;      // the text of a scalar result (NCDF_ISO_ROOM bytes)
    void put(VYR_MEMINT i, const ncdf_datetime &dt) const {
        char buf[NCDF_ISO_ROOM];
        datetime_iso(dt, slots ? buf : scalar);
        if (slots) VYR_StrStore(&slots[i], buf);
    }
    void mask(VYR_MEMINT) const {} // an empty string
};

template <typename T, typename Sink>
int64_t fill_dates(const ncdf_time_units &u, const char *units_text, const T *v, VYR_MEMINT n,
                   time_nan_rule nan_rule, const Sink &sink) {
    int64_t masked = 0;
    for (VYR_MEMINT i = 0; i < n; i++) {
        int64_t us;
        time_fault f;
        if constexpr (std::is_floating_point_v<T>) {
            if (nan_rule == TIME_NAN_MASKED && std::isnan(v[i])) {
                sink.mask(i);
                masked++;
                continue;
            }
            f = time_offset_of_double(static_cast<double>(v[i]), u.unit_us, &us);
        } else {
            f = time_offset_of_integer(static_cast<int64_t>(v[i]), u.unit_us, &us);
        }
        ncdf_datetime dt;
        if (f == TIME_OK && !datetime_of(*u.cal, time_after(u.reference, us), &dt)) f = TIME_BEYOND;
        if (f != TIME_OK) {
            const value_text t = std::is_floating_point_v<T> ? value_text(static_cast<double>(v[i]))
                                                             : value_text(static_cast<int64_t>(v[i]));
            if (f == TIME_NOT_FINITE) fail(VYR_M_NCDF_TIME_NOTFINITE, t.text);
            fail(VYR_M_NCDF_TIME_BEYOND, t.text, units_text);
        }
        sink.put(i, dt);
    }
    return masked;
}

template <typename Sink>
int64_t fill_by_type(const ncdf_time_units &u, const char *units_text, int type, const void *data, VYR_MEMINT n,
                     time_nan_rule nan_rule, const Sink &sink) {
    switch (type) {
    case VYR_TYP_BYTE: return fill_dates(u, units_text, static_cast<const uint8_t *>(data), n, nan_rule, sink);
    case VYR_TYP_INT: return fill_dates(u, units_text, static_cast<const int16_t *>(data), n, nan_rule, sink);
    case VYR_TYP_LONG: return fill_dates(u, units_text, static_cast<const int32_t *>(data), n, nan_rule, sink);
    case VYR_TYP_INT64: return fill_dates(u, units_text, static_cast<const int64_t *>(data), n, nan_rule, sink);
    case VYR_TYP_FLOAT: return fill_dates(u, units_text, static_cast<const float *>(data), n, nan_rule, sink);
    case VYR_TYP_DOUBLE: return fill_dates(u, units_text, static_cast<const double *>(data), n, nan_rule, sink);
    default: fail(VYR_M_NCDF_TIME_NOTNUMBERS, host_type_name(type));
    }
}

const char *const date_fields[] = {"YEAR", "MONTH", "DAY", "HOUR", "MINUTE", "SECOND", "MICROSECOND", "DAYOFYEAR"};
constexpr int n_date_fields = 8;

// The keywords of the two routines; the slots are the call's, set by
// VYR_KWProcessByAddr.
VYR_VPTR calendar_v;
int iso_flag;

// clang-format off
const VYR_KW_PAR num2date_keywords[] = {
    {"CALENDAR", VYR_TYP_LONG, 1, VYR_KW_F_IN,   nullptr, &calendar_v},
    {"ISO",      VYR_TYP_LONG, 1, VYR_KW_F_FLAG, nullptr, &iso_flag},
    {nullptr,    0,            0, 0,             nullptr, nullptr},
};

const VYR_KW_PAR date2num_keywords[] = {
    {"CALENDAR", VYR_TYP_LONG, 1, VYR_KW_F_IN,   nullptr, &calendar_v},
    {nullptr,    0,            0, 0,             nullptr, nullptr},
};
// clang-format on

// The values' data, count and shape.
struct value_view {
    const void *data;
    VYR_MEMINT n;
    int n_dim;
    const VYR_MEMINT *dims;
};

value_view view_of(VYR_VPTR v) {
    if (v->flags & VYR_V_ARR) {
        const VYR_ARRAY *a = v->value.arr;
        return {a->data, a->n_elts, a->n_dim, a->dim};
    }
    return {&v->value, 1, 0, nullptr};
}

// The microseconds from the reference of u to a date of its calendar.
double number_of(const ncdf_time_units &u, const char *units_text, const ncdf_instant &t, const char *shown) {
    int64_t us;
    if (!time_between(u.reference, t, &us)) fail(VYR_M_NCDF_TIME_DATEBEYOND, shown, units_text);
    return time_in_units(us, u.unit_us);
}

// A date field as INT64, or null when absent; ends the call when YEAR,
// MONTH or DAY is missing.
VYR_VPTR date_field(VYR_VPTR dates, int k) {
    VYR_VPTR f = VYR_StructField(dates, date_fields[k]);
    if (!f) {
        if (k < 3) fail(VYR_M_NCDF_TIME_NOFIELD, date_fields[k]);
        return nullptr;
    }
    if (f->type == VYR_TYP_STRING || f->type == VYR_TYP_STRUCT) fail(VYR_M_NCDF_TIME_NOTNUMBERS, host_type_name(f->type));
    VYR_VPTR wide = VYR_VarTypeConvert(f, VYR_TYP_INT64);
    if (wide != f) VYR_Deltmp(f);
    return wide;
}

// The result of DATE2NUM: a DOUBLE scalar or an array of the shape given.
double *make_numbers(const value_view &shape, VYR_VPTR *result) {
    if (shape.n_dim == 0) {
        *result = VYR_Gettmp();
        (*result)->type = VYR_TYP_DOUBLE;
        (*result)->value.d = 0;
        return &(*result)->value.d;
    }
    return reinterpret_cast<double *>(VYR_MakeTempArray(VYR_TYP_DOUBLE, shape.n_dim, shape.dims, VYR_ARR_INI_NOP, result));
}

VYR_VPTR numbers_of_strings(const ncdf_time_units &u, const char *units_text, VYR_VPTR dates) {
    const value_view view = view_of(dates);
    VYR_VPTR result = nullptr;
    double *out = make_numbers(view, &result);
    const auto *texts = static_cast<const VYR_STRING *>(view.data);
    for (VYR_MEMINT i = 0; i < view.n; i++) {
        const char *text = texts[i].s ? texts[i].s : "";
        ncdf_instant t;
        const char *why = "";
        switch (time_date_parse(text, *u.cal, &t, &why)) {
        case TIME_OK: break;
        case TIME_BAD_DATE: fail(VYR_M_NCDF_TIME_NOTINCALENDAR, text, u.cal->name, why);
        case TIME_BEYOND: fail(VYR_M_NCDF_TIME_DATEBEYOND, text, units_text);
        default: fail(VYR_M_NCDF_TIME_BADDATETEXT, text);
        }
        out[i] = number_of(u, units_text, t, text);
    }
    return result;
}

VYR_VPTR numbers_of_fields(const ncdf_time_units &u, const char *units_text, VYR_VPTR dates) {
    // DAYOFYEAR, the last field, is ignored.
    const int64_t *field[n_date_fields - 1] = {};
    VYR_MEMINT step[n_date_fields - 1] = {}; // 1 for a field of every element, 0 for one value for all
    value_view shape{nullptr, 1, 0, nullptr};
    VYR_VPTR converted[n_date_fields - 1] = {};
    for (int k = 0; k < n_date_fields - 1; k++) {
        converted[k] = date_field(dates, k);
        if (!converted[k]) continue;
        const value_view v = view_of(converted[k]);
        if (v.n > shape.n) shape = v;
    }
    for (int k = 0; k < n_date_fields - 1; k++) {
        if (!converted[k]) continue;
        const value_view v = view_of(converted[k]);
        if (v.n != shape.n && v.n != 1) fail(VYR_M_NCDF_TIME_FIELDSHAPE, date_fields[k], message_int(v.n), message_int(shape.n));
        field[k] = static_cast<const int64_t *>(v.data);
        step[k] = v.n == 1 ? 0 : 1;
    }
    VYR_VPTR result = nullptr;
    double *out = make_numbers(shape, &result);
    const int64_t zero = 0;
    for (int k = 0; k < n_date_fields - 1; k++)
        if (!field[k]) field[k] = &zero;
    for (VYR_MEMINT i = 0; i < shape.n; i++) {
        int64_t x[n_date_fields - 1];
        for (int k = 0; k < n_date_fields - 1; k++) x[k] = field[k][i * step[k]];
        ncdf_instant t;
        const char *why = "";
        time_fault f = time_instant_of(*u.cal, x[0], x[1], x[2], x[3], x[4], x[5], x[6], &t, &why);
        if (f != TIME_OK) {
            const date_text shown(x[0], x[1], x[2], x[3], x[4], x[5], x[6]);
            if (f == TIME_BEYOND) fail(VYR_M_NCDF_TIME_DATEBEYOND, shown.text, units_text);
            fail(VYR_M_NCDF_TIME_NOTINCALENDAR, shown.text, u.cal->name, why);
        }
        if (int64_t us; !time_between(u.reference, t, &us)) {
            const date_text shown(x[0], x[1], x[2], x[3], x[4], x[5], x[6]);
            fail(VYR_M_NCDF_TIME_DATEBEYOND, shown.text, units_text);
        }
        out[i] = number_of(u, units_text, t, "");
    }
    for (VYR_VPTR c : converted) VYR_Deltmp(c); // a field's own temporary or its conversion
    return result;
}

} // namespace

const ncdf_calendar &time_calendar_named(const char *name) {
    const ncdf_calendar *cal = calendar_named(name);
    if (!cal) fail(VYR_M_NCDF_TIME_BADCALENDAR, name, calendar_name_list());
    return *cal;
}

const ncdf_calendar &time_calendar_arg(VYR_VPTR v) {
    if (!v) return calendar_default();
    return time_calendar_named(VYR_NCDFStringArg(v));
}

void time_units_arg(const char *text, const ncdf_calendar &cal, ncdf_time_units *out) {
    const char *why = "";
    const time_fault f = time_units_parse(text, cal, out, &why);
    switch (f) {
    case TIME_OK: return;
    case TIME_NOT_SINCE: fail(VYR_M_NCDF_TIME_NOTSINCE, text);
    case TIME_UNKNOWN_UNIT: fail(VYR_M_NCDF_TIME_BADUNIT, text);
    case TIME_MONTHS:
        fail(VYR_M_NCDF_TIME_NOFIXEDLENGTH, text, cal.name, "a month has a fixed length, 30 days, only in 360_day");
    case TIME_COMMON_YEARS:
        fail(VYR_M_NCDF_TIME_NOFIXEDLENGTH, text, cal.name,
             "a common year of 365 days is a year only in noleap and 365_day");
    case TIME_YEARS:
        fail(VYR_M_NCDF_TIME_NOFIXEDLENGTH, text, cal.name,
             "a year has no fixed length (common_years, of 365 days, serve in noleap and 365_day)");
    default: break;
    }
    // A fault of the date, which the message shows as the units give it.
    const char *date = strcasestr(text, "since");
    const char *shown = date ? date + 5 : text;
    while (*shown == ' ' || *shown == '\t') shown++;
    if (f == TIME_BAD_DATE) fail(VYR_M_NCDF_TIME_NOTINCALENDAR, shown, cal.name, why);
    if (f == TIME_BEYOND) fail(VYR_M_NCDF_TIME_DATEBEYOND, shown, text);
    fail(VYR_M_NCDF_TIME_BADDATETEXT, shown);
}

VYR_VPTR time_dates_of(const ncdf_time_units &u, const char *units_text, int type, const void *data, VYR_MEMINT n,
                       int n_dim, const VYR_MEMINT *dims, bool iso, time_nan_rule nan_rule, int64_t *masked) {
    VYR_VPTR result = nullptr;
    if (iso) {
        if (n_dim == 0) {
            char text[NCDF_ISO_ROOM] = "";
            *masked = fill_by_type(u, units_text, type, data, 1, nan_rule, iso_sink{nullptr, text});
            return VYR_StrToSTRING(text);
        }
        auto *slots = reinterpret_cast<VYR_STRING *>(VYR_MakeTempArray(VYR_TYP_STRING, n_dim, dims, VYR_ARR_INI_ZERO, &result));
        *masked = fill_by_type(u, units_text, type, data, n, nan_rule, iso_sink{slots, nullptr});
        return result;
    }
    VYR_MEMINT tag_dims[VYR_MAX_ARRAY_DIM + 1] = {n_dim};
    for (int k = 0; k < n_dim; k++) tag_dims[k + 1] = dims[k];
    VYR_STRUCT_TAG_DEF tags[n_date_fields + 1] = {};
    for (int k = 0; k < n_date_fields; k++) tags[k] = {date_fields[k], n_dim ? tag_dims : nullptr, VYR_TYP_LONG, 0};
    VYR_StructDefPtr sdef = VYR_MakeStruct(nullptr, tags);
    auto *base = reinterpret_cast<int32_t *>(VYR_MakeTempStruct(sdef, 1, nullptr, &result, 1));
    *masked = fill_by_type(u, units_text, type, data, n, nan_rule, field_sink{base, n});
    return result;
}

VYR_VPTR VYR_ncdf_num2date(int argc, VYR_VPTR argv[], VYR_KW_ARGS *argk) {
    VYR_VPTR args[2];
    int kwfree = 0;
    VYR_KWProcessByAddr(argc, argv, argk, num2date_keywords, args, 1, &kwfree);
    VYR_VPTR values = args[0];
    if (values->type == VYR_TYP_UNDEF) VYR_VarEnsureSimple(values);
    const ncdf_calendar &cal = time_calendar_arg(calendar_v);
    const char *units_text = VYR_NCDFStringArg(args[1]);
    ncdf_time_units u;
    time_units_arg(units_text, cal, &u);
    const value_view v = view_of(values);
    int64_t masked = 0;
    VYR_VPTR result =
        time_dates_of(u, units_text, values->type, v.data, v.n, v.n_dim, v.dims, iso_flag != 0, TIME_NAN_REFUSED, &masked);
    if (kwfree) VYR_KWFree();
    return result;
}

VYR_VPTR VYR_ncdf_date2num(int argc, VYR_VPTR argv[], VYR_KW_ARGS *argk) {
    VYR_VPTR args[2];
    int kwfree = 0;
    VYR_KWProcessByAddr(argc, argv, argk, date2num_keywords, args, 1, &kwfree);
    VYR_VPTR dates = args[0];
    if (dates->type == VYR_TYP_UNDEF) VYR_VarEnsureSimple(dates);
    const ncdf_calendar &cal = time_calendar_arg(calendar_v);
    const char *units_text = VYR_NCDFStringArg(args[1]);
    ncdf_time_units u;
    time_units_arg(units_text, cal, &u);
    VYR_VPTR result = nullptr;
    if (dates->type == VYR_TYP_STRING)
        result = numbers_of_strings(u, units_text, dates);
    else if (dates->type == VYR_TYP_STRUCT)
        result = numbers_of_fields(u, units_text, dates);
    else
        fail(VYR_M_NCDF_TIME_NOTDATES, host_type_name(dates->type));
    if (kwfree) VYR_KWFree();
    return result;
}
