// The group routines of netCDF-4 files: listing, naming, defining, finding
// and renaming groups, and the ids of what a group holds.
//
//     obs = NCDF_GROUPDEF(id, 'obs')           # a group of the root group
//     raw = NCDF_NCIDINQ(id, '/obs/raw')       # a group by its path
//     dims = NCDF_DIMIDSINQ(raw, /INCLUDE_PARENTS)
//
// A group id is the library's own: every routine takes it where it takes a
// dataset id and then acts on that group. Dimension and variable ids are
// numbered across the whole file, so inside a group they do not run from 0;
// the id lists here are the way to walk one. Every failure here ends the
// call with a message that names the group and the library's code.
#include "groups.h"

#include <cstdlib>
#include <cstdio>

#include "dataset_table.h"
#include "errors.h"
#include "ids.h"
#include "messages.h"
#include "names.h"
#include "routines.h"

namespace {

// The keywords of NCDF_GROUPNAME and NCDF_DIMIDSINQ. The host writes them
// into each routine's mailbox, as its keyword interface needs static
// targets; the routine copies them out at once.
struct groupname_keys {
    int full;
};
struct dimidsinq_keys {
    int include_parents;
};
groupname_keys groupname_box;
dimidsinq_keys dimidsinq_box;

// clang-format off
const VYR_KW_PAR groupname_keywords[] = {
    {"FULL",            VYR_TYP_LONG, 1, VYR_KW_F_FLAG, nullptr, &groupname_box.full},
    {nullptr,           0,            0, 0,             nullptr, nullptr},
};

const VYR_KW_PAR dimidsinq_keywords[] = {
    {"INCLUDE_PARENTS", VYR_TYP_LONG, 1, VYR_KW_F_FLAG, nullptr, &dimidsinq_box.include_parents},
    {nullptr,           0,            0, 0,             nullptr, nullptr},
};

const ncdf_cause groupinq_causes[] = {
    {0,               VYR_M_NCDF_GROUPINQ_DEFAULT,      {ARG_NAME, ARG_NCERR}},
};
const ncdf_cause groupdef_causes[] = {
    {NC_ENAMEINUSE,   VYR_M_NCDF_GROUPDEF_NAMEINUSE,    {ARG_NAME, ARG_NAME2, ARG_NCERR}},
    {NC_ENOTNC4,      VYR_M_NCDF_GROUPDEF_NOTNC4,       {ARG_NAME, ARG_NCERR}},
    {NC_ESTRICTNC3,   VYR_M_NCDF_GROUPDEF_NOTNC4,       {ARG_NAME, ARG_NCERR}},
    {0,               VYR_M_NCDF_GROUPDEF_DEFAULT,      {ARG_NAME, ARG_NAME2, ARG_NCERR}},
};
const ncdf_cause groupparent_causes[] = {
    {NC_ENOGRP,       VYR_M_NCDF_GROUPPARENT_ROOT,      {ARG_NAME, ARG_NCERR}},
    {0,               VYR_M_NCDF_GROUPINQ_DEFAULT,      {ARG_NAME, ARG_NCERR}},
};
const ncdf_cause ncidinq_causes[] = {
    {0,               VYR_M_NCDF_NCIDINQ_NOTFOUND,      {ARG_NAME, ARG_NAME2, ARG_NCERR}},
};
const ncdf_cause grouprename_causes[] = {
    {NC_EBADGRPID,    VYR_M_NCDF_GROUPRENAME_ROOT,      {ARG_NAME, ARG_NCERR}},
    {NC_ENAMEINUSE,   VYR_M_NCDF_GROUPRENAME_NAMEINUSE, {ARG_NAME, ARG_NAME2, ARG_NCERR}},
    {0,               VYR_M_NCDF_GROUPRENAME_DEFAULT,   {ARG_NAME, ARG_NAME2, ARG_NCERR}},
};
// clang-format on

// Ends the call with the message of causes for the library's code, the
// group's path filling the first name.
[[noreturn]] void group_failed(const ncdf_cause *causes, int code, int grpid,
                               const char *name2 = "") {
    ncdf_label path;
    ncdf_group_path(grpid, &path);
    ncdf_fail(causes, code, {.name = path.text, .name2 = name2});
}

// As group_failed, for the messages whose first name is the one asked for
// and whose second is the group it was asked of.
[[noreturn]] void group_failed_for(const ncdf_cause *causes, int code, int grpid, const char *name) {
    ncdf_label path;
    ncdf_group_path(grpid, &path);
    ncdf_fail(causes, code, {.name = name, .name2 = path.text});
}

// The ids that list gives for a group, as a LONG vector; the LONG scalar
// -1 when there are none. list is called twice: for the count (ids null),
// then for the ids, straight into the result.
template <typename List>
VYR_VPTR id_vector(int grpid, List list) {
    int n = 0;
    int code = list(&n, nullptr);
    if (code != NC_NOERR) group_failed(groupinq_causes, code, grpid);
    if (n == 0) return ncdf_ok(-1, 0);
    VYR_VPTR result = nullptr;
    auto *ids = reinterpret_cast<int32_t *>(VYR_MakeTempVector(VYR_TYP_LONG, n, VYR_ARR_INI_ZERO, &result));
    int again = n;
    code = list(&again, ids);
    // The count cannot change between the calls: nothing else runs meanwhile.
    if (code != NC_NOERR) group_failed(groupinq_causes, code, grpid);
    return result;
}

} // namespace

