// Dataset, variable and dimension ids as the routines take them.
//
// Every routine that takes a dataset id resolves it with get_cdfid, which
// also runs the one-time set-up; variables and dimensions may be given as
// numbers or as names:
//
//     int cdfid = get_cdfid(argv[0]);
//     int varid = get_varid(cdfid, argv[1]);   // -1 for a name not found
#include "ids.h"

#include "dataset_table.h"
#include "errors.h"
#include "messages.h"
#include "names.h"
#include "options.h"

namespace {

// The entry of id when id names an open dataset: one of the table's that is
// not dead, and that the library knows; else null. nc_inq_format fails with
// NC_EBADID exactly for the ids that name no open dataset (a group id of a
// file that has no such group among them), and has no other effect. A dead
// id never reaches it.
ncdf_dataset *open_dataset(int id) {
    ncdf_dataset *d = ncdf_table_find(id);
    if (!d || d->dead) return nullptr;
    if (id == d->root) return d; // open since we opened it, and not closed since
    int format = 0;
    return nc_inq_format(id, &format) != NC_EBADID ? d : nullptr;
}

const char *string_text(VYR_VPTR v) { return v->value.str.slen ? v->value.str.s : ""; }

// The id a scalar v holds, as VYR_LongScalar gives it; an integer of 32 bits
// or less is widened here without a host call (the usual id in a loop).
int id_value(VYR_VPTR v) {
    switch (v->type) {
    case VYR_TYP_LONG: return v->value.l;
    case VYR_TYP_INT: return v->value.i;
    case VYR_TYP_BYTE: return v->value.c;
    default: return VYR_LongScalar(v);
    }
}

// clang-format off
const ncdf_cause gvarid_causes[] = {
    {NC_ENOTVAR, VYR_M_NCDF_GVARID_NOTVAR,  {ARG_NAME}},
    {NC_EBADID,  VYR_M_NCDF_GVARID_BADID,   {ARG_NAME, ARG_CDFID}},
    {0,          VYR_M_NCDF_GVARID_DEFAULT, {ARG_NAME, ARG_NCERR}},
};
const ncdf_cause gdimid_causes[] = {
    {0,          VYR_M_NCDF_GDIMID_DEFAULT, {ARG_NAME, ARG_NCERR}},
};

// How a name of one kind is looked up, and told when it is not found.
struct id_lookup {
    int (*find)(int cdfid, const char *name);
    const ncdf_cause *causes;                           // the note of a failed lookup
    bool (*suggest)(int cdfid, int code, const char *name); // a note offering close names
                                                        // instead; null for none
};

const id_lookup variable_lookup  = {ncvarid, gvarid_causes, ncdf_suggest_variables};
const id_lookup dimension_lookup = {ncdimid, gdimid_causes, nullptr};
// clang-format on

// The id held by or named by v; a name goes to the lookup, whose failure is
// told while verbose.
int resolve_id(int cdfid, VYR_VPTR v, const id_lookup &lookup, int *not_found) {
    if (not_found) *not_found = 0;
    if (v->flags & VYR_V_NOT_SCALAR) VYR_MessageVE_NOTSCALAR(v, VYR_MSG_ERROR);
    ncerr = 0;
    // A scalar integer is defined and no structure: VYR_VarEnsureSimple
    // would pass it.
    if (v->type == VYR_TYP_LONG || v->type == VYR_TYP_INT || v->type == VYR_TYP_BYTE) return id_value(v);
    VYR_VarEnsureSimple(v);
    if (v->type != VYR_TYP_STRING) return VYR_LongScalar(v);

    const char *name = string_text(v);
    int id = lookup.find(cdfid, name);
    if (id == -1) {
        if (not_found) *not_found = 1;
        if (!lookup.suggest || !lookup.suggest(cdfid, ncerr, name))
            ncdf_inform(lookup.causes, ncerr, {.cdfid = cdfid, .name = name});
    }
    return id;
}

} // namespace

ncdf_dataset *get_dataset(VYR_VPTR v, int *cdfid) {
    if (v->flags & VYR_V_NOT_SCALAR) VYR_MessageVE_NOTSCALAR(v, VYR_MSG_ERROR);
    int id = id_value(v);
    ncdf_setup_once();
    ncdf_dataset *d = open_dataset(id);
    if (!d) VYR_MessageFromBlock(vyr_netcdf_msg_block, VYR_M_NCDF_BADCDFID, VYR_MSG_IO_ERROR, id);
    *cdfid = id;
    return d;
}

int get_cdfid(VYR_VPTR v) {
    int id = 0;
    get_dataset(v, &id);
    return id;
}

int get_varid(int cdfid, VYR_VPTR v, int *not_found) {
    return resolve_id(cdfid, v, variable_lookup, not_found);
}

int get_dimid(int cdfid, VYR_VPTR v) { return resolve_id(cdfid, v, dimension_lookup, nullptr); }

VYR_VPTR ncdf_ok(int result, int report) {
    if (result == -1 && report)
        VYR_MessageFromBlock(vyr_netcdf_msg_block, VYR_M_NCDF_OPFAILED, VYR_MSG_IO_ERROR);
    VYR_VPTR t = VYR_Gettmp();
    t->type = VYR_TYP_LONG;
    t->value.l = result;
    return t;
}

const char *VYR_NCDFStringArg(VYR_VPTR v) {
    VYR_VarEnsureSimple(v);
    if (v->type != VYR_TYP_STRING) VYR_MessageVE_REQSTR(v, VYR_MSG_ERROR);
    return string_text(v);
}
