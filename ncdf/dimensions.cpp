// The dimension routines: NCDF_DIMDEF defines a dimension, NCDF_DIMID looks
// one up by name, NCDF_DIMINQ describes one and NCDF_DIMRENAME renames one.
//
//     x = NCDF_DIMDEF(id, 'x', 100)
//     t = NCDF_DIMDEF(id, 't', /UNLIMITED)
//     NCDF_DIMINQ, id, 't', name, size         # size: the records so far
//
// A refused definition or lookup is told while verbose and answered with -1;
// a failed inquiry or rename always ends the call.
#include <climits>

#include "dim_inquiry.h"
#include "errors.h"
#include "ids.h"
#include "messages.h"
#include "names.h"
#include "options.h"
#include "routines.h"
#include "values.h"

namespace {

// NCDF_DIMDEF's keyword. The host writes it into dimdef_box, as its keyword
// interface needs static targets; the routine copies it out at once.
struct dimdef_keys {
    int unlimited;
};
dimdef_keys dimdef_box;

// clang-format off
const VYR_KW_PAR dimdef_keywords[] = {
    {"UNLIMITED", VYR_TYP_LONG, 1, VYR_KW_F_FLAG, nullptr, &dimdef_box.unlimited},
    {nullptr,     0,            0, 0,             nullptr, nullptr},
};

const ncdf_cause dimdef_causes[] = {
    {NC_EINVAL,       VYR_M_NCDF_DIMDEF_INVAL,       {ARG_NUMBER}},
    {NC_EBADID,       VYR_M_NCDF_DIMDEF_BADID,       {ARG_CDFID}},
    {NC_ENAMEINUSE,   VYR_M_NCDF_DIMDEF_NAMEINUSE,   {ARG_NAME}},
    {NC_EMAXDIMS,     VYR_M_NCDF_DIMDEF_MAXDIMS,     {ARG_MAX_DIMS}},
    {NC_EUNLIMIT,     VYR_M_NCDF_DIMDEF_UNLIMIT,     {}},
    {0,               VYR_M_NCDF_DIMDEF_DEFAULT,     {ARG_NCERR}},
};

const ncdf_cause dimid_causes[] = {
    {NC_EBADDIM,      VYR_M_NCDF_DIMID_BADDIM,       {ARG_NAME}},
    {NC_EBADID,       VYR_M_NCDF_DIMID_BADID,        {ARG_NAME, ARG_CDFID}},
    {0,               VYR_M_NCDF_DIMID_DEFAULT,      {ARG_NAME, ARG_NCERR}},
};

const ncdf_cause dimrename_causes[] = {
    {NC_EMAXNAME,     VYR_M_NCDF_DIMRE_MAXNAME,      {ARG_NAME, ARG_MAX_NAME}},
    {NC_EBADDIM,      VYR_M_NCDF_DIMRE_BADDIM,       {ARG_DIMID}},
    {NC_ENAMEINUSE,   VYR_M_NCDF_DIMRE_NAMEINUSE,    {ARG_NAME}},
    {NC_ENOTINDEFINE, VYR_M_NCDF_DIMRE_NOTINDEFINE,  {}},
    {NC_EPERM,        VYR_M_NCDF_DIMRE_PERM,         {}},
    {NC_EBADID,       VYR_M_NCDF_DIMRE_BADID,        {ARG_CDFID}},
    {0,               VYR_M_NCDF_DIMRE_DEFAULT,      {ARG_NCERR}},
};
// clang-format on

} // namespace