// ---- Shared with the other routines -------------------------------------------

void ncdf_group_path(int grpid, ncdf_label *path) {
    size_t len = 0;
    path->text[0] = '\0';
    if (nc_inq_grpname_full(grpid, &len, nullptr) == NC_NOERR && len < sizeof path->text) {
        nc_inq_grpname_full(grpid, &len, path->text);
        return;
    }
    // A path too long to quote: the group's own name will tell the user.
    char name[NC_MAX_NAME + 1] = "";
    if (nc_inq_grpname(grpid, name) == NC_NOERR) std::snprintf(path->text, sizeof path->text, "%s", name);
}

// ---- The routines ---------------------------------------------------------------

VYR_VPTR VYR_ncdf_groupsinq(int, VYR_VPTR argv[], VYR_KW_ARGS *) {
    int grpid = get_cdfid(argv[0]);
    return id_vector(grpid, [grpid](int *n, int32_t *ids) { return nc_inq_grps(grpid, n, ids); });
}

VYR_VPTR VYR_ncdf_dimidsinq(int argc, VYR_VPTR argv[], VYR_KW_ARGS *argk) {
    VYR_VPTR args[1];
    int kwfree = 0;
    VYR_KWProcessByAddr(argc, argv, argk, dimidsinq_keywords, args, 1, &kwfree);
    const dimidsinq_keys keys = dimidsinq_box;
    int grpid = get_cdfid(args[0]);
    int parents = keys.include_parents;
    VYR_VPTR result = id_vector(
        grpid, [grpid, parents](int *n, int32_t *ids) { return nc_inq_dimids(grpid, n, ids, parents); });
    if (kwfree) VYR_KWFree();
    return result;
}

VYR_VPTR VYR_ncdf_varidsinq(int, VYR_VPTR argv[], VYR_KW_ARGS *) {
    int grpid = get_cdfid(argv[0]);
    return id_vector(grpid, [grpid](int *n, int32_t *ids) { return nc_inq_varids(grpid, n, ids); });
}

VYR_VPTR VYR_ncdf_unlimdimsinq(int, VYR_VPTR argv[], VYR_KW_ARGS *) {
    int grpid = get_cdfid(argv[0]);
    return id_vector(grpid, [grpid](int *n, int32_t *ids) { return nc_inq_unlimdims(grpid, n, ids); });
}

