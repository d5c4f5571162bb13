// NCDF_TIMEGET: a time variable read as dates, in its units and calendar.
//
//     d = NCDF_TIMEGET(id, 'time', COUNT=[12], OFFSET=[24], MISSING=n)
//     PRINT, d.YEAR, d.MONTH
//     PRINT, NCDF_TIMEGET(id, 'time', /ISO)          ; 1850-01-16T12:00:00 ...
//
// The selection is NCDF_VARGET's (COUNT, OFFSET, STRIDE, the counts reduced
// to what the file holds); the values are decoded as /DECODE decodes them,
// into doubles, so that packed times are unpacked and the elements /DECODE
// masks (fill, missing, outside the valid range) have no date: 0 in every
// field, an empty string with /ISO, counted by MISSING. The dates are those
// NCDF_NUM2DATE gives (time.cpp).
#include <cstring>

#include "aggregate.h"
#include "data_calls.h"
#include "dim_inquiry.h"
#include "errors.h"
#include "hyperslab.h"
#include "packing.h"
#include "routines.h"
#include "time_routines.h"
#include "types.h"

namespace {

putget_keys mailbox; // the keyword slots, copied into the call's own record
int iso_flag;

// clang-format off
const VYR_KW_PAR timeget_keywords[] = {
    {"COUNT",   VYR_TYP_LONG, 1, VYR_KW_F_IN,   nullptr, &mailbox.count},
    {"ISO",     VYR_TYP_LONG, 1, VYR_KW_F_FLAG, nullptr, &iso_flag},
    {"MISSING", VYR_TYP_LONG, 1, VYR_KW_F_OUT,  nullptr, &mailbox.missing},
    {"OFFSET",  VYR_TYP_LONG, 1, VYR_KW_F_IN,   nullptr, &mailbox.offset},
    {"STRIDE",  VYR_TYP_LONG, 1, VYR_KW_F_IN,   nullptr, &mailbox.stride},
    {nullptr,   0,            0, 0,             nullptr, nullptr},
};
// clang-format on

// The text of a CHAR or STRING attribute, in a temporary the caller
// releases (*holder); null when the variable has no such attribute or it
// holds no text.
const char *attribute_text(int cdfid, int varid, const char *name, VYR_VPTR *holder) {
    *holder = nullptr;
    nc_type type = NC_NAT;
    size_t len = 0;
    if (nc_inq_att(cdfid, varid, name, &type, &len) != NC_NOERR) return nullptr;
    if (type == NC_CHAR) {
        char *text = VYR_MakeTempVector(VYR_TYP_BYTE, static_cast<VYR_MEMINT>(len) + 1, VYR_ARR_INI_ZERO, holder);
        if (nc_get_att_text(cdfid, varid, name, text) != NC_NOERR) return nullptr;
        return text;
    }
    if (type == NC_STRING && len >= 1) {
        VYR_VPTR room = nullptr;
        char **got = ncdf_pointer_room(static_cast<VYR_MEMINT>(len), &room);
        if (nc_get_att_string(cdfid, varid, name, got) != NC_NOERR) return nullptr;
        const size_t n = std::strlen(got[0]);
        char *text = VYR_MakeTempVector(VYR_TYP_BYTE, static_cast<VYR_MEMINT>(n) + 1, VYR_ARR_INI_ZERO, holder);
        std::memcpy(text, got[0], n);
        nc_free_string(len, got);
        VYR_Deltmp(room);
        return text;
    }
    return nullptr;
}

// A joined variable's share of one file (aggregate.h), decoded by that
// file's own attributes into doubles.
int decode_share(int ncid, int varid, const ncdf_var &var, const ncdf_selection &sel, void *into, void *context) {
    const bool strided = *static_cast<bool *>(context);
    ncdf_packing pk;
    packing_inquire(ncid, varid, var, &pk);
    pk.result = VYR_TYP_DOUBLE;
    decode_read(ncid, varid, var, sel, pk, strided, into);
    return NC_NOERR;
}

struct variable_name {
    char text[NC_MAX_NAME + 1] = "";
};

} // namespace

