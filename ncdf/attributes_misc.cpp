// NCDF_ATTNAME, NCDF_ATTCOPY, NCDF_ATTRENAME and NCDF_ATTDEL: name, copy,
// rename and delete attributes without reading their values.
//
//     name = NCDF_ATTNAME(id, 'temp', 0)                      # "" when there is none
//     r = NCDF_ATTCOPY(id, 'title', out, /IN_GLOBAL, /OUT_GLOBAL)
//     NCDF_ATTRENAME, id, 'temp', 'units', 'unit'
//     NCDF_ATTDEL, id, 'history', /GLOBAL
//
// Each is one library call. Its failure is informational and shown while
// verbose (error_attribute); only NCDF_ATTCOPY turns it into an error, so
// that a copy that did not happen never looks like one that did.
#include "attributes.h"
#include "routines.h"

namespace {

int in_global, out_global; // NCDF_ATTCOPY's keyword slots

// clang-format off
const VYR_KW_PAR attcopy_keywords[] = {
    {"IN_GLOBAL",  VYR_TYP_LONG, 1, VYR_KW_F_FLAG, nullptr, &in_global},
    {"OUT_GLOBAL", VYR_TYP_LONG, 1, VYR_KW_F_FLAG, nullptr, &out_global},
    {nullptr,      0,            0, 0,             nullptr, nullptr},
};
// clang-format on

} // namespace

VYR_VPTR VYR_ncdf_attname(int argc, VYR_VPTR argv[], VYR_KW_ARGS *argk) {
    VYR_VPTR args[3] = {};
    int free_kw = 0;
    int n = VYR_KWProcessByAddr(argc, argv, argk, nc_type_keywords, args, ATT_KW_GLOBAL, &free_kw);
    ncerr = 0;
    int cdfid = get_cdfid(args[0]);

    // With a varid GLOBAL is not consulted: the variable's attribute is named.
    att_owner owner{};
    int attnum = 0;
    if (n == 2) {
        if (!is_global)
            VYR_MessageFromBlock(vyr_netcdf_msg_block, VYR_M_NCDF_MUST_SPECIFY_VARID_OR_GLOBAL,
                                 VYR_MSG_ERROR);
        owner = att_owner_of(cdfid, 1, nullptr);
        attnum = VYR_LongScalar(args[1]);
    } else {
        owner = att_owner_of(cdfid, 0, args[1]);
        attnum = VYR_LongScalar(args[2]);
    }

    char name[NC_MAX_NAME + 1] = "";
    if (!owner.unresolved) {
        status = ncattname(cdfid, owner.varid, attnum, name);
        if (status == -1) {
            name[0] = '\0';
            att_report(cdfid, owner.varid, "inquiry", "", "");
        }
    }

    if (free_kw) VYR_KWFree();
    return VYR_StrToSTRING(name);
}

VYR_VPTR VYR_ncdf_attcopy(int argc, VYR_VPTR argv[], VYR_KW_ARGS *argk) {
    VYR_VPTR args[5] = {};
    int free_kw = 0;
    int n = VYR_KWProcessByAddr(argc, argv, argk, attcopy_keywords, args, 1, &free_kw);
    // Each global keyword stands in for one varid; checked before any id.
    if (n + in_global + out_global != 5)
        VYR_MessageFromBlock(vyr_netcdf_msg_block, VYR_M_NCDF_BAD_NUM_OF_ARGS, VYR_MSG_ERROR);

    ncerr = 0;
    int in_cdfid = get_cdfid(args[0]);
    att_owner in = att_owner_of(in_cdfid, in_global, args[1]);
    int out_cdfid = get_cdfid(args[3 - in_global]);
    const char *name = VYR_NCDFStringArg(args[2 - in_global]);
    att_owner out = att_owner_of(out_cdfid, out_global, args[4 - in_global]);

    // An unresolved variable on either side is a copy that failed.
    status = -1;
    if (!in.unresolved && !out.unresolved) {
        status = ncattcopy(in_cdfid, in.varid, name, out_cdfid, out.varid);
        if (status == -1) att_report(in_cdfid, in.varid, "copy", name, name);
    }

    if (free_kw) VYR_KWFree();
    return ncdf_ok(status, 1);
}

void VYR_ncdf_attrename(int argc, VYR_VPTR argv[], VYR_KW_ARGS *argk) {
    VYR_VPTR args[4] = {};
    int free_kw = 0;
    int n = VYR_KWProcessByAddr(argc, argv, argk, nc_type_keywords, args, ATT_KW_GLOBAL, &free_kw);
    ncerr = 0;
    int cdfid = get_cdfid(args[0]);
    att_require_count(n, 4);
    att_owner owner = att_owner_of(cdfid, is_global, args[1]);
    const char *old_name = VYR_NCDFStringArg(args[2 - is_global]);
    const char *new_name = VYR_NCDFStringArg(args[3 - is_global]);

    if (!owner.unresolved) {
        status = ncattrename(cdfid, owner.varid, old_name, new_name);
        if (status == -1) att_report(cdfid, owner.varid, "rename", old_name, new_name);
    }
    if (free_kw) VYR_KWFree();
}

void VYR_ncdf_attdel(int argc, VYR_VPTR argv[], VYR_KW_ARGS *argk) {
    VYR_VPTR args[3] = {};
    int free_kw = 0;
    int n = VYR_KWProcessByAddr(argc, argv, argk, nc_type_keywords, args, ATT_KW_GLOBAL, &free_kw);
    // Unlike its siblings, the count comes before the dataset id.
    att_require_count(n, 3);
    ncerr = 0;
    int cdfid = get_cdfid(args[0]);
    att_owner owner = att_owner_of(cdfid, is_global, args[1]);
    const char *name = VYR_NCDFStringArg(args[2 - is_global]);

    if (!owner.unresolved) {
        status = ncattdel(cdfid, owner.varid, name);
        if (status == -1) att_report(cdfid, owner.varid, "deletion", name, name);
    }
    if (free_kw) VYR_KWFree();
}
