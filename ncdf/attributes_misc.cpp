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
#include "fill_values.h"
#include "header_check.h"
#include "ids.h"
#include "messages.h"
#include "names.h"
#include "routines.h"

namespace {

// NCDF_ATTCOPY's keywords. The host writes them into attcopy_box, as its
// keyword interface needs static targets; the routine copies them out at
// once.
struct attcopy_keys {
    int in_global, out_global;
};
attcopy_keys attcopy_box;

// clang-format off
const VYR_KW_PAR attcopy_keywords[] = {
    {"IN_GLOBAL",  VYR_TYP_LONG, 1, VYR_KW_F_FLAG, nullptr, &attcopy_box.in_global},
    {"OUT_GLOBAL", VYR_TYP_LONG, 1, VYR_KW_F_FLAG, nullptr, &attcopy_box.out_global},
    {nullptr,      0,            0, 0,             nullptr, nullptr},
};
// clang-format on

} // namespace

VYR_VPTR VYR_ncdf_attname(int argc, VYR_VPTR argv[], VYR_KW_ARGS *argk) {
    att_call c{};
    att_take_keywords(c, ATT_KW_GLOBAL, argc, argv, argk);
    ncerr = 0;
    c.cdfid = get_cdfid(c.args[0]);

    // With a varid GLOBAL is not consulted: the variable's attribute is named.
    const bool global = c.n == 2;
    if (global && !c.keys.global)
        VYR_MessageFromBlock(vyr_netcdf_msg_block, VYR_M_NCDF_MUST_SPECIFY_VARID_OR_GLOBAL, VYR_MSG_ERROR);
    c.owner = att_owner_of(c.cdfid, global, global ? nullptr : c.args[1]);
    int attnum = VYR_LongScalar(c.args[global ? 1 : 2]);

    char name[NC_MAX_NAME + 1] = "";
    if (!c.owner.unresolved) {
        int code = ncdf_attname(c.cdfid, c.owner.varid, attnum, name);
        if (code != NC_NOERR) {
            name[0] = '\0';
            att_report(c, code, "inquiry");
        }
    }

    if (c.free_kw) VYR_KWFree();
    return VYR_StrToSTRING(name);
}

VYR_VPTR VYR_ncdf_attcopy(int argc, VYR_VPTR argv[], VYR_KW_ARGS *argk) {
    // The source is c; the target is another dataset's variable, or the
    // same one's, under the same name.
    att_call c{};
    c.n = VYR_KWProcessByAddr(argc, argv, argk, attcopy_keywords, c.args, 1, &c.free_kw);
    const attcopy_keys keys = attcopy_box;
    const int in_global = keys.in_global, out_global = keys.out_global;
    // Each global keyword stands in for one varid; checked before any id.
    if (c.n + in_global + out_global != 5)
        VYR_MessageFromBlock(vyr_netcdf_msg_block, VYR_M_NCDF_BAD_NUM_OF_ARGS, VYR_MSG_ERROR);

    ncerr = 0;
    c.cdfid = get_cdfid(c.args[0]);
    c.owner = att_owner_of(c.cdfid, in_global, c.args[1]);
    int out_cdfid = get_cdfid(c.args[3 - in_global]);
    c.name = VYR_NCDFStringArg(c.args[2 - in_global]);
    att_owner out = att_owner_of(out_cdfid, out_global, c.args[4 - in_global]);

    // An unresolved variable on either side is a copy that failed.
    int status = -1;
    if (!c.owner.unresolved && !out.unresolved) {
        nc_type type = NC_NAT, own = NC_NAT;
        size_t len = 0;
        if (int code = ncdf_check_new_name(out_cdfid, c.name)) {
            att_report(c, code, "copy");
        } else if (nc_inq_att(c.cdfid, c.owner.varid, c.name, &type, &len) == NC_NOERR &&
                   fill_in_own_type(out_cdfid, out.varid, c.name, type, &own)) {
            // Into the target's own type, as NCDF_ATTPUT writes it.
            int code = fill_copy(c.cdfid, c.owner.varid, type, len, out_cdfid, out.varid, own);
            if (code == NC_NOERR)
                status = 0;
            else
                att_report(c, code, "copy");
        } else {
            status = ncattcopy(c.cdfid, c.owner.varid, c.name, out_cdfid, out.varid);
            if (status == -1) att_report(c, ncerr, "copy");
        }
    }

    if (c.free_kw) VYR_KWFree();
    return ncdf_ok(status, 1);
}

void VYR_ncdf_attrename(int argc, VYR_VPTR argv[], VYR_KW_ARGS *argk) {
    att_call c{};
    att_start(c, ATT_KW_GLOBAL, 4, argc, argv, argk);
    const char *new_name = VYR_NCDFStringArg(c.operand);

    if (!c.owner.unresolved) {
        ncerr = ncdf_check_new_name(c.cdfid, new_name);
        if (ncerr != NC_NOERR || ncattrename(c.cdfid, c.owner.varid, c.name, new_name) == -1)
            att_report(c, ncerr, "rename", new_name);
    }
    if (c.free_kw) VYR_KWFree();
}

void VYR_ncdf_attdel(int argc, VYR_VPTR argv[], VYR_KW_ARGS *argk) {
    att_call c{};
    att_take_keywords(c, ATT_KW_GLOBAL, argc, argv, argk);
    // Unlike its siblings, the count comes before the dataset id (att_resolve
    // checks it again, to the same effect).
    att_require_count(c.n, c.keys.global, 3);
    att_resolve(c, 3);

    if (!c.owner.unresolved) {
        if (ncattdel(c.cdfid, c.owner.varid, c.name) == -1) att_report(c, ncerr, "deletion");
    }
    if (c.free_kw) VYR_KWFree();
}
