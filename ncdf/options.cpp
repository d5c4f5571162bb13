// The module's options: verbosity, set by NCDF_CONTROL, and the one-time
// set-up that every routine reaches before its first library call.
#include "options.h"

#include <netcdf.h>

int first_call = 0;
int vyr_ncopts = NCDF_VERBOSE;

void ncdf_setup_once() {
    if (first_call) return;
    vyr_ncopts = NCDF_VERBOSE;
    ncopts = 0; // the library must neither print failures nor end the process
    first_call = 1;
}
