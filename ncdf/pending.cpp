// Routines not built yet: each ends the call with "Operation Failed.", never
// a silent success. The weak definitions give way to the real ones.
#include "ncdf.h"
#include "routines.h"

namespace {
[[noreturn]] void pending() {
    VYR_MessageFromBlock(vyr_netcdf_msg_block, VYR_M_NCDF_OPFAILED, VYR_MSG_IO_ERROR);
    __builtin_unreachable();
}
} // namespace

#define PENDING_FUN(f) \
    __attribute__((weak)) VYR_VPTR f(int, VYR_VPTR[], VYR_KW_ARGS *) { pending(); }
#define PENDING_PRO(f) \
    __attribute__((weak)) void f(int, VYR_VPTR[], VYR_KW_ARGS *) { pending(); }

