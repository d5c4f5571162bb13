// Internal to the module: the module's message block, made from the
// catalogue (messages.cpp). The module's code refers to messages by code
// (msg_codes.h) and issues them from this block.
//
//     VYR_MessageFromBlock(vyr_netcdf_msg_block, VYR_M_NCDF_BADCDFID, VYR_MSG_IO_ERROR, id);
#pragma once

#include "msg_codes.h"
#include "vyr_host.h"

// The handle of the block, written once by VYR_Load (module/load.cpp).
extern VYR_MSG_BLOCK vyr_netcdf_msg_block;

// Defines the block with the host; null on failure.
VYR_MSG_BLOCK vyr_netcdf_msg_init();
