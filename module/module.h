// Internal to the module: the frame that VYR_Load sets up.
#pragma once

#include "vyr_host.h"

// Registers both routine tables; 1 on success.
int vyr_netcdf_rtn_init();

extern "C" __attribute__((visibility("default"))) int VYR_Load(void);
