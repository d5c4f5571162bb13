// The argument rules that the attribute routines share: the GLOBAL forms,
// the owner of an attribute and the positions of the arguments (see
// attributes.h).
#include "attributes.h"

#include <cstring>

#include "errors.h"
#include "ids.h"
#include "messages.h"
#include "options.h"

void att_require_count(int argc, int global, int want) {
    // With want 4, four arguments alone or three plus /GLOBAL pass; four plus /GLOBAL make 5 and
    // are refused.
    if (argc + global != want)
        VYR_MessageFromBlock(vyr_netcdf_msg_block, VYR_M_NCDF_MUST_SPECIFY_VARID_OR_GLOBAL,
                             VYR_MSG_ERROR);
}

att_owner att_owner_of(int cdfid, int global, VYR_VPTR var) {
    if (global) return {NC_GLOBAL, false};
    int not_found = 0;
    // The flag is needed because the id alone cannot tell a name not found (-1) from NC_GLOBAL.
    int varid = get_varid(cdfid, var, &not_found);
    return {varid, not_found != 0};
}

void att_take_keywords(att_call &c, int mask, int argc, VYR_VPTR argv[], VYR_KW_ARGS *argk) {
    c.free_kw = 0;
    c.n = take_type_keywords(argc, argv, argk, mask, c.args, &c.free_kw, &c.keys);
    // Keeps att_report supplied with a string to quote until att_resolve sets the name.
    c.name = "";
    c.operand = nullptr;
}

void att_resolve(att_call &c, int want) {
    ncerr = 0;
    c.cdfid = get_cdfid(c.args[0]);
    const int global = c.keys.global;
    // Checked before anything past args[0] is read, since the positions below rely on the count.
    att_require_count(c.n, global, want);
    c.owner = att_owner_of(c.cdfid, global, c.args[1]);
    // global is 0 or 1 here: the name is args[2], or args[1] under /GLOBAL.
    c.name = VYR_NCDFStringArg(c.args[2 - global]);
    c.operand = want == 4 ? c.args[3 - global] : nullptr;
}

void att_start(att_call &c, int mask, int want, int argc, VYR_VPTR argv[], VYR_KW_ARGS *argk) {
    // Must come first: att_resolve reads the args, n and keys filled here.
    att_take_keywords(c, mask, argc, argv, argk);
    att_resolve(c, want);
}

void att_report(const att_call &c, int code, const char *operation, const char *name2) {
    if (ncdf_verbose()) error_attribute(code, c.cdfid, c.owner.varid, operation, c.name, name2 ? name2 : c.name);
}