VYR_VPTR VYR_ncdf_dimdef(int argc, VYR_VPTR argv[], VYR_KW_ARGS *argk) {
    VYR_VPTR args[3];
    int kwfree = 0;
    int n = VYR_KWProcessByAddr(argc, argv, argk, dimdef_keywords, args, 1, &kwfree);
    const dimdef_keys keys = dimdef_box;

    // The shape of the call is checked before the id.
    if (n == 2 && !keys.unlimited)
        VYR_MessageFromBlock(vyr_netcdf_msg_block, VYR_M_NCDF_NO_DIM_SPECIFIED, VYR_MSG_ERROR);
    if (n == 3 && keys.unlimited)
        VYR_MessageFromBlock(vyr_netcdf_msg_block, VYR_M_NCDF_DIM_SPECIFIED_NO_SIZE, VYR_MSG_ERROR);

    ncerr = 0;
    int cdfid = get_cdfid(args[0]);
    const char *name = VYR_NCDFStringArg(args[1]);
    // In 64 bits: 5000000000 is a length a 64-bit-data file can have, and a
    // classic file refuses it (NC_EDIMSIZE); neither may see it wrapped.
    long size = keys.unlimited ? NC_UNLIMITED : VYR_NCDFInt64Scalar(args[2]);

    ncerr = ncdf_check_new_name(cdfid, name);
    int r = ncerr != NC_NOERR ? -1 : ncdimdef(cdfid, name, size);
    if (r == -1) ncdf_inform(dimdef_causes, ncerr, {.cdfid = cdfid, .name = name, .number = message_int(size)});
    if (kwfree) VYR_KWFree();
    return ncdf_ok(r, !ncdf_verbose()); // quiet, the failure is "Operation Failed."
}

VYR_VPTR VYR_ncdf_dimid(int, VYR_VPTR argv[], VYR_KW_ARGS *) {
    // The name is tested before the id.
    const char *name = VYR_NCDFStringArg(argv[1]);
    int cdfid = get_cdfid(argv[0]);
    ncerr = 0;
    int dimid = ncdimid(cdfid, name);
    if (dimid == -1) ncdf_inform(dimid_causes, ncerr, {.cdfid = cdfid, .name = name});
    return ncdf_ok(dimid, 0);
}

void VYR_ncdf_diminq(int, VYR_VPTR argv[], VYR_KW_ARGS *) {
    int cdfid = get_cdfid(argv[0]);
    int dimid = get_dimid(cdfid, argv[1]);
    if (argv[2]->flags & VYR_V_NOT_NAMED) VYR_MessageVE_NOEXPR(argv[2], VYR_MSG_ERROR);
    if (argv[3]->flags & VYR_V_NOT_NAMED) VYR_MessageVE_NOEXPR(argv[3], VYR_MSG_ERROR);

    char name[NC_MAX_NAME + 1] = "";
    long size = 0; // the version-2 interface reads and writes C longs
    ncerr = 0;
    if (ncdf_diminq(cdfid, dimid, name, &size) == -1) error_diminq(ncerr, cdfid, dimid);

    VYR_NCDFStrStore(name, argv[2]);
    // A 64-bit-data dataset may hold a dimension beyond the LONG range; it
    // is delivered as an INT64 rather than wrapped round to a wrong length.
    VYR_ALLTYPES value{};
    if (size > INT32_MAX) {
        value.l64 = size;
        VYR_StoreScalar(argv[3], VYR_TYP_INT64, &value);
    } else {
        value.l = static_cast<int32_t>(size);
        VYR_StoreScalar(argv[3], VYR_TYP_LONG, &value);
    }
}

void VYR_ncdf_dimrename(int, VYR_VPTR argv[], VYR_KW_ARGS *) {
    int cdfid = get_cdfid(argv[0]);
    int dimid = get_dimid(cdfid, argv[1]);
    const char *name = VYR_NCDFStringArg(argv[2]);
    ncerr = ncdf_check_new_name(cdfid, name);
    if (ncerr != NC_NOERR || ncdimrename(cdfid, dimid, name) == -1) {
        ncdf_report_cause(dimrename_causes, ncerr, VYR_MSG_IO_ERROR, {.cdfid = cdfid, .dimid = dimid, .name = name});
    }
}
