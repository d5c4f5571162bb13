// Internal to the module: the frame that VYR_Load sets up.
#pragma once

#include "vyr_host.h"

// The handle of the module's message block, written once by VYR_Load.
extern VYR_MSG_BLOCK vyr_netcdf_msg_block;

VYR_MSG_BLOCK vyr_netcdf_msg_init();     // defines the block; null on failure
int vyr_netcdf_rtn_init();               // registers both routine tables; 1 on success

extern "C" __attribute__((visibility("default"))) int VYR_Load(void);
