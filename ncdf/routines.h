// Internal to the module: the implementations of the NCDF_ routines, as
// the routine tables of module/ register them. Functions return a host
// temporary; procedures store their results into the caller's variables.
#pragma once

#include "vyr_host.h"

// Functions.
VYR_VPTR VYR_ncdf_attcopy(int argc, VYR_VPTR argv[], VYR_KW_ARGS *argk);
VYR_VPTR VYR_ncdf_attinq(int argc, VYR_VPTR argv[], VYR_KW_ARGS *argk);
VYR_VPTR VYR_ncdf_attname(int argc, VYR_VPTR argv[], VYR_KW_ARGS *argk);
VYR_VPTR VYR_ncdf_create(int argc, VYR_VPTR argv[], VYR_KW_ARGS *argk);
VYR_VPTR VYR_ncdf_dimdef(int argc, VYR_VPTR argv[], VYR_KW_ARGS *argk);
VYR_VPTR VYR_ncdf_dimid(int argc, VYR_VPTR argv[], VYR_KW_ARGS *argk);
VYR_VPTR VYR_ncdf_dimidsinq(int argc, VYR_VPTR argv[], VYR_KW_ARGS *argk);
VYR_VPTR VYR_ncdf_format(int argc, VYR_VPTR argv[], VYR_KW_ARGS *argk);
VYR_VPTR VYR_ncdf_groupdef(int argc, VYR_VPTR argv[], VYR_KW_ARGS *argk);
VYR_VPTR VYR_ncdf_groupname(int argc, VYR_VPTR argv[], VYR_KW_ARGS *argk);
VYR_VPTR VYR_ncdf_groupparent(int argc, VYR_VPTR argv[], VYR_KW_ARGS *argk);
VYR_VPTR VYR_ncdf_groupsinq(int argc, VYR_VPTR argv[], VYR_KW_ARGS *argk);
VYR_VPTR VYR_ncdf_inquire(int argc, VYR_VPTR argv[], VYR_KW_ARGS *argk);
VYR_VPTR VYR_ncdf_ncidinq(int argc, VYR_VPTR argv[], VYR_KW_ARGS *argk);
VYR_VPTR VYR_ncdf_open(int argc, VYR_VPTR argv[], VYR_KW_ARGS *argk);
VYR_VPTR VYR_ncdf_unlimdimsinq(int argc, VYR_VPTR argv[], VYR_KW_ARGS *argk);
VYR_VPTR VYR_ncdf_vardef(int argc, VYR_VPTR argv[], VYR_KW_ARGS *argk);
VYR_VPTR VYR_ncdf_varid(int argc, VYR_VPTR argv[], VYR_KW_ARGS *argk);
VYR_VPTR VYR_ncdf_varidsinq(int argc, VYR_VPTR argv[], VYR_KW_ARGS *argk);
VYR_VPTR VYR_ncdf_varinq(int argc, VYR_VPTR argv[], VYR_KW_ARGS *argk);
VYR_VPTR VYR_ncdf_varstorageinq(int argc, VYR_VPTR argv[], VYR_KW_ARGS *argk);
VYR_VPTR VYR_ncdf_num2date(int argc, VYR_VPTR argv[], VYR_KW_ARGS *argk);
VYR_VPTR VYR_ncdf_date2num(int argc, VYR_VPTR argv[], VYR_KW_ARGS *argk);
VYR_VPTR VYR_ncdf_timeget(int argc, VYR_VPTR argv[], VYR_KW_ARGS *argk);
VYR_VPTR VYR_ncdf_varcache(int argc, VYR_VPTR argv[], VYR_KW_ARGS *argk);
VYR_VPTR VYR_ncdf_agginq(int argc, VYR_VPTR argv[], VYR_KW_ARGS *argk);

// Procedures.
void VYR_ncdf_attdel(int argc, VYR_VPTR argv[], VYR_KW_ARGS *argk);
void VYR_ncdf_attget(int argc, VYR_VPTR argv[], VYR_KW_ARGS *argk);
void VYR_ncdf_attput(int argc, VYR_VPTR argv[], VYR_KW_ARGS *argk);
void VYR_ncdf_attrename(int argc, VYR_VPTR argv[], VYR_KW_ARGS *argk);
void VYR_ncdf_close(int argc, VYR_VPTR argv[], VYR_KW_ARGS *argk);
void VYR_ncdf_control(int argc, VYR_VPTR argv[], VYR_KW_ARGS *argk);
void VYR_ncdf_diminq(int argc, VYR_VPTR argv[], VYR_KW_ARGS *argk);
void VYR_ncdf_dimrename(int argc, VYR_VPTR argv[], VYR_KW_ARGS *argk);
void VYR_ncdf_grouprename(int argc, VYR_VPTR argv[], VYR_KW_ARGS *argk);
void VYR_ncdf_varget(int argc, VYR_VPTR argv[], VYR_KW_ARGS *argk);
void VYR_ncdf_varget1(int argc, VYR_VPTR argv[], VYR_KW_ARGS *argk);
void VYR_ncdf_varput(int argc, VYR_VPTR argv[], VYR_KW_ARGS *argk);
void VYR_ncdf_varrename(int argc, VYR_VPTR argv[], VYR_KW_ARGS *argk);
void VYR_ncdf_varstorage(int argc, VYR_VPTR argv[], VYR_KW_ARGS *argk);

// The module's version and the netCDF library's, for the host (version.cpp).
const char *ncdf_version_text();
