// From a failed library call to the module's message: ncdf_report_cause
// searches a table of (library code, message, arguments) rows, and the four
// translators of the attribute, dimension-inquiry, variable-inquiry and data
// families are such tables. The routines keep their own tables beside them.
//
//     if (ncdiminq(cdfid, dimid, name, &size) == -1) error_diminq(ncerr, cdfid, dimid);
#include "errors.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include <netcdf.h>

#include "messages.h"
#include "options.h"

namespace {

// The library's limits as the messages quote them.
constexpr int quoted_max_name = 256;
constexpr int quoted_max_attrs = 8192;
constexpr int quoted_max_dims = 1024;
constexpr int quoted_max_vars = 8192;
constexpr int quoted_max_open = 32;

// One filled-in argument of a message: a number or a text.
struct msg_arg {
    bool is_text;
    int number;
    const char *text;
};

msg_arg fill(ncdf_arg which, int code, const ncdf_cause_args &a) {
    switch (which) {
    case ARG_CDFID: return {false, a.cdfid, nullptr};
    case ARG_VARID: return {false, a.varid, nullptr};
    case ARG_DIMID: return {false, a.dimid, nullptr};
    case ARG_NCERR: return {false, code, nullptr};
    case ARG_NUMBER: return {false, a.number, nullptr};
    case ARG_MAX_NAME: return {false, quoted_max_name, nullptr};
    case ARG_MAX_ATTRS: return {false, quoted_max_attrs, nullptr};
    case ARG_MAX_DIMS: return {false, quoted_max_dims, nullptr};
    case ARG_MAX_VARS: return {false, quoted_max_vars, nullptr};
    case ARG_MAX_OPEN: return {false, quoted_max_open, nullptr};
    case ARG_NAME: return {true, 0, a.name ? a.name : ""};
    case ARG_NAME2: return {true, 0, a.name2 ? a.name2 : ""};
    case ARG_OPWORD: return {true, 0, a.opword ? a.opword : ""};
    case ARG_NONE: break;
    }
    return {false, 0, nullptr};
}

// Hands the message its arguments with their own C types, as the variadic
// host call reads them: an int for "%d", a pointer for "%s". Ending, the
// message is raised (ncdf_raise), with the catalogue's action.
template <bool ending, typename... Done>
void issue(int msg, int action, const msg_arg *a, int n, Done... done) {
    if constexpr (sizeof...(Done) < 3) {
        if (n > 0) {
            if (a->is_text)
                issue<ending>(msg, action, a + 1, n - 1, done..., a->text);
            else
                issue<ending>(msg, action, a + 1, n - 1, done..., a->number);
            return;
        }
    }
    if constexpr (ending)
        ncdf_raise(msg, done...);
    else
        VYR_MessageFromBlock(vyr_netcdf_msg_block, msg, action, done...);
}

// The row of table for code, its arguments filled into filled; *n of them.
const ncdf_cause *filled_row(const ncdf_cause *table, int code, const ncdf_cause_args &args, msg_arg *filled,
                             int *n) {
    const ncdf_cause *row = ncdf_find_cause(table, code);
    *n = 0;
    while (*n < 3 && row->args[*n] != ARG_NONE) {
        filled[*n] = fill(row->args[*n], code, args);
        ++*n;
    }
    return row;
}

// clang-format off
const ncdf_cause attribute_causes[] = {
    {NC_EBADID,       VYR_M_NCDF_ATTR_BADID,       {ARG_OPWORD, ARG_CDFID}},
    {NC_EINVAL,       VYR_M_NCDF_ATTR_INVAL,       {ARG_OPWORD, ARG_VARID}},
    {NC_EPERM,        VYR_M_NCDF_ATTR_PERM,        {ARG_OPWORD}},
    {NC_ENOTINDEFINE, VYR_M_NCDF_ATTR_NOTINDEFINE, {ARG_OPWORD}},
    {NC_ENAMEINUSE,   VYR_M_NCDF_ATTR_NAMEINUSE,   {ARG_OPWORD, ARG_NAME2}},
    {NC_ENOTATT,      VYR_M_NCDF_ATTR_NOTATT,      {ARG_OPWORD, ARG_NAME}},
    {NC_EMAXATTS,     VYR_M_NCDF_ATTR_MAXATTS,     {ARG_OPWORD, ARG_MAX_ATTRS}},
    {NC_EBADTYPE,     VYR_M_NCDF_ATTR_BADTYPE,     {ARG_OPWORD}},
    {NC_EGLOBAL,      VYR_M_NCDF_ATTR_GLOBAL,      {ARG_OPWORD, ARG_VARID}},
    {NC_EMAXNAME,     VYR_M_NCDF_ATTR_MAXNAME,     {ARG_OPWORD, ARG_MAX_NAME}},
    {0,               VYR_M_NCDF_ATTR_DEFAULT,     {ARG_OPWORD, ARG_NCERR}},
};

const ncdf_cause diminq_causes[] = {
    {NC_EBADDIM,      VYR_M_NCDF_DIMINQ_BADDIM,    {ARG_DIMID}},
    {NC_EBADID,       VYR_M_NCDF_DIMINQ_BADID,     {ARG_CDFID}},
    {0,               VYR_M_NCDF_DIMINQ_DEFAULT,   {ARG_CDFID, ARG_DIMID, ARG_NCERR}},
};

const ncdf_cause varinq_causes[] = {
    {NC_EBADID,       VYR_M_NCDF_VARINQ_BADID,     {ARG_CDFID}},
    {NC_ENOTVAR,      VYR_M_NCDF_VARINQ_NOTVAR,    {ARG_VARID}},
    {NC_EGLOBAL,      VYR_M_NCDF_VARINQ_GLOBAL,    {}},
    {0,               VYR_M_NCDF_VARINQ_DEFAULT,   {ARG_NCERR}},
};

const ncdf_cause putget_causes[] = {
    {NC_EBADID,       VYR_M_NCDF_PUTGET_BADID,     {ARG_CDFID}},
    {NC_EINVAL,       VYR_M_NCDF_PUTGET_INVAL,     {}},
    {NC_EPERM,        VYR_M_NCDF_PUTGET_PERM,      {}},
    {NC_EINDEFINE,    VYR_M_NCDF_PUTGET_INDEFINE,  {}},
    {NC_ENOTVAR,      VYR_M_NCDF_PUTGET_NOTVAR,    {}},
    {NC_EGLOBAL,      VYR_M_NCDF_PUTGET_GLOBAL,    {}},
    {0,               VYR_M_NCDF_PUTGET_DEFAULT,   {ARG_CDFID, ARG_VARID, ARG_NCERR}},
};
// clang-format on

// The ending message of table for code. Every row of a table that ends a
// call has an ending message in the catalogue.
[[noreturn]] void report_fatal(const ncdf_cause *table, int code, const ncdf_cause_args &args) {
    ncdf_note_system_error(code);
    msg_arg filled[3];
    int n = 0;
    const ncdf_cause *row = filled_row(table, code, args, filled, &n);
    issue<true>(row->msg, 0, filled, n);
    __builtin_unreachable(); // ncdf_raise does not return
}

} // namespace

