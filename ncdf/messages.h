// Internal to the module: the module's message block, made from the
// catalogue (messages.cpp). The module's code refers to messages by code
// (msg_codes.h) and issues them from this block.
//
//     VYR_MessageFromBlock(vyr_netcdf_msg_block, VYR_M_NCDF_BADCDFID, VYR_MSG_IO_ERROR, id);
#pragma once

#include <cstdlib>

#include "msg_codes.h"
#include "vyr_host.h"

// The handle of the block, written once by VYR_Load (module/load.cpp).
extern VYR_MSG_BLOCK vyr_netcdf_msg_block;

// Defines the block with the host; null on failure.
VYR_MSG_BLOCK vyr_netcdf_msg_init();

// Issues msg, a message the catalogue gives an ending action (ERROR or
// IO_ERROR), with the arguments its format takes; never returns. The host
// abandons the call; a host that returned is stopped here.
//
//     ncdf_raise(VYR_M_NCDF_TOOMUCH, message_int(n));
template <class... Args> [[noreturn]] void ncdf_raise(int msg, Args... args) {
    VYR_MessageFromBlock(vyr_netcdf_msg_block, msg, ncdf_msg_action(msg), args...);
    std::abort();
}
