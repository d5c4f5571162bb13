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
#include "options.h"
#include "routines.h"

namespace {

// NCDF_CONTROL's keywords. The host writes them into control_box, as its
// keyword interface needs static targets; the routine copies them out at
// once.
struct control_keys {
    int abort, endef, redef, sync;
    int fill, nofill, verbose, noverbose;         // values
    int has_fill, has_nofill, has_verbose, has_noverbose; // presence
    VYR_VPTR oldfill;                             // null when absent
};
control_keys control_box;

// clang-format off
const VYR_KW_PAR control_keywords[] = {
    {"",          0,            0, 0,             nullptr,                nullptr},
    {"ABORT",     VYR_TYP_LONG, 1, VYR_KW_F_FLAG, nullptr,                &control_box.abort},
    {"ENDEF",     VYR_TYP_LONG, 1, VYR_KW_F_FLAG, nullptr,                &control_box.endef},
    {"FILL",      VYR_TYP_LONG, 1, VYR_KW_F_FLAG, &control_box.has_fill,      &control_box.fill},
    {"NOFILL",    VYR_TYP_LONG, 1, VYR_KW_F_FLAG, &control_box.has_nofill,    &control_box.nofill},
    {"NOVERBOSE", VYR_TYP_LONG, 1, VYR_KW_F_FLAG, &control_box.has_noverbose, &control_box.noverbose},
    {"OLDFILL",   0,            1, VYR_KW_F_OUT,  nullptr,                &control_box.oldfill},
    {"REDEF",     VYR_TYP_LONG, 1, VYR_KW_F_FLAG, nullptr,                &control_box.redef},
    {"SYNC",      VYR_TYP_LONG, 1, VYR_KW_F_FLAG, nullptr,                &control_box.sync},
    {"VERBOSE",   VYR_TYP_LONG, 1, VYR_KW_F_FLAG, &control_box.has_verbose,   &control_box.verbose},
    {nullptr,     0,            0, 0,             nullptr,                nullptr},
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

// What an action does to the dataset besides its library call.
enum action_effect {
    KEEPS_FACTS,  // nothing the module keeps of the dataset changes
    CHANGES,      // what the dataset holds may change (define mode), or its
                  // header is read anew (sync): the kept facts are forgotten first
    ENDS,         // the dataset is gone, whether or not the call succeeds
};

// The dataset actions that take the id alone, in the order they are tried.
struct dataset_action {
    int control_keys::*set;
    int (*call)(int cdfid);
    const ncdf_cause *causes;
    action_effect effect;
};
const dataset_action dataset_actions[] = {
    {&control_keys::abort, ncabort, abort_causes, ENDS},
    {&control_keys::endef, ncendef, endef_causes, KEEPS_FACTS},
    {&control_keys::redef, ncredef, redef_causes, CHANGES},
    {&control_keys::sync,  ncsync,  sync_causes,  CHANGES},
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

// FILL and NOFILL: set the mode and tell OLDFILL (the variable oldfill, null
// when absent) whether the dataset filled before.
void set_fill(int cdfid, int mode, VYR_VPTR oldfill) {
    ncerr = 0;
    const ncdf_dataset *d = ncdf_table_find(cdfid);
    int code = NC_EBADID;
    int was_mode = -1;
    if (!d || !d->dead) { // not for the library: it would crash on the id of a failed close
        was_mode = ncsetfill(cdfid, mode);
        code = ncerr;
    }
    report_failure(was_mode, code, fill_causes, cdfid);
    if (oldfill && was_mode != -1) {
        VYR_ALLTYPES was{};
        was.l = was_mode == NC_FILL ? 1 : 0;
        VYR_StoreScalar(oldfill, VYR_TYP_LONG, &was);
    }
}

// Carries out the one control of keys.
void apply_control(int cdfid, const control_keys &keys) {
    for (const dataset_action &a : dataset_actions) {
        if (!(keys.*a.set)) continue;
        ncerr = 0;
        if (a.effect == CHANGES)
            if (ncdf_dataset *d = ncdf_table_find(cdfid)) ncdf_dataset_changed(d);
        int result = a.call(cdfid);
        if (a.effect == ENDS) forget(cdfid);
        report_failure(result, ncerr, a.causes, cdfid);
        return;
    }
    if (keys.has_fill) {
        set_fill(cdfid, keys.fill ? NC_FILL : NC_NOFILL, keys.oldfill);
    } else if (keys.has_nofill) {
        set_fill(cdfid, keys.nofill ? NC_NOFILL : NC_FILL, keys.oldfill);
    } else if (keys.has_verbose) {
        vyr_ncopts = keys.verbose ? NCDF_VERBOSE : 0;
    } else if (keys.has_noverbose) {
        vyr_ncopts = keys.noverbose ? 0 : NCDF_VERBOSE;
    }
}

} // namespace

void VYR_ncdf_control(int argc, VYR_VPTR argv[], VYR_KW_ARGS *argk) {
    ncerr = 0;
    ncdf_setup_once();
    VYR_VPTR args[1];
    int kwfree = 0;
    VYR_KWProcessByAddr(argc, argv, argk, control_keywords, args, 1, &kwfree);
    const control_keys keys = control_box;

    // The verbosity controls work with any number, and FILL=0 or NOFILL=0
    // leave the id to the library.
    bool reaches_dataset =
        keys.abort || keys.sync || keys.redef || keys.fill || keys.endef || keys.nofill || keys.oldfill;
    int cdfid = reaches_dataset ? get_cdfid(args[0]) : VYR_LongScalar(args[0]);

    int controls = keys.abort + keys.endef + keys.redef + keys.sync + (keys.has_fill != 0) +
                   (keys.has_nofill != 0) + (keys.has_verbose != 0) + (keys.has_noverbose != 0);
    if (controls > 1)
        VYR_MessageFromBlock(vyr_netcdf_msg_block, VYR_M_NCDF_ONLY_ONE_CONTROL, VYR_MSG_ERROR);

    apply_control(cdfid, keys);
    if (kwfree) VYR_KWFree();
}
