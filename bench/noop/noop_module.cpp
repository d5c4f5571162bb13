// noop_module: a module whose routines do nothing, for timing what the host
// spends on a routine call itself (argument passing, keyword processing,
// the call frame).
//
//     vyr --module build/bench/noop_module.so -e 'NOOP, 1, 2, 3, KEY=4'
//
// NOOP ignores everything it is given; NOOP_KW also hands its keywords to
// VYR_KWProcessByAddr, as a real routine does; NOOPF returns the LONG 0.
#include "vyr_host.h"

namespace {

int32_t key_value;
int key_given;

// clang-format off
const VYR_KW_PAR noop_keywords[] = {
    {"KEY", VYR_TYP_LONG, 1, VYR_KW_F_LONG, &key_given, &key_value},
    {nullptr, 0, 0, 0, nullptr, nullptr},
};
// clang-format on

void noop(int, VYR_VPTR[], VYR_KW_ARGS *) {}

void noop_kw(int argc, VYR_VPTR argv[], VYR_KW_ARGS *argk) {
    VYR_VPTR plain[8];
    int free_required = 0;
    VYR_KWProcessByAddr(argc, argv, argk, noop_keywords, plain, 1, &free_required);
    if (free_required) VYR_KWFree();
}

VYR_VPTR noopf(int, VYR_VPTR[], VYR_KW_ARGS *) {
    VYR_VPTR r = VYR_Gettmp();
    VYR_ALLTYPES zero{};
    VYR_StoreScalar(r, VYR_TYP_LONG, &zero);
    return r;
}

constexpr int KW = VYR_SYSFUN_DEF_F_KEYWORDS;

// clang-format off
const VYR_SYSFUN_DEF functions[] = {
    {{.fun = noopf}, "NOOPF", 0, 8, KW, nullptr},
};
const VYR_SYSFUN_DEF procedures[] = {
    {{.pro = noop},    "NOOP",    0, 8, KW, nullptr},
    {{.pro = noop_kw}, "NOOP_KW", 0, 8, KW, nullptr},
};
// clang-format on

} // namespace

extern "C" __attribute__((visibility("default"))) int VYR_Load(void) {
    return VYR_SysRtnAdd(functions, VYR_TRUE, 1) && VYR_SysRtnAdd(procedures, VYR_FALSE, 2);
}
