// Internal to the module: from a failed library call to the module's
// message (errors.cpp). A translator searches a table of (library code,
// message, arguments) rows; the routines keep their own tables beside them.
//
// Each translator takes code, the library's code of the failure, as read
// from ncerr (or returned) right after the failing call.
//
//     if (ncdiminq(cdfid, dimid, name, &size) == -1) error_diminq(ncerr, cdfid, dimid);
#pragma once

// Informational; returns.
void error_attribute(int code, int cdfid, int varid, const char *operation, const char *name,
                     const char *name2);
// Each ends the call.
[[noreturn]] void error_diminq(int code, int cdfid, int dimid);
[[noreturn]] void error_varinq(int code, int cdfid, int varid);
[[noreturn]] void error_putget(int code, int cdfid, int varid);

// What a cause message is filled with, by argument.
enum ncdf_arg {
    ARG_NONE = 0,
    ARG_CDFID,  // the dataset id
    ARG_VARID,  // the variable id
    ARG_DIMID,  // the dimension id
    ARG_NCERR,  // the library's code
    ARG_NAME,   // the name in question
    ARG_NAME2,  // the second name (a rename's new name)
    ARG_OPWORD, // the operation word of the attribute messages
    ARG_NUMBER, // a fixed or computed number of the caller's (a limit, a size)
    ARG_MAX_NAME,  // the library's limits as the messages quote them: 256
    ARG_MAX_ATTRS, // 8192
    ARG_MAX_DIMS,  // 1024
    ARG_MAX_VARS,  // 8192
    ARG_MAX_OPEN,  // 32 open datasets
};

// One row of a code-to-message table: for a failure of this code, issue msg
// with args. The last row of a table has code 0 and is the default.
struct ncdf_cause {
    int code;
    int msg;
    ncdf_arg args[3];
};

struct ncdf_cause_args {
    int cdfid = 0;
    int varid = 0;
    int dimid = 0;
    const char *name = "";
    const char *name2 = "";
    const char *opword = "";
    int number = 0;
};

// The row of table for code: the matching one, else the default row.
const ncdf_cause *ncdf_find_cause(const ncdf_cause *table, int code);

// While verbose, when code (the library's code of a failure) is
// NC_SYSERR or a system's code (positive, from a version-3 call): the
// system's own reason for the failure ("NCDF_VARPUT: No
// space left on device"), an informational note to go before the message
// that reports it. Every report of a failed library call gives it first.
void ncdf_note_system_error(int code);

// Issues the message of the row of table that matches code, the library's
// code of the failure (the default row when none does), with action.
// Returns only for VYR_MSG_INFO.
void ncdf_report_cause(const ncdf_cause *table, int code, int action, const ncdf_cause_args &args);

// While verbose, ncdf_report_cause as an informational message; while
// quiet, nothing.
//
//     if (id == -1) ncdf_inform(varid_causes, ncerr, {.name = name});
void ncdf_inform(const ncdf_cause *table, int code, const ncdf_cause_args &args);

// Ends the call with the message of the row of table for code, a failure
// of the library's newer interface, which returns its code.
[[noreturn]] void ncdf_fail(const ncdf_cause *table, int code, const ncdf_cause_args &args);
