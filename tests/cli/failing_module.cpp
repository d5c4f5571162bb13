// A module whose VYR_Load fails, for the test of how vyr reports a module
// that cannot be loaded (tests/cli_test.sh).
#include "vyr_host.h"

extern "C" __attribute__((visibility("default"))) int VYR_Load(void) { return 0; }
