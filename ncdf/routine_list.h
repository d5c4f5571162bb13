// Internal to the module: the NCDF_ routines, one line each. The list is
// included wherever they are named: routines.h declares the implementations
// from it, module/load.cpp makes the two routine tables the host registers,
// each time with its own FUNCTION and PROCEDURE, so that declarations and
// tables cannot drift apart. A row gives the routine's name, its
// implementation VYR_ncdf_<impl>, the fewest and most positional arguments,
// and whether it takes keywords (KW or NOKW). The host takes each table
// sorted by name: within each kind, rows are in name order, which the
// making of the tables checks when it compiles.
//
//     FUNCTION(NCDF_SOMEINQ,      someinq,       1, 1, NOKW)
//
// No include guard: this file is meant to be included more than once.

// clang-format off
FUNCTION(NCDF_AGGINQ,        agginq,        1, 1, NOKW)
FUNCTION(NCDF_ATTCOPY,       attcopy,       3, 5, KW)
FUNCTION(NCDF_ATTINQ,        attinq,        2, 3, KW)
FUNCTION(NCDF_ATTNAME,       attname,       2, 3, KW)
FUNCTION(NCDF_CREATE,        create,        1, 1, KW)
FUNCTION(NCDF_DATE2NUM,       date2num,      2, 2, KW)
FUNCTION(NCDF_DIMDEF,        dimdef,        2, 3, KW)
FUNCTION(NCDF_DIMID,         dimid,         2, 2, NOKW)
FUNCTION(NCDF_DIMIDSINQ,     dimidsinq,     1, 1, KW)
FUNCTION(NCDF_FORMAT,        format,        1, 1, NOKW)
FUNCTION(NCDF_GROUPDEF,      groupdef,      2, 2, NOKW)
FUNCTION(NCDF_GROUPNAME,     groupname,     1, 1, KW)
FUNCTION(NCDF_GROUPPARENT,   groupparent,   1, 1, NOKW)
FUNCTION(NCDF_GROUPSINQ,     groupsinq,     1, 1, NOKW)
FUNCTION(NCDF_INQUIRE,       inquire,       1, 1, NOKW)
FUNCTION(NCDF_NCIDINQ,       ncidinq,       2, 2, NOKW)
FUNCTION(NCDF_NUM2DATE,       num2date,      2, 2, KW)
FUNCTION(NCDF_OPEN,          open,          1, 1, KW)
FUNCTION(NCDF_TIMEGET,        timeget,       2, 2, KW)
FUNCTION(NCDF_TYPEDEF,       typedef,       2, 2, KW)
FUNCTION(NCDF_TYPEIDSINQ,    typeidsinq,    1, 1, NOKW)
FUNCTION(NCDF_TYPEINQ,       typeinq,       2, 2, NOKW)
FUNCTION(NCDF_UNLIMDIMSINQ,  unlimdimsinq,  1, 1, NOKW)
FUNCTION(NCDF_VARCACHE,      varcache,      2, 2, KW)
FUNCTION(NCDF_VARDEF,        vardef,        2, 3, KW)
FUNCTION(NCDF_VARFILL,       varfill,       2, 2, NOKW)
FUNCTION(NCDF_VARID,         varid,         2, 2, NOKW)
FUNCTION(NCDF_VARIDSINQ,     varidsinq,     1, 1, NOKW)
FUNCTION(NCDF_VARINQ,        varinq,        2, 2, NOKW)
FUNCTION(NCDF_VARSTORAGEINQ, varstorageinq, 2, 2, NOKW)
FUNCTION(NCDF_VARTYPEID,     vartypeid,     2, 2, NOKW)
PROCEDURE(NCDF_ATTDEL,        attdel,        2, 3, KW)
PROCEDURE(NCDF_ATTGET,        attget,        3, 4, KW)
PROCEDURE(NCDF_ATTPUT,        attput,        3, 4, KW)
PROCEDURE(NCDF_ATTRENAME,     attrename,     3, 4, KW)
PROCEDURE(NCDF_CLOSE,         close,         1, 1, KW)
PROCEDURE(NCDF_CONTROL,       control,       1, 1, KW)
PROCEDURE(NCDF_DIMINQ,        diminq,        4, 4, NOKW)
PROCEDURE(NCDF_DIMRENAME,     dimrename,     3, 3, NOKW)
PROCEDURE(NCDF_GROUPRENAME,   grouprename,   2, 2, NOKW)
PROCEDURE(NCDF_VARFILLDEF,     varfilldef,    2, 3, KW)
PROCEDURE(NCDF_VARGET,        varget,        3, 3, KW)
PROCEDURE(NCDF_VARGET1,       varget1,       3, 3, KW)
PROCEDURE(NCDF_VARPUT,        varput,        3, 3, KW)
PROCEDURE(NCDF_VARRENAME,     varrename,     3, 3, NOKW)
PROCEDURE(NCDF_VARSTORAGE,    varstorage,    2, 2, KW)
// clang-format on
