// NCDF_CONTROL: one control action per call on an open dataset (define
// mode, sync, abort, fill mode) or on the module (verbosity).
//
//     NCDF_CONTROL, id, /ENDEF
//     NCDF_CONTROL, id, /NOFILL, OLDFILL=was_fill   # was_fill: 1 or 0
//     NCDF_CONTROL, 0, /NOVERBOSE                   # any number will do
//
// The id is validated only for the controls that reach a dataset, and before
// the controls are counted. A failed action is reported while verbose and
// passed over in silence while quiet.
#include "dataset_table.h"
#include "errors.h"
#include "ids.h"
#include "messages.h"
#include "routines.h"
#include "var_facts.h"

namespace {

int kw_abort, kw_endef, kw_redef, kw_sync;
int kw_fill, kw_nofill, kw_verbose, kw_noverbose;             // values
int has_fill, has_nofill, has_verbose, has_noverbose;         // presence
VYR_VPTR kw_oldfill;                                          // null when absent

// clang-format off
const VYR_KW_PAR control_keywords[] = {
    {"",          0,            0, 0,             nullptr,        nullptr},
    {"ABORT",     VYR_TYP_LONG, 1, VYR_KW_F_FLAG, nullptr,        &kw_abort},
    {"ENDEF",     VYR_TYP_LONG, 1, VYR_KW_F_FLAG, nullptr,        &kw_endef},
    {"FILL",      VYR_TYP_LONG, 1, VYR_KW_F_FLAG, &has_fill,      &kw_fill},
    {"NOFILL",    VYR_TYP_LONG, 1, VYR_KW_F_FLAG, &has_nofill,    &kw_nofill},
    {"NOVERBOSE", VYR_TYP_LONG, 1, VYR_KW_F_FLAG, &has_noverbose, &kw_noverbose},
    {"OLDFILL",   0,            1, VYR_KW_F_OUT,  nullptr,        &kw_oldfill},
    {"REDEF",     VYR_TYP_LONG, 1, VYR_KW_F_FLAG, nullptr,        &kw_redef},
    {"SYNC",      VYR_TYP_LONG, 1, VYR_KW_F_FLAG, nullptr,        &kw_sync},
    {"VERBOSE",   VYR_TYP_LONG, 1, VYR_KW_F_FLAG, &has_verbose,   &kw_verbose},
    {nullptr,     0,            0, 0,             nullptr,        nullptr},
};

const ncdf_cause abort_causes[] = {
    {NC_EBADID,       VYR_M_NCDF_CONTROL_ABORT_BADID,       {ARG_CDFID}},
    {0,               VYR_M_NCDF_CONTROL_ABORT_DEFAULT,     {ARG_NCERR}},
};
const ncdf_cause endef_causes[] = {
    {NC_EBADID,       VYR_M_NCDF_CONTROL_ENDEF_BADID,       {ARG_CDFID}},
    {NC_ENFILE,       VYR_M_NCDF_CONTROL_ENDEF_NFILE,       {ARG_MAX_OPEN}},
    {NC_EPERM,        VYR_M_NCDF_CONTROL_ENDEF_PERM,        {}},
    {NC_ENOTINDEFINE, VYR_M_NCDF_CONTROL_ENDEF_NOTINDEFINE, {}},
    {0,               VYR_M_NCDF_CONTROL_ENDEF_DEFAULT,     {ARG_NCERR}},
};
const ncdf_cause redef_causes[] = {
    {NC_EBADID,       VYR_M_NCDF_CONTROL_REDEF_BADID,       {ARG_CDFID}},
    {NC_ENFILE,       VYR_M_NCDF_CONTROL_REDEF_NFILE,       {ARG_MAX_OPEN}},
    {NC_EPERM,        VYR_M_NCDF_CONTROL_REDEF_PERM,        {}},
    {0,               VYR_M_NCDF_CONTROL_REDEF_DEFAULT,     {ARG_NCERR}},
};
const ncdf_cause sync_causes[] = {
    {NC_EBADID,       VYR_M_NCDF_CONTROL_SYNC_BADID,        {ARG_CDFID}},
    {NC_EINDEFINE,    VYR_M_NCDF_CONTROL_SYNC_INDEFINE,     {}},
    {0,               VYR_M_NCDF_CONTROL_SYNC_DEFAULT,      {ARG_NCERR}},
};
const ncdf_cause fill_causes[] = {
    {NC_EINVAL,       VYR_M_NCDF_CONTROL_FILL_INVAL,        {}},
    {NC_EPERM,        VYR_M_NCDF_CONTROL_FILL_PERM,         {}},
    {NC_EINDEFINE,    VYR_M_NCDF_CONTROL_FILL_INDEFINE,     {ARG_CDFID}},
    {0,               VYR_M_NCDF_CONTROL_FILL_DEFAULT,      {ARG_NCERR}},
};

// The dataset actions that take the id alone, in the order they are tried.
struct dataset_action {
    const int *set;
    int (*call)(int cdfid);
    const ncdf_cause *causes;
};
const dataset_action dataset_actions[] = {
    {&kw_abort, ncabort, abort_causes},
    {&kw_endef, ncendef, endef_causes},
    {&kw_redef, ncredef, redef_causes},
    {&kw_sync,  ncsync,  sync_causes},
};
// clang-format on

void forget(int cdfid) {
    if (ncdf_dataset *d = ncdf_table_find(cdfid)) ncdf_table_remove(d);
}

// A failed action (result -1, the library's code code) ends the call while
// verbose; while quiet it is ignored.
void report_failure(int result, int code, const ncdf_cause *causes, int cdfid) {
    if (result != -1 || !ncdf_verbose()) return;
    ncdf_report_cause(causes, code, VYR_MSG_IO_ERROR, {.cdfid = cdfid});
}

// FILL and NOFILL: set the mode and tell OLDFILL whether the dataset filled
// before.
void set_fill(int cdfid, int mode) {
    ncerr = 0;
    const ncdf_dataset *d = ncdf_table_find(cdfid);
    int code = NC_EBADID;
    if (d && d->dead) {
        // Not for the library: it would crash on the id of a failed close.
        status = -1;
    } else {
        status = ncsetfill(cdfid, mode);
        code = ncerr;
    }
    report_failure(status, code, fill_causes, cdfid);
    if (kw_oldfill && status != -1) {
        VYR_ALLTYPES was{};
        was.l = status == NC_FILL ? 1 : 0;
        VYR_StoreScalar(kw_oldfill, VYR_TYP_LONG, &was);
    }
}

// Carries out the one control given.
void apply_control(int cdfid) {
    for (const dataset_action &a : dataset_actions) {
        if (!*a.set) continue;
        ncerr = 0;
        // Define mode may change what a dataset holds, and a sync reads its
        // header anew: the module's facts of it are asked for again afterwards.
        if (a.call == ncredef || a.call == ncsync) ncdf_facts_forget(ncdf_root_of(cdfid));
        int result = a.call(cdfid);
        // ABORT ends the dataset whether or not it succeeds.
        if (a.call == ncabort) forget(cdfid);
        report_failure(result, ncerr, a.causes, cdfid);
        return;
    }
    if (has_fill) {
        set_fill(cdfid, kw_fill ? NC_FILL : NC_NOFILL);
    } else if (has_nofill) {
        set_fill(cdfid, kw_nofill ? NC_NOFILL : NC_FILL);
    } else if (has_verbose) {
        vyr_ncopts = kw_verbose ? NCDF_VERBOSE : 0;
    } else if (has_noverbose) {
        vyr_ncopts = kw_noverbose ? 0 : NCDF_VERBOSE;
    }
}

} // namespace

void VYR_ncdf_control(int argc, VYR_VPTR argv[], VYR_KW_ARGS *argk) {
    ncerr = 0;
    ncdf_setup_once();
    VYR_VPTR args[1];
    int kwfree = 0;
    VYR_KWProcessByAddr(argc, argv, argk, control_keywords, args, 1, &kwfree);
    status = 0;

    // The verbosity controls work with any number, and FILL=0 or NOFILL=0
    // leave the id to the library.
    bool reaches_dataset =
        kw_abort || kw_sync || kw_redef || kw_fill || kw_endef || kw_nofill || kw_oldfill;
    int cdfid = reaches_dataset ? get_cdfid(args[0]) : VYR_LongScalar(args[0]);

    int controls = kw_abort + kw_endef + kw_redef + kw_sync + (has_fill != 0) + (has_nofill != 0) +
                   (has_verbose != 0) + (has_noverbose != 0);
    if (controls > 1)
        VYR_MessageFromBlock(vyr_netcdf_msg_block, VYR_M_NCDF_ONLY_ONE_CONTROL, VYR_MSG_ERROR);

    apply_control(cdfid);
    if (kwfree) VYR_KWFree();
}
