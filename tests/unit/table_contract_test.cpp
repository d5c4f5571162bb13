// The tables a module hands the runtime are checked where they are handed
// over, as the host interface promises them: routine tables sorted by name,
// keyword tables sorted by keyword and ended by a null keyword. A table that
// breaks the promise is misuse of the interface, which stops the process
// with the failed check named; a row swapped in a table must not pass
// unnoticed, as it once did.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "runtime.h"
#include "unit_support.h"

namespace {

void nothing(int, VYR_VPTR *, VYR_KW_ARGS *) {}

TEST(TableContractDeathTest, RoutineTablesAreSortedByName) {
    // clang-format off
    const VYR_SYSFUN_DEF swapped[] = {
        {{.pro = nothing}, "T_B", 0, 0, 0, nullptr},
        {{.pro = nothing}, "T_A", 0, 0, 0, nullptr},
    };
    const VYR_SYSFUN_DEF twice[] = {
        {{.pro = nothing}, "T_A", 0, 0, 0, nullptr},
        {{.pro = nothing}, "T_A", 0, 0, 0, nullptr},
    };
    // clang-format on
    EXPECT_DEATH(VYR_SysRtnAdd(swapped, VYR_FALSE, 2), "host API misuse: .*strcmp");
    EXPECT_DEATH(VYR_SysRtnAdd(twice, VYR_FALSE, 2), "host API misuse: .*strcmp");
}

int flag_a, flag_b;

class KeywordTableDeathTest : public unit::Probe {};

// A keyword table handed to the runtime by a call of TEST_PRO, with /A.
void process(const VYR_KW_PAR *table) {
    unit::Var one;
    one.lng(1);
    unit::Probe::run([table](int argc, VYR_VPTR *argv, VYR_KW_ARGS *k) {
        VYR_KWProcessByAddr(argc, argv, k, table, nullptr, 1, nullptr);
    }, {}, {{"A", one.p()}});
}

TEST_F(KeywordTableDeathTest, SortedAndEnded) {
    // clang-format off
    const VYR_KW_PAR sorted[] = {
        {"",  0,            0, 0,             nullptr, nullptr},
        {"A", VYR_TYP_LONG, 1, VYR_KW_F_FLAG, nullptr, &flag_a},
        {"B", VYR_TYP_LONG, 1, VYR_KW_F_FLAG, nullptr, &flag_b},
        {nullptr, 0,        0, 0,             nullptr, nullptr},
    };
    const VYR_KW_PAR swapped[] = {
        {"B", VYR_TYP_LONG, 1, VYR_KW_F_FLAG, nullptr, &flag_b},
        {"A", VYR_TYP_LONG, 1, VYR_KW_F_FLAG, nullptr, &flag_a},
        {nullptr, 0,        0, 0,             nullptr, nullptr},
    };
    // clang-format on
    process(sorted);
    EXPECT_EQ(flag_a, 1);
    EXPECT_DEATH(process(swapped), "host API misuse: .*strcmp");

    // No null keyword within the most entries a table may have: the walk
    // stops at the limit instead of reading on past the table.
    static std::vector<std::string> names;
    std::vector<VYR_KW_PAR> unended;
    for (int i = 0; i < 70; i++) names.push_back("K" + std::to_string(100 + i));
    for (const std::string &n : names) unended.push_back({n.c_str(), VYR_TYP_LONG, 1, VYR_KW_F_FLAG, nullptr, &flag_a});
    EXPECT_DEATH(process(unended.data()), "host API misuse: n < max_entries");
}

} // namespace