const ncdf_cause *ncdf_find_cause(const ncdf_cause *table, int code) {
    while (table->code != 0 && table->code != code) table++;
    return table;
}

void ncdf_note_system_error(int code) {
    // The version-2 interface turns every system error into NC_SYSERR; the
    // cause is left in errno by the system call that failed. A call of the
    // version-3 interface returns the system's code itself, as a positive one.
    int cause = code > 0 ? code : code == NC_SYSERR ? errno : 0;
    if (cause == 0 || !ncdf_verbose()) return;
    VYR_MessageFromBlock(vyr_netcdf_msg_block, VYR_M_NCDF_SYSERR, VYR_MSG_INFO, std::strerror(cause));
}

void ncdf_report_cause(const ncdf_cause *table, int code, int action, const ncdf_cause_args &args) {
    ncdf_note_system_error(code);
    msg_arg filled[3];
    int n = 0;
    const ncdf_cause *row = filled_row(table, code, args, filled, &n);
    issue<false>(row->msg, action, filled, n);
}

void ncdf_fail(const ncdf_cause *table, int code, const ncdf_cause_args &args) {
    report_fatal(table, code, args);
}

void ncdf_inform(const ncdf_cause *table, int code, const ncdf_cause_args &args) {
    if (ncdf_verbose()) ncdf_report_cause(table, code, VYR_MSG_INFO, args);
}

void error_attribute(int code, int cdfid, int varid, const char *operation, const char *name,
                     const char *name2) {
    ncdf_report_cause(attribute_causes, code, VYR_MSG_INFO,
                      {.cdfid = cdfid, .varid = varid, .name = name, .name2 = name2, .opword = operation});
}

void error_diminq(int code, int cdfid, int dimid) {
    report_fatal(diminq_causes, code, {.cdfid = cdfid, .dimid = dimid});
}

void error_varinq(int code, int cdfid, int varid) {
    // A netCDF-4 file answers an inquiry of the id -1 (its global
    // attributes) without an error, and the version-2 layer then fails
    // leaving no code: that id names no variable, as in a classic file.
    if (code == NC_NOERR && varid < 0) code = NC_ENOTVAR;
    report_fatal(varinq_causes, code, {.cdfid = cdfid, .varid = varid});
}

void error_putget(int code, int cdfid, int varid) {
    report_fatal(putget_causes, code, {.cdfid = cdfid, .varid = varid});
}
