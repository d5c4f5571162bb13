// The fill value of a variable: NCDF_VARFILL tells whether the variable is
// written without fill and which value fills what is never written (its
// _FillValue, else the default of its type); NCDF_VARFILLDEF sets both, in
// define mode, through the library's nc_def_var_fill.
//
//     NCDF_VARFILLDEF, id, 'temp', -999.0     # _FillValue -999 in temp's type
//     s = NCDF_VARFILL(id, 'temp')           # {NOFILL: 0, FILL: -999.0}
//
// The value crosses in the host type that the variable's data take (as
// NCDF_VARGET gives them), so a fill value compares with the data read.
// A value given for the fill is converted to the variable's own type here,
// with a range check: the library takes its bytes as they are.
#include <cmath>
#include <cstdio>
#include <cstring>

#include "routines.h"
#include "user_types.h"

namespace {

int nofill_box; // NCDF_VARFILLDEF's /NOFILL, as the host writes it; copied out at once

// clang-format off
const VYR_KW_PAR varfilldef_keywords[] = {
    {"NOFILL", VYR_TYP_LONG, 1, VYR_KW_F_FLAG, nullptr, &nofill_box},
    {nullptr,  0,            0, 0,             nullptr, nullptr},
};

const ncdf_cause varfill_causes[] = {
    {0,               VYR_M_NCDF_VARFILL_FAILED,      {ARG_NAME, ARG_NCERR}},
};
const ncdf_cause varfilldef_causes[] = {
    {NC_ENOTINDEFINE, VYR_M_NCDF_VARFILLDEF_DEFINE,   {ARG_NAME, ARG_NCERR}},
    {NC_ELATEDEF,     VYR_M_NCDF_VARFILLDEF_DEFINE,   {ARG_NAME, ARG_NCERR}},
    {NC_ELATEFILL,    VYR_M_NCDF_VARFILLDEF_DEFINE,   {ARG_NAME, ARG_NCERR}},
    {0,               VYR_M_NCDF_VARFILLDEF_FAILED,   {ARG_NAME, ARG_NCERR}},
};
// clang-format on

// NCDF_VARFILL's result, {NOFILL, FILL}: the host aligns FILL to its
// element's size, a string slot to 8.
VYR_VPTR fill_result(int no_fill, int host, const VYR_ALLTYPES &value) {
    const VYR_STRUCT_TAG_DEF tags[] = {
        {"NOFILL", nullptr, VYR_TYP_LONG, 0},
        {"FILL",   nullptr, host,         0},
        {nullptr,  nullptr, 0,            0},
    };
    VYR_VPTR result = nullptr;
    char *rec = VYR_MakeTempStructVector(VYR_MakeStruct(nullptr, tags), 1, &result, 1);
    *reinterpret_cast<int32_t *>(rec) = no_fill;
    const size_t width = ncdf_slot_width(host);
    char *fill = rec + (width > 4 ? 8 : 4);
    if (host == VYR_TYP_STRING)
        VYR_StrStore(reinterpret_cast<VYR_STRING *>(fill), value.str.s ? value.str.s : "");
    else
        std::memcpy(fill, &value, width);
    return result;
}

// The library's default fill value of an atomic type, which it gives only
// while the variable is in fill mode.
void default_fill(nc_type atomic, ncdf_external *ext) {
    switch (atomic) {
    case NC_BYTE: ext->b = NC_FILL_BYTE; return;
    case NC_CHAR: ext->ub = static_cast<unsigned char>(NC_FILL_CHAR); return;
    case NC_SHORT: ext->s = NC_FILL_SHORT; return;
    case NC_INT: ext->i = NC_FILL_INT; return;
    case NC_FLOAT: ext->f = NC_FILL_FLOAT; return;
    case NC_DOUBLE: ext->d = NC_FILL_DOUBLE; return;
    case NC_UBYTE: ext->ub = NC_FILL_UBYTE; return;
    case NC_USHORT: ext->us = NC_FILL_USHORT; return;
    case NC_UINT: ext->u = NC_FILL_UINT; return;
    case NC_INT64: ext->i64 = NC_FILL_INT64; return;
    case NC_UINT64: ext->u64 = NC_FILL_UINT64; return;
    default: return;
    }
}

} // namespace

