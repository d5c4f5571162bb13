// Loading the real module into hosts that fail on demand: what VYR_Load
// asks of the host, in which order, what it returns, and what it registers.
#include "unit_support.h"

using namespace unit;
using vyr::rt::LoadHooks;

namespace {

// Fixture that loads the module through hooks set by each test and logs what the host was asked
// for in calls, in order. The registry is emptied before and after every test, so a routine count
// can come only from the load made by that test.
class ModuleLoad : public ::testing::Test {
protected:
    std::vector<std::string> calls;
    void SetUp() override { vyr::rt::reset_registry(); }
    // The hooks go first because the stored on_call captures this fixture, which gtest destroys
    // after the test; a later load through it would write into a dead vector.
    void TearDown() override {
        vyr::rt::set_load_hooks({});
        vyr::rt::reset_registry();
    }
    // Returns what the entry point returns, or -1 when there is none, so a module that cannot be
    // found is not mistaken for a refused load (0) or a good one (1). The hooks must be installed
    // before entry() runs, since the calls to log happen inside it.
    int load(LoadHooks hooks) {
        hooks.on_call = [this](std::string_view what) { calls.emplace_back(what); };
        vyr::rt::set_load_hooks(std::move(hooks));
        auto entry = module_entry();
        return entry ? entry() : -1;
    }
    int load_failing_block() {
        LoadHooks h;
        h.fail_block_define = true;
        return load(std::move(h));
    }
    // n counts registration calls from 1: with 1 the functions are refused, with 2 the functions
    // go in and the procedures are refused.
    int load_failing_registration(int n) {
        LoadHooks h;
        h.fail_rtn_add_call = n;
        return load(std::move(h));
    }
};

using Calls = std::vector<std::string>;

TEST_F(ModuleLoad, BlockDefinitionFailsSoNothingIsRegistered) {
    EXPECT_EQ(load_failing_block(), 0);
    // 182 is the number of messages in the block, codes 0 down to -181, so adding a message
    // changes this text here and in the other load tests.
    EXPECT_EQ(calls, Calls{"define VYR_MBLK_NCDF 182"});
    EXPECT_TRUE(vyr::rt::routine_list().empty());
}

TEST_F(ModuleLoad, FirstRegistrationFailsSoTheSecondIsNotTried) {
    EXPECT_EQ(load_failing_registration(1), 0);
    // "add 31 1" is a count and a function flag: 31 functions go first in one call, then 15
    // procedures as "add 15 0".
    EXPECT_EQ(calls, (Calls{"define VYR_MBLK_NCDF 182", "add 31 1"}));
    EXPECT_TRUE(vyr::rt::routine_list().empty());
}

TEST_F(ModuleLoad, SecondRegistrationFails) {
    EXPECT_EQ(load_failing_registration(2), 0);
    EXPECT_EQ(calls, (Calls{"define VYR_MBLK_NCDF 182", "add 31 1", "add 15 0"}));
    EXPECT_EQ(vyr::rt::routine_list().size(), 31u); // the functions stay as registered
}

// One expected routine. The table is compared with routine_list() index by index, so a new routine
// has to be inserted at its place in name order, not appended.
struct Entry {
    const char *name;
    bool function;
    int min, max;
    bool keywords;
};

// clang-format off
const Entry registration[] = {
    {"NCDF_AGGINQ",       true,  1, 1, false},
    {"NCDF_ATTCOPY",      true,  3, 5, true },  {"NCDF_ATTDEL",       false, 2, 3, true },
    {"NCDF_ATTGET",       false, 3, 4, true },  {"NCDF_ATTINQ",       true,  2, 3, true },
    {"NCDF_ATTNAME",      true,  2, 3, true },  {"NCDF_ATTPUT",       false, 3, 4, true },
    {"NCDF_ATTRENAME",    false, 3, 4, true },  {"NCDF_CLOSE",        false, 1, 1, true },
    {"NCDF_CONTROL",      false, 1, 1, true },  {"NCDF_CREATE",       true,  1, 1, true },
    {"NCDF_DATE2NUM",     true,  2, 2, true },
    {"NCDF_DIMDEF",       true,  2, 3, true },  {"NCDF_DIMID",        true,  2, 2, false},
    {"NCDF_DIMIDSINQ",    true,  1, 1, true },  {"NCDF_DIMINQ",       false, 4, 4, false},
    {"NCDF_DIMRENAME",    false, 3, 3, false},  {"NCDF_FORMAT",       true,  1, 1, false},
    {"NCDF_GROUPDEF",     true,  2, 2, false},
    {"NCDF_GROUPNAME",    true,  1, 1, true },  {"NCDF_GROUPPARENT",  true,  1, 1, false},
    {"NCDF_GROUPRENAME",  false, 2, 2, false},  {"NCDF_GROUPSINQ",    true,  1, 1, false},
    {"NCDF_INQUIRE",      true,  1, 1, false},  {"NCDF_NCIDINQ",      true,  2, 2, false},
    {"NCDF_NUM2DATE",     true,  2, 2, true },
    {"NCDF_OPEN",         true,  1, 1, true },
    {"NCDF_TIMEGET",      true,  2, 2, true },
    {"NCDF_TYPEDEF",      true,  2, 2, true },  {"NCDF_TYPEIDSINQ",   true,  1, 1, false},
    {"NCDF_TYPEINQ",      true,  2, 2, false},  {"NCDF_UNLIMDIMSINQ", true,  1, 1, false},
    {"NCDF_VARCACHE",     true,  2, 2, true },
    {"NCDF_VARDEF",       true,  2, 3, true },  {"NCDF_VARFILL",      true,  2, 2, false},
    {"NCDF_VARFILLDEF",   false, 2, 3, true },  {"NCDF_VARGET",       false, 3, 3, true },
    {"NCDF_VARGET1",      false, 3, 3, true },  {"NCDF_VARID",        true,  2, 2, false},
    {"NCDF_VARIDSINQ",    true,  1, 1, false},  {"NCDF_VARINQ",       true,  2, 2, false},
    {"NCDF_VARPUT",       false, 3, 3, true },  {"NCDF_VARRENAME",    false, 3, 3, false},
    {"NCDF_VARSTORAGE",   false, 2, 2, true },  {"NCDF_VARSTORAGEINQ", true,  2, 2, false},
    {"NCDF_VARTYPEID",    true,  2, 2, false},
};
// clang-format on

TEST_F(ModuleLoad, AcceptingHostGetsEveryRoutine) {
    EXPECT_EQ(load({}), 1);
    EXPECT_EQ(calls, (Calls{"define VYR_MBLK_NCDF 182", "add 31 1", "add 15 0"}));
    auto all = vyr::rt::routine_list();
    // Has to be fatal, because the loop below uses one index for both lists. The 46 rows are the
    // 31 functions plus the 15 procedures of the two add calls.
    ASSERT_EQ(all.size(), std::size(registration));
    int functions = 0, without_keywords = 0;
    for (size_t i = 0; i < all.size(); i++) {
        const Entry &e = registration[i];
        const vyr::rt::Routine &r = *all[i];
        EXPECT_EQ(r.name, e.name);
        EXPECT_EQ(r.is_function, e.function) << e.name;
        EXPECT_EQ(r.arg_min, e.min) << e.name;
        EXPECT_EQ(r.arg_max, e.max) << e.name;
        EXPECT_EQ(r.keywords, e.keywords) << e.name;
        EXPECT_EQ(vyr::rt::find_routine(e.name, e.function), &r);
        // Each name exists as one kind only, so looking it up as the other kind must find nothing.
        EXPECT_EQ(vyr::rt::find_routine(e.name, !e.function), nullptr) << e.name;
        functions += r.is_function;
        without_keywords += !r.keywords;
    }
    // Totals taken from the registered routines; a new routine changes one or both of them, and
    // also the counts in the logged add calls.
    EXPECT_EQ(functions, 31);
    EXPECT_EQ(without_keywords, 21);
}

TEST_F(ModuleLoad, RegisteredRoutinesRunInAFrame) {
    ASSERT_EQ(load({}), 1);
    Var a, b, c{"C"}, d{"D"};
    a.lng(-1);
    b.lng(0);
    const vyr::rt::Routine *diminq = vyr::rt::find_routine("NCDF_DIMINQ", false);
    const vyr::rt::Routine *close = vyr::rt::find_routine("NCDF_CLOSE", false);
    ASSERT_TRUE(diminq && close);
    VYR_VPTR args[] = {a.p(), b.p(), c.p(), d.p()};
    // Baseline for the check at the end: the three failing calls together must leave no temporary
    // behind.
    int64_t temps = vyr::rt::memory_stats().live_temps;

    // NCDF_DIMINQ has minimum and maximum 4, so three arguments are refused on the count, before
    // the -1 in a is judged as a cdfid.
    vyr::rt::Error e = error_of([&] { vyr::rt::call_routine(*diminq, 3, args, nullptr, 0, nullptr); });
    EXPECT_EQ(e.name, "VYR_M_NARGS");
    EXPECT_EQ(e.text, "NCDF_DIMINQ: expects 4 arguments, got 3.");

    // NCDF_CLOSE is registered as taking keywords, so this error is about the name VERBOSE, not
    // about keywords being given at all.
    vyr::rt::KeywordArg kw{"VERBOSE", a.p()};
    e = error_of([&] { vyr::rt::call_routine(*close, 1, args, &kw, 1, nullptr); });
    EXPECT_EQ(e.name, "VYR_M_KEYWORD");

    // With count and keywords in order the routine body runs, and it rejects the -1 itself with a
    // message from the module's own block.
    e = error_of([&] { vyr::rt::call_routine(*close, 1, args, nullptr, 0, nullptr); });
    EXPECT_EQ(e.name, "VYR_M_NCDF_BADCDFID");
    EXPECT_EQ(e.code, -2);
    EXPECT_EQ(e.text, "NCDF_CLOSE: -1 is not a valid cdfid.");
    EXPECT_EQ(vyr::rt::memory_stats().live_temps, temps);
}

} // namespace
