// The module's entry point and its routine tables.
//
// The host calls VYR_Load once, after loading the module: it defines the
// message block, then registers the functions and then the procedures, and
// stops at the first failure. Nothing else runs at load: the netCDF library
// is first called by the routines themselves, except that HDF5 is told of
// the module's plugin folder (filters.cpp; a sanitized build also keeps
// HDF5's filter plugins loaded, see plugin_pins.cpp).
#include "messages.h"
#include "module.h"
#include "filters.h"
#include "routines.h"

// Hosts that cannot show a module's version lack this; the module loads
// there all the same.
#pragma weak VYR_ModuleDescribe

namespace {

constexpr int KW = VYR_SYSFUN_DEF_F_KEYWORDS;

// clang-format off
const VYR_SYSFUN_DEF function_addr[] = {
    {{.fun = VYR_ncdf_attcopy}, "NCDF_ATTCOPY", 3, 5, KW, nullptr},
    {{.fun = VYR_ncdf_attinq},  "NCDF_ATTINQ",  2, 3, KW, nullptr},
    {{.fun = VYR_ncdf_attname}, "NCDF_ATTNAME", 2, 3, KW, nullptr},
    {{.fun = VYR_ncdf_create},  "NCDF_CREATE",  1, 1, KW, nullptr},
    {{.fun = VYR_ncdf_dimdef},  "NCDF_DIMDEF",  2, 3, KW, nullptr},
    {{.fun = VYR_ncdf_dimid},         "NCDF_DIMID",         2, 2, 0,  nullptr},
    {{.fun = VYR_ncdf_dimidsinq},     "NCDF_DIMIDSINQ",     1, 1, KW, nullptr},
    {{.fun = VYR_ncdf_format},        "NCDF_FORMAT",        1, 1, 0,  nullptr},
    {{.fun = VYR_ncdf_groupdef},      "NCDF_GROUPDEF",      2, 2, 0,  nullptr},
    {{.fun = VYR_ncdf_groupname},     "NCDF_GROUPNAME",     1, 1, KW, nullptr},
    {{.fun = VYR_ncdf_groupparent},   "NCDF_GROUPPARENT",   1, 1, 0,  nullptr},
    {{.fun = VYR_ncdf_groupsinq},     "NCDF_GROUPSINQ",     1, 1, 0,  nullptr},
    {{.fun = VYR_ncdf_inquire}, "NCDF_INQUIRE", 1, 1, 0,  nullptr},
    {{.fun = VYR_ncdf_ncidinq},       "NCDF_NCIDINQ",       2, 2, 0,  nullptr},
    {{.fun = VYR_ncdf_open},    "NCDF_OPEN",    1, 1, KW, nullptr},
    {{.fun = VYR_ncdf_unlimdimsinq},  "NCDF_UNLIMDIMSINQ",  1, 1, 0,  nullptr},
    {{.fun = VYR_ncdf_varcache},      "NCDF_VARCACHE",      2, 2, KW, nullptr},
    {{.fun = VYR_ncdf_vardef},  "NCDF_VARDEF",  2, 3, KW, nullptr},
    {{.fun = VYR_ncdf_varid},   "NCDF_VARID",   2, 2, 0,  nullptr},
    {{.fun = VYR_ncdf_varidsinq},     "NCDF_VARIDSINQ",     1, 1, 0,  nullptr},
    {{.fun = VYR_ncdf_varinq},  "NCDF_VARINQ",  2, 2, 0,  nullptr},
    {{.fun = VYR_ncdf_varstorageinq}, "NCDF_VARSTORAGEINQ", 2, 2, 0,  nullptr},
    {{.fun = VYR_ncdf_num2date},      "NCDF_NUM2DATE",      2, 2, KW, nullptr},
    {{.fun = VYR_ncdf_date2num},      "NCDF_DATE2NUM",      2, 2, KW, nullptr},
    {{.fun = VYR_ncdf_timeget},       "NCDF_TIMEGET",       2, 2, KW, nullptr},
    {{.fun = VYR_ncdf_agginq},        "NCDF_AGGINQ",        1, 1, 0,  nullptr},
};

const VYR_SYSFUN_DEF procedure_addr[] = {
    {{.pro = VYR_ncdf_attdel},    "NCDF_ATTDEL",    2, 3, KW, nullptr},
    {{.pro = VYR_ncdf_attget},    "NCDF_ATTGET",    3, 4, KW, nullptr},
    {{.pro = VYR_ncdf_attput},    "NCDF_ATTPUT",    3, 4, KW, nullptr},
    {{.pro = VYR_ncdf_attrename}, "NCDF_ATTRENAME", 3, 4, KW, nullptr},
    {{.pro = VYR_ncdf_close},     "NCDF_CLOSE",     1, 1, 0,  nullptr},
    {{.pro = VYR_ncdf_control},   "NCDF_CONTROL",   1, 1, KW, nullptr},
    {{.pro = VYR_ncdf_diminq},    "NCDF_DIMINQ",    4, 4, 0,  nullptr},
    {{.pro = VYR_ncdf_dimrename}, "NCDF_DIMRENAME", 3, 3, 0,  nullptr},
    {{.pro = VYR_ncdf_grouprename},   "NCDF_GROUPRENAME",   2, 2, 0,  nullptr},
    {{.pro = VYR_ncdf_varget},    "NCDF_VARGET",    3, 3, KW, nullptr},
    {{.pro = VYR_ncdf_varget1},   "NCDF_VARGET1",   3, 3, KW, nullptr},
    {{.pro = VYR_ncdf_varput},    "NCDF_VARPUT",    3, 3, KW, nullptr},
    {{.pro = VYR_ncdf_varrename}, "NCDF_VARRENAME", 3, 3, 0,  nullptr},
    {{.pro = VYR_ncdf_varstorage},    "NCDF_VARSTORAGE",    2, 2, KW, nullptr},
};
// clang-format on

constexpr int n_functions = sizeof function_addr / sizeof function_addr[0];
constexpr int n_procedures = sizeof procedure_addr / sizeof procedure_addr[0];
static_assert(n_functions == 26 && n_procedures == 14);

} // namespace

int vyr_netcdf_rtn_init() {
    if (!VYR_SysRtnAdd(function_addr, VYR_TRUE, n_functions)) return 0;
    return VYR_SysRtnAdd(procedure_addr, VYR_FALSE, n_procedures) ? 1 : 0;
}

extern "C" int VYR_Load(void) {
    vyr_netcdf_msg_block = vyr_netcdf_msg_init();
    if (!vyr_netcdf_msg_block) return 0;
    if (!vyr_netcdf_rtn_init()) return 0;
    ncdf_add_plugin_folder();
    ncdf_pin_filter_plugins();
    if (VYR_ModuleDescribe) VYR_ModuleDescribe("vyr_netcdf", ncdf_version_text);
    return 1;
}