VYR_VPTR VYR_ncdf_timeget(int argc, VYR_VPTR argv[], VYR_KW_ARGS *argk) {
    VYR_VPTR args[2];
    int kwfree = 0;
    VYR_KWProcessByAddr(argc, argv, argk, timeget_keywords, args, 1, &kwfree);
    const putget_keys keys = mailbox;
    const bool iso = iso_flag != 0;

    ncerr = 0;
    const int cdfid = get_cdfid(args[0]);
    const int varid = get_varid(cdfid, args[1]);
    ncdf_var var;
    ncdf_inquire_var(cdfid, varid, &var);
    variable_name name;
    nc_inq_varname(cdfid, varid, name.text);
    if (var.type == NC_CHAR || var.type == NC_STRING || !ncdf_type_of(var.type))
        VYR_MessageFromBlock(vyr_netcdf_msg_block, VYR_M_NCDF_TIME_NOTNUMBERS, VYR_MSG_ERROR,
                             ncdf_type_of(var.type) ? dataname(var.type) : "of no atomic type");

    VYR_VPTR units_holder = nullptr, calendar_holder = nullptr;
    const char *units = attribute_text(cdfid, varid, "units", &units_holder);
    if (!units) VYR_MessageFromBlock(vyr_netcdf_msg_block, VYR_M_NCDF_TIME_NOUNITS, VYR_MSG_ERROR, name.text);
    const char *calendar = attribute_text(cdfid, varid, "calendar", &calendar_holder);
    const ncdf_calendar &cal = calendar ? time_calendar_named(calendar) : calendar_default();
    ncdf_time_units u;
    time_units_arg(units, cal, &u);

    const int r = var.rank;
    ncdf_selection sel = whole_first_elements();
    take_keyword(KEY_OFFSET, keys.offset, sel.start, r);
    take_keyword(KEY_STRIDE, keys.stride, sel.stride, r);
    if (r > 0) {
        take_keyword(KEY_COUNT, keys.count, sel.count, r);
        refuse_zero_stride(sel, r);
        if (keys.count)
            reduce_read_counts(cdfid, varid, var, sel, keys.count);
        else
            derive_read_counts(cdfid, varid, var, sel);
    }

    ncdf_packing pk;
    packing_inquire(cdfid, varid, var, &pk);
    pk.result = VYR_TYP_DOUBLE; // every stored value, integers included, whole

    const int64_t n = count_product(sel, r);
    VYR_VPTR values_holder = nullptr;
    double one = 0;
    double *values = &one;
    if (r == 0) {
        VYR_ALLTYPES stored{}, decoded{};
        ncerr = 0;
        if (int st = ncdf_get_element(cdfid, varid, 0, sel.start, &stored); st != NC_NOERR)
            error_putget(st, cdfid, varid);
        one = decode_element(pk, &stored, &decoded) ? __builtin_nan("") : decoded.d;
    } else {
        values = reinterpret_cast<double *>(VYR_MakeTempVector(VYR_TYP_DOUBLE, n, VYR_ARR_INI_NOP, &values_holder));
        bool strided = keys.stride != nullptr;
        int k = -1;
        if (ncdf_agg_joins(cdfid, varid, var, &k)) {
            int st = ncdf_agg_read(cdfid, varid, var, sel, k, VYR_TYP_DOUBLE, true, values, decode_share, &strided);
            if (st != NC_NOERR) error_putget(st, cdfid, varid);
        } else {
            decode_read(cdfid, varid, var, sel, pk, strided, values);
        }
    }

    // The shape of NCDF_VARGET's result: the counts in host order, a scalar
    // for a single element.
    VYR_MEMINT dims[VYR_MAX_ARRAY_DIM];
    bool all_ones = true;
    for (int k = 0; k < r; k++) {
        dims[k] = sel.count[r - 1 - k];
        all_ones = all_ones && dims[k] == 1;
    }
    int64_t masked = 0;
    VYR_VPTR result = time_dates_of(u, units, VYR_TYP_DOUBLE, values, n, all_ones ? 0 : r, dims, iso,
                                    TIME_NAN_MASKED, &masked);
    report_missing(keys.missing, masked);
    VYR_Deltmp(values_holder);
    VYR_Deltmp(units_holder);
    VYR_Deltmp(calendar_holder);
    if (kwfree) VYR_KWFree();
    return result;
}
