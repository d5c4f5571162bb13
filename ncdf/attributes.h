// Internal to the module: what the seven attribute routines share (the
// files ncdf/attributes*.cpp): the masks of the type keywords they take, the
// count rule of the GLOBAL forms, and the arguments of a call resolved once
// into an att_call, wherever /GLOBAL put them.
//
//     att_call c{};
//     att_start(c, ATT_KW_GLOBAL, 4, argc, argv, argk);   // NCDF_ATTGET, id, varid, name, out
//     if (!c.owner.unresolved) ncattget(c.cdfid, c.owner.varid, c.name, data);
#pragma once

#include <netcdf.h>

#include "type_keywords.h"
#include "vyr_host.h"

// Enable masks of the type keywords: the type keywords (flags and TYPE=) with
// NONULL, GLOBAL, LENGTH, TEXT. NCDF_ATTPUT takes all but TEXT, NCDF_ATTGET
// GLOBAL and TEXT, the other routines GLOBAL alone.
constexpr int ATT_KW_TYPES = TYPE_KW_TYPES;
constexpr int ATT_KW_GLOBAL = TYPE_KW_GLOBAL;
constexpr int ATT_KW_LENGTH = TYPE_KW_LENGTH;
constexpr int ATT_KW_TEXT = TYPE_KW_TEXT;
constexpr int ATT_KW_ALL = ATT_KW_TYPES | ATT_KW_GLOBAL | ATT_KW_LENGTH;

// Ends the call with "Must specify varid (or use /GLOBAL flag)." unless the
// positional count plus the GLOBAL flag (global) makes want: /GLOBAL stands
// in for the varid argument, so it must replace exactly one.
void att_require_count(int argc, int global, int want);

// The variable that an attribute belongs to.
//
// A variable given by a name that is not found resolves to -1, which is
// also the library's id of the global attributes (NC_GLOBAL). Such an owner
// is marked unresolved, and no attribute routine calls the library for it:
// the routine answers as it answers a failed library operation of its own
// (the lookup has already told the user while verbose), so that the global
// attribute of the same name is never written, read, described, named,
// copied, renamed or deleted in the variable's place.
struct att_owner {
    int varid;       // a variable id, or NC_GLOBAL
    bool unresolved; // a variable name that was not found
};

// NC_GLOBAL when global is nonzero (var is not looked at then, and may be
// null), else the variable that var gives by id or name.
att_owner att_owner_of(int cdfid, int global, VYR_VPTR var);

// An attribute routine's arguments. /GLOBAL stands in for the varid, so
// that the positions after it move up by one:
//
//     NCDF_ATTPUT, id, varid, name, value      args[1] the varid
//     NCDF_ATTPUT, id, name, value, /GLOBAL    args[1] the name
//
// att_resolve works the positions out once; the routine reads the owner,
// the name and the operand from here and never from args.
struct att_call {
    VYR_VPTR args[5];       // the positional arguments as given (NCDF_ATTCOPY has five)
    int n;                  // how many were given
    int free_kw;            // whether VYR_KWFree is due at the end
    type_keys keys;         // the type keywords as given (none for NCDF_ATTCOPY)
    int cdfid;              // the dataset
    att_owner owner;        // the variable, or NC_GLOBAL
    const char *name;       // the attribute's name ("" when it is chosen by number)
    VYR_VPTR operand;       // the argument after the name: the value, the output
                            // or the new name; null when the routine has none
};

// Processes the call's type keywords (enabled by mask) into c.args, c.n and
// c.keys.
void att_take_keywords(att_call &c, int mask, int argc, VYR_VPTR argv[], VYR_KW_ARGS *argk);

// The common start of the routines whose varid form has want positional
// arguments (the dataset, the varid, the name and, when want is 4, the
// operand): clears ncerr, takes the dataset id, checks the count
// (att_require_count), then resolves the owner, the name and the operand.
void att_resolve(att_call &c, int want);

// att_take_keywords with mask, then att_resolve.
void att_start(att_call &c, int mask, int want, int argc, VYR_VPTR argv[], VYR_KW_ARGS *argk);

// Reports a failed library operation on c's attribute, of the library's code,
// while verbose only, through error_attribute; name2 is the second name the
// messages quote (a rename's new name), c.name when null.
void att_report(const att_call &c, int code, const char *operation, const char *name2 = nullptr);
