// Internal to the module: what the seven attribute routines share (the
// files ncdf/attributes*.cpp): the keyword masks of nc_type_keywords, the
// count rule of the GLOBAL forms, and the resolution of an attribute's owner.
//
//     att_require_count(n, 4);                               // varid or /GLOBAL
//     att_owner owner = att_owner_of(cdfid, is_global, args[1]);
//     if (!owner.unresolved) ncattdel(cdfid, owner.varid, name);
#pragma once

#include "ncdf.h"

// Enable masks of nc_type_keywords: the type keywords with NONULL, GLOBAL,
// LENGTH. NCDF_ATTPUT takes them all, the other routines GLOBAL alone.
constexpr int ATT_KW_TYPES = 1;
constexpr int ATT_KW_GLOBAL = 2;
constexpr int ATT_KW_LENGTH = 4;
constexpr int ATT_KW_ALL = ATT_KW_TYPES | ATT_KW_GLOBAL | ATT_KW_LENGTH;

// Ends the call with "Must specify varid (or use /GLOBAL flag)." unless the
// positional count plus the GLOBAL flag makes want: /GLOBAL stands in for
// the varid argument, so it must replace exactly one.
void att_require_count(int argc, int want);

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

// Reports a failed library operation of an attribute routine, while
// verbose only, through error_attribute.
void att_report(int cdfid, int varid, const char *operation, const char *name, const char *name2);
