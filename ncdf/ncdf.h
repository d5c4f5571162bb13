// Internal to the module: the helpers that the NCDF_ routines share and the
// module-wide state they rely on. The routines run one at a time on the
// host's interpreter thread, so nothing here is locked.
//
// Every routine reaches the one-time set-up (ncdf_setup_once, directly or
// through get_cdfid) before its first call of the netCDF library.
#pragma once

#include <netcdf.h>

#include "msg_codes.h"
#include "vyr_host.h"

// ---- Module options and ids (ids.cpp) -------------------------------------

extern int first_call; // whether the one-time set-up has run
extern int vyr_ncopts; // 2 verbose, 0 quiet
extern int status;     // scratch result of the routine in progress

extern VYR_MSG_BLOCK vyr_netcdf_msg_block; // module/load.cpp

constexpr int NCDF_VERBOSE = 2;
inline bool ncdf_verbose() { return vyr_ncopts == NCDF_VERBOSE; }

// First call: verbose on, and the library made silent and non-fatal.
void ncdf_setup_once();

// The dataset id held by v; ends the call when v is no scalar or names no
// open dataset.
int get_cdfid(VYR_VPTR v);

// The variable id held by v (a number, not checked) or named by v (a
// string, looked up). A name that is not found gives -1 and, when
// not_found is given, sets *not_found to 1 so that the caller can tell it
// from NC_GLOBAL (-1); otherwise *not_found is set to 0.
int get_varid(int cdfid, VYR_VPTR v, int *not_found = nullptr);

// The dimension id held by or named by v; -1 for a name not found.
int get_dimid(int cdfid, VYR_VPTR v);

// A LONG temporary holding result; ends the call with "Operation Failed."
// when result is -1 and report is nonzero.
VYR_VPTR ncdf_ok(int result, int report);

// The text of a scalar string argument, or "" for the empty string; ends
// the call when v is no simple scalar string.
const char *VYR_NCDFStringArg(VYR_VPTR v);

// ---- Types, dimension order and value helpers (types.cpp) ------------------

extern int is_byte, is_char, is_short, is_long, is_float, is_double;
extern int is_ubyte, is_ushort, is_uint, is_int64, is_uint64;
extern int no_null, is_global, haslen, as_text;
extern VYR_VPTR att_len_v;   // LENGTH, taken whole by VYR_NCDFInt64Scalar
extern VYR_VPTR type_name_v; // TYPE=, the caller's own value; null when absent
extern const VYR_KW_PAR nc_type_keywords[];

// The type that the type keywords name (a flag, or TYPE= with any type's
// name), or default_type when none is given; ends the call when two
// disagree or the name is no type's.
int get_type(int default_type);

// One netCDF atomic type: how it is named and which host values carry its
// data. Types the library converts (USHORT, UINT, UINT64) cross in a host
// type of another width; the library's typed calls convert between the file
// and host storage of the type `memory`, with its range checks.
struct ncdf_type {
    const char *name; // the DATATYPE name
    int host;         // the host type its data read into and are written from
    nc_type memory;   // the library's name for that host storage
    int *flag;        // its type keyword's slot; null when it has none
};

constexpr int NCDF_LAST_TYPE = NC_STRING;

// The row of an atomic type (NC_BYTE to NC_STRING), or null for any other
// code: NC_NAT, a user-defined type (compound, vlen, enum, opaque).
const ncdf_type *ncdf_type_of(int type);

// The DATATYPE name of a type; "UNKNOWN" for what ncdf_type_of refuses.
const char *dataname(int type);

// The host type of a type's data; 0 for what ncdf_type_of refuses.
int host_type_of(int type);

// The type of a DATATYPE name (any case), or NC_NAT for none.
nc_type type_by_name(const char *name);

// The names of every atomic type, joined by ", ", for messages.
const char *type_name_list();

// A version-3 call's status as the version-2 interface reports it: a system
// error (a positive errno) is NC_SYSERR, errno keeping the cause.
inline int ncdf_v2_code(int status) { return status > 0 ? NC_SYSERR : status; }