VYR_VPTR VYR_ncdf_groupname(int argc, VYR_VPTR argv[], VYR_KW_ARGS *argk) {
    VYR_VPTR args[1];
    int kwfree = 0;
    VYR_KWProcessByAddr(argc, argv, argk, groupname_keywords, args, 1, &kwfree);
    const groupname_keys keys = groupname_box;
    int grpid = get_cdfid(args[0]);
    VYR_VPTR result = nullptr;
    if (!keys.full) {
        char name[NC_MAX_NAME + 1] = "";
        int code = nc_inq_grpname(grpid, name);
        if (code != NC_NOERR) group_failed(groupinq_causes, code, grpid);
        result = VYR_StrToSTRING(name);
    } else {
        // A path has no length limit; it is built in a host temporary, which
        // the host reclaims should the call be abandoned.
        size_t len = 0;
        int code = nc_inq_grpname_full(grpid, &len, nullptr);
        if (code != NC_NOERR) group_failed(groupinq_causes, code, grpid);
        VYR_VPTR text = nullptr;
        char *buffer = VYR_MakeTempVector(VYR_TYP_BYTE, static_cast<VYR_MEMINT>(len) + 1,
                                          VYR_ARR_INI_ZERO, &text);
        code = nc_inq_grpname_full(grpid, &len, buffer);
        if (code != NC_NOERR) group_failed(groupinq_causes, code, grpid);
        result = VYR_StrToSTRING(buffer);
        VYR_Deltmp(text);
    }
    if (kwfree) VYR_KWFree();
    return result;
}

VYR_VPTR VYR_ncdf_groupdef(int, VYR_VPTR argv[], VYR_KW_ARGS *) {
    int parent = get_cdfid(argv[0]);
    const char *name = VYR_NCDFStringArg(argv[1]);
    int grpid = -1;
    int code = ncdf_check_new_name(parent, name);
    if (code == NC_NOERR) code = nc_def_grp(parent, name, &grpid);
    if (code != NC_NOERR) group_failed_for(groupdef_causes, code, parent, name);
    return ncdf_ok(grpid, 0);
}

VYR_VPTR VYR_ncdf_groupparent(int, VYR_VPTR argv[], VYR_KW_ARGS *) {
    int grpid = get_cdfid(argv[0]);
    int parent = -1;
    int code = nc_inq_grp_parent(grpid, &parent);
    if (code != NC_NOERR) group_failed(groupparent_causes, code, grpid);
    return ncdf_ok(parent, 0);
}

VYR_VPTR VYR_ncdf_ncidinq(int, VYR_VPTR argv[], VYR_KW_ARGS *) {
    int grpid = get_cdfid(argv[0]);
    const char *path = VYR_NCDFStringArg(argv[1]);
    // The library reads every path from the group it is given, a leading
    // '/' or not, so an absolute path starts from the root here; and it
    // answers an empty path with the root from the root alone, so an empty
    // relative path names no group from anywhere.
    int from = grpid;
    const char *rest = path;
    if (*rest == '/') {
        from = ncdf_root_of(grpid);
        while (*rest == '/') rest++;
        if (*rest == '\0') return ncdf_ok(from, 0);
    } else if (*rest == '\0') {
        group_failed_for(ncidinq_causes, NC_ENOGRP, grpid, path);
    }
    int found = -1;
    int code = nc_inq_grp_full_ncid(from, rest, &found);
    if (code != NC_NOERR) group_failed_for(ncidinq_causes, code, grpid, path);
    return ncdf_ok(found, 0);
}

void VYR_ncdf_grouprename(int, VYR_VPTR argv[], VYR_KW_ARGS *) {
    int grpid = get_cdfid(argv[0]);
    const char *name = VYR_NCDFStringArg(argv[1]);
    // The library answers a rename of the root with "bad group id"; say
    // what it means. A classic file has its root alone.
    int parent = 0;
    if (nc_inq_grp_parent(grpid, &parent) != NC_NOERR) group_failed(grouprename_causes, NC_EBADGRPID, grpid);
    int code = ncdf_check_new_name(grpid, name);
    if (code == NC_NOERR) code = nc_rename_grp(grpid, name);
    if (code != NC_NOERR) group_failed(grouprename_causes, code, grpid, name);
}
