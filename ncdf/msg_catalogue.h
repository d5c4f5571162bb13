// Internal to the module: its messages, one line each, in code order: the
// entry at index i has the code -i and is issued only with the action noted
// beside it. The list is included wherever a table of the messages is
// needed, each time with its own definition of MSG (msg_codes.h makes the
// codes, module/messages.cpp the block handed to the host), so that names,
// codes, texts and their count cannot drift apart. A new message is one new
// line at the end, with the next code.
//
//     MSG(VYR_M_NCDF_SOME_FAILURE, <next code>, "%NSomething failed (%d).") // ERROR
//
// No include guard: this file is meant to be included more than once.

// clang-format off
MSG(VYR_M_NCDF_BADVARID,                        0, "%NFile format error. Varid %d has a unknown type") // IO_ERROR
MSG(VYR_M_NCDF_BADATTRID,                      -1, "%NFile format error. Attribute %s has a unknown type") // ERROR
MSG(VYR_M_NCDF_BADCDFID,                       -2, "%N%d is not a valid cdfid.") // IO_ERROR
MSG(VYR_M_NCDF_TOOMUCH,                        -3, "%NCannot write %d elements. The data area is not that big.") // ERROR
MSG(VYR_M_NCDF_READ_TOOMUCH,                   -4, "%NRequested read is larger than data in dimension %d. Reducing COUNT to %d.") // INFO
MSG(VYR_M_NCDF_WRITE_TOOMUCH,                  -5, "%NRequested write is too large. You attempted to access %d elements in a %d array.\n") // ERROR
MSG(VYR_M_NCDF_CONTROL_ABORT_DEFAULT,          -6, "%NAttempt to ABORT the file failed. (NC_ERROR=%d)") // IO_ERROR
MSG(VYR_M_NCDF_CONTROL_ABORT_BADID,            -7, "%NAttempt to ABORT the file failed, invalid file id (%d).") // IO_ERROR
MSG(VYR_M_NCDF_CONTROL_ENDEF_BADID,            -8, "%NENDEF failed, invalid file id (%d).") // IO_ERROR
MSG(VYR_M_NCDF_CONTROL_ENDEF_NFILE,            -9, "%NENDEF failed, maximum number of cdfs exceeded (%d).") // IO_ERROR
MSG(VYR_M_NCDF_CONTROL_ENDEF_PERM,            -10, "%NENDEF failed, no write permission to the file.") // IO_ERROR
MSG(VYR_M_NCDF_CONTROL_ENDEF_DEFAULT,         -11, "%NAttempt to take the file out of define mode (ENDEF) failed. (NC_ERROR=%d)") // IO_ERROR
MSG(VYR_M_NCDF_CONTROL_ENDEF_NOTINDEFINE,     -12, "%NENDEF failed, not in define mode.") // IO_ERROR
MSG(VYR_M_NCDF_CONTROL_REDEF_BADID,           -13, "%NAttempt to reenter define mode (REDEF) failed, invalid file id (%d).") // IO_ERROR
MSG(VYR_M_NCDF_CONTROL_REDEF_PERM,            -14, "%NAttempt to reenter define mode (REDEF) failed, no write permission to the file.") // IO_ERROR
MSG(VYR_M_NCDF_CONTROL_REDEF_NFILE,           -15, "%NAttempt to reenter define mode (REDEF) failed, maximum number of cdfs exceeded (%d).") // IO_ERROR
MSG(VYR_M_NCDF_CONTROL_REDEF_DEFAULT,         -16, "%NAttempt to reenter define mode (REDEF) failed. (NC_ERROR=%d)") // IO_ERROR
MSG(VYR_M_NCDF_CONTROL_SYNC_BADID,            -17, "%NAttempt to SYNC the file failed, invalid file id (%d).") // IO_ERROR
MSG(VYR_M_NCDF_CONTROL_SYNC_INDEFINE,         -18, "%NAttempt to SYNC the file failed, unfinished definition.") // IO_ERROR
MSG(VYR_M_NCDF_CONTROL_SYNC_DEFAULT,          -19, "%NAttempt to SYNC the file failed. (NC_ERROR=%d)") // IO_ERROR
MSG(VYR_M_NCDF_CONTROL_FILL_INVAL,            -20, "%NAttempt to set the fill value failed, bad fill value.") // IO_ERROR
MSG(VYR_M_NCDF_CONTROL_FILL_INDEFINE,         -21, "%NAttempt to set the fill value failed, invalid file id (%d).") // IO_ERROR
MSG(VYR_M_NCDF_CONTROL_FILL_PERM,             -22, "%NAttempt to set the fill value failed, the file is not writable.") // IO_ERROR
MSG(VYR_M_NCDF_CONTROL_FILL_DEFAULT,          -23, "%NAttempt to set the fill value failed. (NC_ERROR=%d).") // IO_ERROR
MSG(VYR_M_NCDF_CREATE_NFILE,                  -24, "%NMaximum number of open CDFs exceeded (%d).") // IO_ERROR
MSG(VYR_M_NCDF_CREATE_DEFAULT,                -25, "%NUnable to create the file, %s. (NC_ERROR=%d)") // IO_ERROR
MSG(VYR_M_NCDF_DIMINQ_BADDIM,                 -26, "%NNo Dimension with id = %d found.") // IO_ERROR
MSG(VYR_M_NCDF_DIMINQ_BADID,                  -27, "%N%d is not a valid cdfid.") // IO_ERROR
MSG(VYR_M_NCDF_DIMINQ_DEFAULT,                -28, "%NDimension inquiry failed. Bad file (%d) or dimension id (%d) ? (NC_ERROR=%d)") // IO_ERROR
MSG(VYR_M_NCDF_DIMRE_DEFAULT,                 -29, "%NDimension rename failed. (NC_ERROR=%d)") // IO_ERROR
MSG(VYR_M_NCDF_DIMRE_NOTINDEFINE,             -30, "%NDimension rename failed, not in define mode.") // IO_ERROR
MSG(VYR_M_NCDF_DIMRE_MAXNAME,                 -31, "%NDimension rename failed, \"%s\" exceeds the maximum string length (%d)") // IO_ERROR
MSG(VYR_M_NCDF_DIMRE_NAMEINUSE,               -32, "%NDimension rename failed, name \"%s\" in use by another dimension.") // IO_ERROR
MSG(VYR_M_NCDF_DIMRE_PERM,                    -33, "%NDimension rename failed, file was opened read-only..") // IO_ERROR
MSG(VYR_M_NCDF_DIMRE_BADID,                   -34, "%NDimension rename failed, %d is not a valid cdfid.") // IO_ERROR
MSG(VYR_M_NCDF_DIMRE_BADDIM,                  -35, "%NDimension rename failed, no dimension with id %d found.") // IO_ERROR
MSG(VYR_M_NCDF_OPFAILED,                      -36, "%NOperation Failed.") // IO_ERROR
MSG(VYR_M_NCDF_OPFAILEDID,                    -37, "%NOperation Failed, invalid file id.") // IO_ERROR
MSG(VYR_M_NCDF_PUTGET_BADID,                  -38, "%N%d is not a valid cdfid.") // IO_ERROR
MSG(VYR_M_NCDF_PUTGET_DEFAULT,                -39, "%NOperation Failed, bad file (%d) or variable (%d) id ? (NC_ERROR=%d)") // IO_ERROR
MSG(VYR_M_NCDF_PUTGET_INDEFINE,               -40, "%NCannot access data in DEFINE mode.") // IO_ERROR
MSG(VYR_M_NCDF_PUTGET_INVAL,                  -41, "%NNon-positive stride not allowed.") // IO_ERROR
MSG(VYR_M_NCDF_PUTGET_GLOBAL,                 -42, "%NInvalid use of GLOBAL variable.") // IO_ERROR
MSG(VYR_M_NCDF_PUTGET_NOTVAR,                 -43, "%NNo variables defined, or invalid variable id.") // IO_ERROR
MSG(VYR_M_NCDF_PUTGET_PERM,                   -44, "%NWrite permission not enabled.") // IO_ERROR
MSG(VYR_M_NCDF_VARINQ_BADID,                  -45, "%NVariable Inquiry failed, %d is not a valid cdfid.") // IO_ERROR
MSG(VYR_M_NCDF_VARINQ_GLOBAL,                 -46, "%NVariable Inquiry failed, invalid use of GLOBAL variable.") // IO_ERROR
MSG(VYR_M_NCDF_VARINQ_NOTVAR,                 -47, "%NVariable Inquiry failed, %d is not a valid variable id.") // IO_ERROR
MSG(VYR_M_NCDF_VARINQ_DEFAULT,                -48, "%NVariable Inquiry failed. (NC_ERROR=%d)") // IO_ERROR
MSG(VYR_M_NCDF_ATTPUT_NOTUSABLE,              -49, "%N%s is not of a type useable as a NetCDF attribute.") // ERROR
MSG(VYR_M_NCDF_ATTR_DEFAULT,                  -50, "%NAttribute %s failed. (NC_ERROR=%d)") // INFO
MSG(VYR_M_NCDF_ATTR_BADTYPE,                  -51, "%NAttribute %s failed, unknown type.") // INFO
MSG(VYR_M_NCDF_ATTR_MAXNAME,                  -52, "%NAttribute %s failed, exceeds the maxmimum string length (%d).") // INFO
MSG(VYR_M_NCDF_ATTR_MAXATTS,                  -53, "%NAttribute %s failed, maximum number of attributes exceeded (%d).") // INFO
MSG(VYR_M_NCDF_ATTR_NOTINDEFINE,              -54, "%NAttribute %s failed, not in define mode.") // INFO
MSG(VYR_M_NCDF_ATTR_GLOBAL,                   -55, "%NAttribute %s failed, action prohibited on NC_GLOBAL varid (%d).") // INFO
MSG(VYR_M_NCDF_ATTR_PERM,                     -56, "%NAttribute %s failed, file opened as read-only.") // INFO
MSG(VYR_M_NCDF_ATTR_INVAL,                    -57, "%NAttribute %s failed, %d is not a valid variable id.") // INFO
MSG(VYR_M_NCDF_ATTR_NAMEINUSE,                -58, "%NAttribute %s failed, name \"%s\" already in use.") // INFO
MSG(VYR_M_NCDF_ATTR_NOTATT,                   -59, "%NAttribute %s failed, name \"%s\" not found.") // INFO
MSG(VYR_M_NCDF_ATTR_BADID,                    -60, "%NAttribute %s failed, %d is not a valid cdfid.") // INFO
MSG(VYR_M_NCDF_DIMID_DEFAULT,                 -61, "%NDimension \"%s\" not found. Bad file id ? (NC_ERROR=%d)") // INFO
MSG(VYR_M_NCDF_DIMID_BADDIM,                  -62, "%NDimension \"%s\" not found.") // INFO
MSG(VYR_M_NCDF_DIMID_BADID,                   -63, "%NDimension \"%s\" not found, %d is not a valid cdfid.") // INFO
MSG(VYR_M_NCDF_DIMDEF_DEFAULT,                -64, "%NUnable to create dimension. (NC_ERROR=%d)") // INFO
MSG(VYR_M_NCDF_DIMDEF_UNLIMIT,                -65, "%NUnable to create dimension, NC_UNLIMITED dimension already in use.") // INFO
MSG(VYR_M_NCDF_DIMDEF_NAMEINUSE,              -66, "%NUnable to create dimension, name in use by another dimension (%s).") // INFO
MSG(VYR_M_NCDF_DIMDEF_MAXDIMS,                -67, "%NUnable to create dimension, maximum number of dimensions exceeded (%d).") // INFO
MSG(VYR_M_NCDF_DIMDEF_BADID,                  -68, "%NUnable to create dimension, %d is not a valid cdfid.") // INFO
MSG(VYR_M_NCDF_DIMDEF_INVAL,                  -69, "%NUnable to create dimension, invalid size (%d).") // INFO
MSG(VYR_M_NCDF_VARDEF_DEFAULT,                -70, "%NUnable to define variable. (NC_ERROR=%d)") // INFO
MSG(VYR_M_NCDF_VARDEF_NAMEINUSE,              -71, "%NUnable to define variable, name in use by another variable (%s).") // INFO
MSG(VYR_M_NCDF_VARDEF_MAXVARS,                -72, "%NUnable to define variable, maximum number of variables exceeded (%d).") // INFO
MSG(VYR_M_NCDF_VARDEF_INVAL,                  -73, "%NUnable to define variable, invalid number of dimensions (%d).") // INFO
MSG(VYR_M_NCDF_VARDEF_BADID,                  -74, "%NUnable to define variable, %d is not a valid cdfid.") // INFO
MSG(VYR_M_NCDF_VARDEF_BADDIM,                 -75, "%NUnable to define variable, bad dimension id .") // INFO
MSG(VYR_M_NCDF_VARDEF_NOTINDEFINE,            -76, "%NUnable to define variable, not in define mode.") // INFO
MSG(VYR_M_NCDF_VARDEF_MAXNAME,                -77, "%NUnable to define variable,  \"%s\" exceeds the maximum string length of %d.") // INFO
MSG(VYR_M_NCDF_VARID_NOTVAR,                  -78, "%NVariable not found  \"%s\".") // INFO
MSG(VYR_M_NCDF_VARID_DEFAULT,                 -79, "%NVariable not found  \"%s\". (NC_ERROR=%d)") // INFO
MSG(VYR_M_NCDF_VARRE_DEFAULT,                 -80, "%NVariable rename failed. (NC_ERROR=%d)") // INFO
MSG(VYR_M_NCDF_VARRE_MAXNAME,                 -81, "%NVariable rename failed, \"%s\" exceeds the maximum string length (%d)") // INFO
MSG(VYR_M_NCDF_VARRE_NOTINDEFINE,             -82, "%NVariable rename failed, not in define mode.") // INFO
MSG(VYR_M_NCDF_VARRE_PERM,                    -83, "%NVariable rename failed, file was opened read-only..") // INFO
MSG(VYR_M_NCDF_VARRE_NAMEINUSE,               -84, "%NVariable rename failed, name \"%s\" in use by another variable.") // INFO
MSG(VYR_M_NCDF_VARRE_NOTVAR,                  -85, "%NVariable rename failed, %d is not a valid variable id.") // INFO
MSG(VYR_M_NCDF_VARRE_BADID,                   -86, "%NVariable rename failed, %d is not a valid cdfid.") // INFO
MSG(VYR_M_NCDF_VARRE_GLOBAL,                  -87, "%NVariable rename failed, action prohibited on NC_GLOBAL varid(%d).") // INFO
MSG(VYR_M_NCDF_GDIMID_DEFAULT,                -88, "%NDimension \"%s\" not found. (NC_ERROR=%d)") // INFO
MSG(VYR_M_NCDF_GVARID_DEFAULT,                -89, "%NVariable \"%s\" not found. Bad file id ? (NC_ERROR=%d)") // INFO
MSG(VYR_M_NCDF_GVARID_NOTVAR,                 -90, "%NVariable \"%s\" not found.") // INFO
MSG(VYR_M_NCDF_GVARID_BADID,                  -91, "%NVariable \"%s\" not found, %d is not a valid cdfid.") // INFO
MSG(VYR_M_NCDF_OPEN_DEFAULT,                  -92, "%NUnable to open the file \"%s\". (NC_ERROR=%d)") // IO_ERROR
MSG(VYR_M_NCDF_OPEN_NFILE,                    -93, "%NUnable to open the file \"%s\", maximum number of open cdfs exceeded (%d).") // IO_ERROR
MSG(VYR_M_NCDF_MUST_SPECIFY_VARID_OR_GLOBAL,  -94, "%NMust specify varid (or use /GLOBAL flag).") // ERROR
MSG(VYR_M_NCDF_NONEG_COUNT,                   -95, "COUNT array cannot have negative elements (%s).") // ERROR
MSG(VYR_M_NCDF_NONEG_OFFSET,                  -96, "OFFSET array cannot have negative elements (%s).") // ERROR
MSG(VYR_M_NCDF_NONEG_STRIDE,                  -97, "STRIDE array cannot have negative elements (%s).") // ERROR
MSG(VYR_M_NCDF_INSUFFICIENT_COUNT,            -98, "Insufficient number of indices in COUNT array (%s).") // ERROR
MSG(VYR_M_NCDF_INSUFFICIENT_OFFSET,           -99, "Insufficient number of indices in OFFSET array (%s).") // ERROR
MSG(VYR_M_NCDF_INSUFFICIENT_STRIDE,          -100, "Insufficient number of indices in STRIDE array (%s).") // ERROR
MSG(VYR_M_NCDF_TOOMANY_TYPES,                -101, "Too many data types specified.") // ERROR
MSG(VYR_M_NCDF_BAD_NUM_OF_ARGS,              -102, "Incorrect number of arguments.") // ERROR
MSG(VYR_M_NCDF_NO_DIM_SPECIFIED,             -103, "No dimension size specified.") // ERROR
MSG(VYR_M_NCDF_DIM_SPECIFIED_NO_SIZE,        -104, "Dimension cannot have a specific size and UNLIMITED size.") // ERROR
MSG(VYR_M_NCDF_ONLY_ONE_CONTROL,             -105, "Only one control may be selected per call.") // ERROR
MSG(VYR_M_NCDF_DIM_MISMATCH,                 -106, "%NValue array has incorrect dimensionality. (%d v. %d)") // ERROR
MSG(VYR_M_NCDF_SYSERR,                       -107, "%N%s") // INFO
MSG(VYR_M_NCDF_HELD_FOR_WRITING,             -108, "%NThe file \"%s\" is open for writing already, as cdfid %d.") // IO_ERROR
MSG(VYR_M_NCDF_GROUPINQ_DEFAULT,             -109, "%NInquiry of group \"%s\" failed. (NC_ERROR=%d)") // IO_ERROR
MSG(VYR_M_NCDF_GROUPDEF_NAMEINUSE,           -110, "%NUnable to define group \"%s\" in \"%s\", the name is in use. (NC_ERROR=%d)") // IO_ERROR
MSG(VYR_M_NCDF_GROUPDEF_NOTNC4,              -111, "%NUnable to define group \"%s\", groups need a netCDF-4 file that is not of the classic model. (NC_ERROR=%d)") // IO_ERROR
MSG(VYR_M_NCDF_GROUPDEF_DEFAULT,             -112, "%NUnable to define group \"%s\" in \"%s\". (NC_ERROR=%d)") // IO_ERROR
MSG(VYR_M_NCDF_GROUPPARENT_ROOT,             -113, "%NGroup \"%s\" is the root group, which has no parent. (NC_ERROR=%d)") // IO_ERROR
MSG(VYR_M_NCDF_NCIDINQ_NOTFOUND,             -114, "%NNo group \"%s\" found from group \"%s\". (NC_ERROR=%d)") // IO_ERROR
MSG(VYR_M_NCDF_GROUPRENAME_ROOT,             -115, "%NUnable to rename group \"%s\", the root group cannot be renamed. (NC_ERROR=%d)") // IO_ERROR
MSG(VYR_M_NCDF_GROUPRENAME_NAMEINUSE,        -116, "%NUnable to rename group \"%s\", name \"%s\" in use. (NC_ERROR=%d)") // IO_ERROR
MSG(VYR_M_NCDF_GROUPRENAME_DEFAULT,          -117, "%NUnable to rename group \"%s\" to \"%s\". (NC_ERROR=%d)") // IO_ERROR
MSG(VYR_M_NCDF_STORAGE_NOTNC4,               -118, "%NUnable to set the storage of variable \"%s\", only netCDF-4 files have chunks and filters. (NC_ERROR=%d)") // IO_ERROR
MSG(VYR_M_NCDF_STORAGE_BADKEY,               -119, "%NUnable to set the storage of variable \"%s\", %s.") // ERROR
MSG(VYR_M_NCDF_STORAGE_NOFILTER,             -120, "%NUnable to set the storage of variable \"%s\", this netCDF library cannot apply the %s filter. (NC_ERROR=%d)") // IO_ERROR
MSG(VYR_M_NCDF_STORAGE_FAILED,               -121, "%NUnable to set the storage of variable \"%s\", %s failed. (NC_ERROR=%d)") // IO_ERROR
MSG(VYR_M_NCDF_STORAGE_NOTAPPLIED,           -122, "%NUnable to set the storage of variable \"%s\", the library did not apply %s.") // IO_ERROR
MSG(VYR_M_NCDF_STORAGEINQ_FAILED,            -123, "%NStorage inquiry of variable \"%s\" failed. (NC_ERROR=%d)") // IO_ERROR
MSG(VYR_M_NCDF_BADFORMAT,                    -124, "%NUnknown format \"%s\"; the formats are %s.") // ERROR
MSG(VYR_M_NCDF_BADTYPENAME,                  -125, "%NUnknown type \"%s\"; the types are %s.") // ERROR
MSG(VYR_M_NCDF_VAR_BEYOND_INT64,             -126, "%NVariable %s holds a UINT64 value beyond the INT64 range.") // ERROR
MSG(VYR_M_NCDF_ATT_BEYOND_INT64,             -127, "%NAttribute %s holds a UINT64 value beyond the INT64 range.") // ERROR
MSG(VYR_M_NCDF_ATTGET_NOTTEXT,               -128, "%NAttribute %s is %s, not text; TEXT reads CHAR and STRING attributes.") // ERROR
MSG(VYR_M_NCDF_DECODE_ATTTYPE,               -129, "%NAttribute %s of variable %s is %s, not %s; used as it is.") // INFO
MSG(VYR_M_NCDF_DECODE_ATTIGNORED,            -130, "%NAttribute %s of variable %s is ignored: %s.") // INFO
MSG(VYR_M_NCDF_ENCODE_RANGE,                 -131, "%NCannot encode %s into variable %s: outside its packed type or valid range.") // ERROR
MSG(VYR_M_NCDF_ENCODE_MISSING,               -132, "%NCannot encode %s into variable %s: it packs to a fill or missing value.") // ERROR
MSG(VYR_M_NCDF_ENCODE_NOFILL,                -133, "%NCannot encode NaN into variable %s: it has no _FillValue or missing_value.") // ERROR
MSG(VYR_M_NCDF_MISSING_NODECODE,             -134, "%NMISSING is given without /DECODE.") // ERROR
MSG(VYR_M_NCDF_NAME_TOOLONG,                 -135, "%NA name of %d bytes is too long for a netCDF-4 file, which keeps names of at most %d bytes.") // INFO
MSG(VYR_M_NCDF_POSITION_NOT_INTEGER,         -136, "%N%s holds %s, which has no integer value.") // ERROR
MSG(VYR_M_NCDF_POSITION_BEYOND_INT64,        -137, "%N%s holds %s, which is beyond the INT64 range.") // ERROR
MSG(VYR_M_NCDF_PAST_END,                     -138, "%NThe position %s is past the end of dimension %s (length %s) of variable %s.") // INFO
MSG(VYR_M_NCDF_TIME_NOTSINCE,               -139, "%NTime units \"%s\" are not of the form \"UNIT since DATE\".") // ERROR
MSG(VYR_M_NCDF_TIME_BADUNIT,                -140, "%NUnknown time unit in \"%s\"; the units are microseconds, milliseconds, seconds, minutes, hours and days (or their abbreviations), months in 360_day and common_years in noleap.") // ERROR
MSG(VYR_M_NCDF_TIME_NOFIXEDLENGTH,          -141, "%NTime units \"%s\" are refused in the %s calendar: %s.") // ERROR
MSG(VYR_M_NCDF_TIME_BADCALENDAR,            -142, "%NUnknown calendar \"%s\"; the calendars are %s.") // ERROR
MSG(VYR_M_NCDF_TIME_BADDATETEXT,            -143, "%NThe date \"%s\" is not of the form YYYY-MM-DD [hh:mm[:ss[.ffffff]]] [time zone].") // ERROR
MSG(VYR_M_NCDF_TIME_NOTINCALENDAR,          -144, "%NThe date %s is not in the %s calendar: %s.") // ERROR
MSG(VYR_M_NCDF_TIME_NOTFINITE,              -145, "%NThe time value %s is not a finite number.") // ERROR
MSG(VYR_M_NCDF_TIME_BEYOND,                 -146, "%NThe time value %s in \"%s\" is beyond the dates supported (years -999999 to 999999, 2^63 microseconds from the reference).") // ERROR
MSG(VYR_M_NCDF_TIME_DATEBEYOND,             -147, "%NThe date %s is beyond the dates supported in \"%s\" (years -999999 to 999999, 2^63 microseconds from the reference).") // ERROR
MSG(VYR_M_NCDF_TIME_NOUNITS,                -148, "%NVariable %s has no units attribute; its values cannot be read as dates.") // ERROR
MSG(VYR_M_NCDF_TIME_NOTNUMBERS,             -149, "%NThe time values are %s, not numbers.") // ERROR
MSG(VYR_M_NCDF_TIME_NOFIELD,                -150, "%NThe dates have no %s field.") // ERROR
MSG(VYR_M_NCDF_TIME_FIELDSHAPE,             -151, "%NField %s of the dates has %d elements, where the others have %d.") // ERROR
MSG(VYR_M_NCDF_TIME_NOTDATES,               -152, "%NThe dates are %s; they must be a structure of date fields or ISO date strings.") // ERROR
MSG(VYR_M_NCDF_LIBRARY_REASON,               -153, "%N%s") // INFO
MSG(VYR_M_NCDF_VAR_NOTFOUND_CLOSE,            -154, "%NVariable \"%s\" not found; did you mean %s?") // INFO
MSG(VYR_M_NCDF_COUNT_KEPT,                   -155, "%NThe COUNT variable %s now holds the reduced counts, and reads with it read no more; give a copy or a literal COUNT to keep it.") // INFO
MSG(VYR_M_NCDF_CACHE_BADKEY,                 -156, "%NUnable to set the chunk cache of variable \"%s\", %s.") // ERROR
MSG(VYR_M_NCDF_CACHE_FAILED,                 -157, "%NChunk cache of variable \"%s\": %s failed. (NC_ERROR=%d)") // IO_ERROR
MSG(VYR_M_NCDF_FILL_NOT_HELD,                -158, "%NThe _FillValue %s (%s) cannot be held by the %s variable %s; nothing is written.") // ERROR
MSG(VYR_M_NCDF_AGG_WRITE,                    -159, "%NA list of files opens read-only; /WRITE is refused.") // ERROR
MSG(VYR_M_NCDF_AGG_NODIM,                    -160, "%NThe file \"%s\" has no dimension \"%s\" to join along.") // IO_ERROR
MSG(VYR_M_NCDF_AGG_NORECDIM,                 -161, "%NThe file \"%s\" has no unlimited dimension to join along; AGGDIM names one.") // IO_ERROR
MSG(VYR_M_NCDF_AGG_NOVAR,                    -162, "%NThe file \"%s\" has no variable \"%s\", which the first file joins.") // IO_ERROR
MSG(VYR_M_NCDF_AGG_VARDIFFERS,               -163, "%NVariable \"%s\" differs in the file \"%s\": %s.") // IO_ERROR
MSG(VYR_M_NCDF_AGG_PACKING,                  -164, "%NVariable \"%s\" is packed otherwise in the file \"%s\" (its %s differs): its numbers mean other values there; /DECODE reads each file by its own packing.") // ERROR
MSG(VYR_M_NCDF_AGG_UNITS,                    -165, "%NVariable \"%s\" of the file \"%s\" %s; its times cannot be joined.") // ERROR
// clang-format on
