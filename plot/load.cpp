// The entry point of vyr_plot and its routine table.
//
// The host calls VYR_Load once, after loading the module: it defines the
// message block and registers the procedures. Nothing else runs at load:
// PLplot is first loaded when a routine draws.
#include <cstdio>

#include "plot.h"

VYR_MSG_BLOCK vyr_plot_msg_block = nullptr;

// Hosts that cannot show a module's version lack this; the module loads
// there all the same.
#pragma weak VYR_ModuleDescribe

extern "C" __attribute__((visibility("default"))) int VYR_Load(void);

#ifndef VYR_VERSION
#define VYR_VERSION "unknown"
#endif

namespace {

constexpr int KW = VYR_SYSFUN_DEF_F_KEYWORDS;

// clang-format off
const VYR_SYSFUN_DEF procedure_addr[] = {
    {{.pro = VYR_plot_contour}, "CONTOUR", 1, 3, KW, nullptr},
    {{.pro = VYR_plot_image},   "IMAGE",   1, 3, KW, nullptr},
    {{.pro = VYR_plot_plot},    "PLOT",    1, 2, KW, nullptr},
};
// clang-format on

constexpr int n_procedures = sizeof procedure_addr / sizeof procedure_addr[0];

} // namespace

const char *plot_version_text() {
    // A fixed buffer: the host asks from outside any routine.
    static char text[160];
    if (!text[0]) {
        const char *lib = library_version();
        std::snprintf(text, sizeof text, "%s, PLplot library %s", VYR_VERSION, lib ? lib : "(not found)");
    }
    return text;
}

extern "C" int VYR_Load(void) {
    vyr_plot_msg_block = vyr_plot_msg_init();
    if (!vyr_plot_msg_block) return 0;
    if (!VYR_SysRtnAdd(procedure_addr, VYR_FALSE, n_procedures)) return 0;
    if (VYR_ModuleDescribe) VYR_ModuleDescribe("vyr_plot", plot_version_text);
    return 1;
}
