// The argument rules that the attribute routines share: the GLOBAL forms
// and the owner of an attribute (see attributes.h).
#include "attributes.h"

void att_require_count(int argc, int want) {
    if (argc + is_global != want)
        VYR_MessageFromBlock(vyr_netcdf_msg_block, VYR_M_NCDF_MUST_SPECIFY_VARID_OR_GLOBAL,
                             VYR_MSG_ERROR);
}

att_owner att_owner_of(int cdfid, int global, VYR_VPTR var) {
    if (global) return {NC_GLOBAL, false};
    int not_found = 0;
    int varid = get_varid(cdfid, var, &not_found);
    return {varid, not_found != 0};
}

void att_report(int cdfid, int varid, const char *operation, const char *name, const char *name2) {
    if (ncdf_verbose()) error_attribute(cdfid, varid, operation, name, name2);
}
