// A module whose VYR_Load says why it fails, then fails: for the test of how
// vyr reports a module that cannot be loaded, and of a message given while a
// module loads, which must reach standard error (tests/cli_test.sh).
#include "vyr_host.h"

namespace {

const VYR_MSG_DEF messages[] = {
    {"VYR_M_FAILING_GIVES_UP", "The failing module gives up, as it was made to."},
};

} // namespace

extern "C" __attribute__((visibility("default"))) int VYR_Load(void) {
    VYR_MSG_BLOCK block = VYR_MessageDefineBlock("FAILING", 1, messages);
    if (block) VYR_MessageFromBlock(block, 0, VYR_MSG_INFO);
    return 0;
}