// The library's data calls in a host storage type: the native call when
// memory is the variable's own type, else the typed call that converts.
// stride null is a contiguous selection. For NC_STRING, data is a char *[]
// (filled by the get, which allocates each string). Return the library's
// status, a system error as NC_SYSERR (ncdf_v2_code).
int ncdf_get(int cdfid, int varid, nc_type memory, const size_t *start, const size_t *count,
             const ptrdiff_t *stride, void *data);
int ncdf_put(int cdfid, int varid, nc_type memory, const size_t *start, const size_t *count,
             const ptrdiff_t *stride, const void *data);
int ncdf_get_att(int cdfid, int varid, const char *name, nc_type memory, void *data);
int ncdf_put_att(int cdfid, int varid, const char *name, nc_type type, nc_type memory, size_t len,
                 const void *data);

// The n strings the library allocated in got, stored into the host slots
// dst and each freed.
void ncdf_take_strings(char **got, VYR_STRING *dst, VYR_MEMINT n);

// A pointer to the text of each of the n host strings of src ("" for an
// empty one), in a temporary the caller releases (*holder); for
// ncdf_put and ncdf_put_att of NC_STRING.
const char **ncdf_string_pointers(const VYR_STRING *src, VYR_MEMINT n, VYR_VPTR *holder);

// A room of n pointers for ncdf_get of NC_STRING, in a temporary the caller
// releases (*holder), so that an abandoned call leaks none of it.
char **ncdf_pointer_room(VYR_MEMINT n, VYR_VPTR *holder);

// Reverses the host-order vector in v into buffer (8 entries; a static one
// when null) and returns it. *longform receives v as an INT64 array (v itself
// when it already is one, else a temporary the caller releases) and *n its
// element count. More than 8 elements end the call. Positions and sizes
// past 2^31 come through whole, from any integer or float type.
long *revdims(VYR_VPTR v, VYR_VPTR *longform, int *n, long *buffer);

// ncdiminq, except that *size is the whole length: the version-2 call
// narrows it through an int, so a dimension of 2^31 or more (a 64-bit-data
// file) would come back wrapped round. Returns what ncdiminq returns.
int ncdf_diminq(int cdfid, int dimid, char *name, long *size);

// v as a 64-bit integer, from any integer or float type (or a string of a
// number), so that a size or position past 2^31 reaches the library whole;
// ends the call as VYR_LongScalar does for what is no simple scalar.
int64_t VYR_NCDFInt64Scalar(VYR_VPTR v);

// A 64-bit number as the %d of a message: clamped to the int range.
int message_int(int64_t n);

void *VYR_NCDFValueAddr(VYR_VPTR v);               // data address; null for the empty string
void VYR_NCDFStrStore(const char *text, VYR_VPTR v); // v must be a named variable
int VYR_NCDFGetLen(VYR_VPTR v);                     // byte length, 0 for what has none

// ---- The check of a file just opened (header_check.cpp) --------------------

// NC_NOERR when the dataset the library has opened from path can be used
// safely; NC_EMAXNAME when it holds a name longer than NC_MAX_NAME (of a
// dimension, variable or group, and in a classic file of an attribute),
// NC_ENOTNC when a classic header declares an attribute larger than the file.
int ncdf_check_opened(int cdfid, const char *path);

// nc_inq_attname into name (NC_MAX_NAME + 1 bytes), except that an
// attribute of a netCDF-4 file whose name is longer gives NC_EMAXNAME
// instead of overrunning name.
int ncdf_attname(int cdfid, int varid, int attnum, char *name);

// ---- Error translation (errors.cpp) ------------------------------------------

// Each takes code, the library's code of the failure, as read from ncerr
// (or returned) right after the failing call.
//
//     if (ncdiminq(cdfid, dimid, name, &size) == -1) error_diminq(ncerr, cdfid, dimid);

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

// ---- Groups (groups.cpp) -------------------------------------------------------

// A group's path or a variable's name as a message quotes it.
struct ncdf_label {
    char text[1024];
};

// The group's path from the root ("/obs/raw"); its name alone when the path
// is too long to quote, "" when the library knows no such group.
void ncdf_group_path(int grpid, ncdf_label *path);