VYR_VPTR VYR_ncdf_varfill(int, VYR_VPTR argv[], VYR_KW_ARGS *) {
    int cdfid = get_cdfid(argv[0]);
    ncdf_var_label v = ncdf_resolve_var(cdfid, argv[1]);
    nc_type type = NC_NAT;
    int code = nc_inq_vartype(cdfid, v.varid, &type);
    if (code != NC_NOERR) ncdf_fail(varfill_causes, code, {.name = v.label.text});
    ncdf_scalar_type st = ncdf_scalar_type_of(cdfid, type);
    if (!st.host) ncdf_refuse_user_type(cdfid, type, v.label.text, "a fill value");

    ncdf_external ext{};
    int no_fill = 0;
    code = nc_inq_var_fill(cdfid, v.varid, &no_fill, &ext);
    if (code != NC_NOERR) ncdf_fail(varfill_causes, code, {.name = v.label.text});

    // A netCDF-4 variable in no-fill mode without a _FillValue of its own
    // reports no value; the type's default is the one it would use.
    if (no_fill && st.atomic != NC_STRING && nc_inq_att(cdfid, v.varid, _FillValue, nullptr, nullptr) != NC_NOERR)
        default_fill(st.atomic, &ext);

    VYR_ALLTYPES value{};
    char *text = nullptr;
    if (st.atomic == NC_STRING) {
        text = ext.text; // the library's own copy
        value.str.s = text;
    } else {
        ncdf_external_to_host(st.atomic, ext, &value);
    }
    VYR_VPTR result = fill_result(no_fill, st.host, value);
    if (text) nc_free_string(1, &text);
    return result;
}

void VYR_ncdf_varfilldef(int argc, VYR_VPTR argv[], VYR_KW_ARGS *argk) {
    VYR_VPTR args[3];
    int kwfree = 0;
    int n = VYR_KWProcessByAddr(argc, argv, argk, varfilldef_keywords, args, 1, &kwfree);
    const int nofill = nofill_box;
    int cdfid = get_cdfid(args[0]);
    ncdf_var_label v = ncdf_resolve_var(cdfid, args[1]);
    nc_type type = NC_NAT;
    int code = nc_inq_vartype(cdfid, v.varid, &type);
    if (code != NC_NOERR) ncdf_fail(varfilldef_causes, code, {.name = v.label.text});

    // The library ignores a value given with no-fill; so is it refused.
    if (n == 3 && nofill)
        VYR_MessageFromBlock(vyr_netcdf_msg_block, VYR_M_NCDF_VARFILLDEF_BADVALUE, VYR_MSG_ERROR,
                             v.label.text, "a fill value and /NOFILL exclude each other");

    ncdf_external ext{};
    const void *fill = nullptr;
    if (n == 3) {
        ncdf_scalar_type st = ncdf_scalar_type_of(cdfid, type);
        if (!st.host) ncdf_refuse_user_type(cdfid, type, v.label.text, "a fill value");
        char why[160];
        if (!ncdf_host_to_external(cdfid, type, st.atomic, args[2], &ext, why, sizeof why))
            VYR_MessageFromBlock(vyr_netcdf_msg_block, VYR_M_NCDF_VARFILLDEF_BADVALUE, VYR_MSG_ERROR,
                                 v.label.text, why);
        fill = &ext;
    }
    code = nc_def_var_fill(cdfid, v.varid, nofill ? NC_NOFILL : NC_FILL, fill);
    if (code != NC_NOERR) ncdf_fail(varfilldef_causes, code, {.name = v.label.text});
    if (kwfree) VYR_KWFree();
}
