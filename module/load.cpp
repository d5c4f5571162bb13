// The module's entry point and its routine tables.
//
// The host calls VYR_Load once, after loading the module: it defines the
// message block, then registers the functions and then the procedures, and
// stops at the first failure. Nothing else runs at load: the netCDF library
// is first called by the routines themselves, except that HDF5 is told of
// the module's plugin folder (filters.cpp; a sanitized build also keeps
// HDF5's filter plugins loaded, see plugin_pins.cpp).
#include <iterator>

#include "filters.h"
#include "messages.h"
#include "module.h"
#include "routines.h"

// Hosts that cannot show a module's version lack this; the module loads
// there all the same.
#pragma weak VYR_ModuleDescribe

namespace {

constexpr int KW = VYR_SYSFUN_DEF_F_KEYWORDS;
constexpr int NOKW = 0;

// The two tables the host registers, made from the one list.
#define ROW(kind, name, impl, min, max, kw) {{.kind = VYR_ncdf_##impl}, #name, min, max, kw, nullptr},
#define NONE(name, impl, min, max, kw)
constexpr VYR_SYSFUN_DEF function_addr[] = {
#define FUNCTION(name, impl, min, max, kw) ROW(fun, name, impl, min, max, kw)
#define PROCEDURE NONE
#include "routine_list.h"
#undef FUNCTION
#undef PROCEDURE
};

constexpr VYR_SYSFUN_DEF procedure_addr[] = {
#define FUNCTION NONE
#define PROCEDURE(name, impl, min, max, kw) ROW(pro, name, impl, min, max, kw)
#include "routine_list.h"
#undef FUNCTION
#undef PROCEDURE
};
#undef ROW
#undef NONE

constexpr bool before(const char *a, const char *b) {
    while (*a && *a == *b) a++, b++;
    return static_cast<unsigned char>(*a) < static_cast<unsigned char>(*b);
}

// The host takes each table sorted by name.
template <size_t N> consteval bool sorted(const VYR_SYSFUN_DEF (&table)[N]) {
    for (size_t i = 1; i < N; i++)
        if (!before(table[i - 1].name, table[i].name)) return false;
    return true;
}
static_assert(sorted(function_addr), "routine_list.h: the functions must be in name order");
static_assert(sorted(procedure_addr), "routine_list.h: the procedures must be in name order");

constexpr int n_functions = std::size(function_addr);
constexpr int n_procedures = std::size(procedure_addr);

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
