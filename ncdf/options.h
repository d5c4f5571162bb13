// Internal to the module: its options and the one-time set-up (options.cpp).
// The routines run one at a time on the host's interpreter thread, so
// nothing here is locked.
//
// Every routine reaches the one-time set-up (ncdf_setup_once, directly or
// through get_cdfid) before its first call of the netCDF library.
//
//     if (ncdf_verbose()) ncdf_report_cause(causes, code, VYR_MSG_INFO, args);
#pragma once

extern int first_call; // whether the one-time set-up has run
extern int vyr_ncopts; // 2 verbose, 0 quiet

constexpr int NCDF_VERBOSE = 2;
inline bool ncdf_verbose() { return vyr_ncopts == NCDF_VERBOSE; }

// First call: verbose on, and the library made silent and non-fatal.
void ncdf_setup_once();
