// The per-call frame: argument bounds, function results, and the
// temporaries and structure definitions of a call freed on every path.
#include "unit_support.h"

using namespace unit;
using vyr::rt::memory_stats;
using vyr::rt::MemoryStats;

namespace {

// Runs small routine bodies inside a call and checks what the call leaves behind. Most tests take
// a memory_stats snapshot, run a lambda as the routine (run and body for procedures, fun_body with
// call for functions) and compare the counters afterwards. An error that leaves the call is turned
// into a value by error_of, so its name, code and text can be examined. make_everything and
// expect_same serve the pair of tests that end a call by an error and by a plain return. SetUp
// must have defined the message block before a body raises a message from it.
const VYR_MSG_DEF test_msgs[] = {
    {"VYR_M_TEST_OK", "%NAll fine."},
    {"VYR_M_TEST_FAIL", "%NFailed with %d."},
};

class Frame : public Probe {
protected:
    VYR_MSG_BLOCK block = nullptr;
    void SetUp() override {
        Probe::SetUp();
        // The count must match the entries of test_msgs. Codes run downwards from 0: code 0 picks
        // VYR_M_TEST_OK and -1 picks VYR_M_TEST_FAIL.
        block = VYR_MessageDefineBlock("VYR_MBLK_TEST", 2, test_msgs);
        // A fatal failure in SetUp makes GoogleTest skip the test body, so no test runs with a
        // null block.
        ASSERT_NE(block, nullptr);
    }
};

// Makes one of every kind of temporary a routine can make.
void make_everything() {
    // Nothing made here is passed to VYR_Deltmp, because the callers measure whether the frame
    // does the freeing. Call it only inside a routine body.
    VYR_VPTR t = VYR_Gettmp();
    t->type = VYR_TYP_LONG;
    VYR_VPTR s = VYR_StrToSTRING("text");
    (void)s;
    VYR_VPTR a;
    VYR_MakeTempVector(VYR_TYP_DOUBLE, 10, VYR_ARR_INI_ZERO, &a);
    // 1024 x 1024 elements of 4 bytes are 4,194,304 bytes. This is the one array the caller
    // expects in mapped_arrays; the ten doubles above are not counted there.
    VYR_MEMINT big[] = {1024, 1024};
    VYR_VPTR b;
    VYR_MakeTempArray(VYR_TYP_LONG, 2, big, VYR_ARR_INI_NOP, &b); // 4 MiB, mapped
    VYR_VPTR c = VYR_VarTypeConvert(a, VYR_TYP_STRING);
    (void)c;
    // The entry with a null name ends the tag list.
    VYR_STRUCT_TAG_DEF tags[] = {{"NAME", nullptr, VYR_TYP_STRING, 0}, {nullptr, nullptr, 0, 0}};
    VYR_StructDefPtr d = VYR_MakeStruct(nullptr, tags);
    VYR_VPTR st;
    // NAME is the only tag, so the structure's data starts with its VYR_STRING. The text stored
    // through this pointer belongs to a field, so freeing the temporary has to reach inside the
    // structure.
    auto *name = reinterpret_cast<VYR_STRING *>(VYR_MakeTempStructVector(d, 1, &st, 0));
    VYR_StrStore(name, "field text");
    VYR_MakeStruct(nullptr, tags); // a definition no value ever takes
}

// Compares what is live, not what was ever allocated, so a body may allocate freely as long as it
// all goes away again. The checks do not stop at the first difference, which shows every kind that
// leaked.
void expect_same(const MemoryStats &before, const MemoryStats &after) {
    EXPECT_EQ(after.live_temps, before.live_temps);
    EXPECT_EQ(after.live_arrays, before.live_arrays);
    EXPECT_EQ(after.live_array_bytes, before.live_array_bytes);
    EXPECT_EQ(after.mapped_arrays, before.mapped_arrays);
    EXPECT_EQ(after.live_struct_defs, before.live_struct_defs);
}

TEST_F(Frame, AbandonedCallFreesItsTemporaries) {
    MemoryStats before = memory_stats();
    vyr::rt::Error e = error_of([&] {
        run([&](int, VYR_VPTR *, VYR_KW_ARGS *) {
            make_everything();
            // Six temporaries are expected at least: t, s, a, b, c and st.
            EXPECT_GT(memory_stats().live_temps, before.live_temps + 5);
            EXPECT_EQ(memory_stats().mapped_arrays, before.mapped_arrays + 1);
            // This must leave the lambda by way of the error; the line after it runs only if the
            // call comes back.
            VYR_MessageFromBlock(block, -1, VYR_MSG_IO_ERROR, 42);
            ADD_FAILURE() << "an error returned into the routine";
        });
    });
    EXPECT_EQ(e.name, "VYR_M_TEST_FAIL");
    EXPECT_EQ(e.code, -1);
    // %N becomes the routine's name with a colon and a space, and %d takes the 42.
    EXPECT_EQ(e.text, "TEST_PRO: Failed with 42.");
    expect_same(before, memory_stats());
}

TEST_F(Frame, ReturningCallFreesItsTemporaries) {
    MemoryStats before = memory_stats();
    run([&](int, VYR_VPTR *, VYR_KW_ARGS *) { make_everything(); });
    expect_same(before, memory_stats());
}

TEST_F(Frame, FunctionResultIsTakenOver) {
    Var out{"OUT"};
    out.lng(3);
    // Taken after out holds its scalar, so the only array added later is the function's result.
    MemoryStats before = memory_stats();
    fun_body() = [](int, VYR_VPTR *, VYR_KW_ARGS *) {
        VYR_VPTR r;
        // VYR_ARR_INI_NOP leaves the elements unset, so all three are written before the result is
        // returned.
        auto *d = reinterpret_cast<int32_t *>(VYR_MakeTempVector(VYR_TYP_LONG, 3, VYR_ARR_INI_NOP, &r));
        d[0] = 7, d[1] = 8, d[2] = 9;
        VYR_Gettmp(); // a leftover the frame frees
        return r;
    };
    call("TEST_FUN", {}, {}, &out.v);
    EXPECT_EQ(show(out.v), "LONG[3] 7 8 9");
    EXPECT_STREQ(out.v.name, "OUT");
    // out takes the value only; its name and its named state survive the move.
    EXPECT_EQ(out.v.flags & VYR_V_NOT_NAMED, 0);
    MemoryStats after = memory_stats();
    EXPECT_EQ(after.live_temps, before.live_temps);
    EXPECT_EQ(after.live_arrays, before.live_arrays + 1); // the result, now out's
}

TEST_F(Frame, FunctionHandingBackAnArgumentGivesACopy) {
    Var arg{"X"}, out{"OUT"};
    arg.str("kept");
    fun_body() = [](int, VYR_VPTR *argv, VYR_KW_ARGS *) { return argv[0]; };
    call("TEST_FUN", {arg.p()}, {}, &out.v);
    EXPECT_EQ(show(out.v), "STRING 'kept'");
    EXPECT_EQ(show(arg.v), "STRING 'kept'");
    // Two different text pointers show that each variable has its own string, so changing or
    // freeing one cannot disturb the other.
    EXPECT_NE(out.v.value.str.s, arg.v.value.str.s);
}

TEST_F(Frame, ArgumentCountIsCheckedBeforeTheRoutineRuns) {
    Var a;
    a.lng(0);
    bool ran = false;
    body() = [&](int, VYR_VPTR *, VYR_KW_ARGS *) { ran = true; };
    // Three arguments break the upper bound and the empty list below breaks the lower one; ran
    // covers both calls.
    vyr::rt::Error e = error_of([&] { call("TEST_NOKW", {a.p(), a.p(), a.p()}); });
    EXPECT_EQ(e.name, "VYR_M_NARGS");
    EXPECT_EQ(e.code, vyr::rt::host_error_code(vyr::rt::HostError::NARGS));
    EXPECT_EQ(e.text, "TEST_NOKW: expects 1 to 2 arguments, got 3.");
    e = error_of([&] { call("TEST_NOKW", {}); });
    EXPECT_EQ(e.text, "TEST_NOKW: expects 1 to 2 arguments, got 0.");
    EXPECT_FALSE(ran);

    // With equal minimum and maximum the message gives a single number, "4 arguments", in place of
    // "1 to 2".
    const VYR_SYSFUN_DEF four[] = {{{.pro = [](int, VYR_VPTR *, VYR_KW_ARGS *) {}}, "TEST_FOUR", 4, 4, 0, nullptr}};
    ASSERT_TRUE(VYR_SysRtnAdd(four, VYR_FALSE, 1));
    e = error_of([&] { call("TEST_FOUR", {a.p(), a.p(), a.p()}); });
    EXPECT_EQ(e.text, "TEST_FOUR: expects 4 arguments, got 3.");
}

TEST_F(Frame, DeltmpFreesTemporariesOnlyAndVarCopyConsumes) {
    Var named{"N"}, constant;
    named.lng(1);
    constant.str("c");
    run([&](int, VYR_VPTR *, VYR_KW_ARGS *) {
        int64_t base = memory_stats().live_temps;
        VYR_VPTR t = VYR_StrToSTRING("moved");
        EXPECT_EQ(memory_stats().live_temps, base + 1);
        // The source is a temporary, so its value moves and the temporary is used up: the count
        // falls from base + 1 back to base, and t must not be used again.
        VYR_VarCopy(t, named.p());
        EXPECT_EQ(memory_stats().live_temps, base);
        EXPECT_EQ(show(named.v), "STRING 'moved'");
        EXPECT_STREQ(named.v.name, "N");

        VYR_Deltmp(named.p()); // not temporaries: left alone
        VYR_Deltmp(constant.p());
        VYR_Deltmp(nullptr);
        EXPECT_EQ(show(named.v), "STRING 'moved'");
        EXPECT_EQ(show(constant.v), "STRING 'c'");

        VYR_VPTR u = VYR_Gettmp();
        VYR_Deltmp(u);
        VYR_Deltmp(u); // already freed: nothing happens
        EXPECT_EQ(memory_stats().live_temps, base);

        VYR_VarCopy(constant.p(), named.p()); // a non-temporary source is copied
        EXPECT_EQ(show(constant.v), "STRING 'c'");
        EXPECT_EQ(show(named.v), "STRING 'c'");
    });
}

TEST_F(Frame, StoringIntoVariables) {
    Var named{"N"};
    named.vec<double>(VYR_TYP_DOUBLE, {1, 2});
    // Counts the vector just stored in named, which is why dropping it gives arrays - 1.
    int64_t arrays = memory_stats().live_arrays;
    VYR_ALLTYPES x{};
    x.l = -4;
    VYR_StoreScalar(named.p(), VYR_TYP_LONG, &x); // drops the old array
    EXPECT_EQ(show(named.v), "LONG -4");
    EXPECT_EQ(memory_stats().live_arrays, arrays - 1);
    // Starts zeroed because VYR_StrStore replaces whatever the string already holds.
    VYR_STRING s{};
    VYR_StrStore(&s, "abc");
    EXPECT_EQ(s.slen, 3);
    VYR_StrStore(&s, ""); // replaces, and the empty string has no text
    EXPECT_EQ(s.slen, 0);
    EXPECT_EQ(s.s, nullptr);
}

TEST_F(Frame, InformationalMessagesReturnAndReachTheSink) {
    std::vector<std::string> seen;
    vyr::rt::set_message_sink([&](std::string_view t) { seen.emplace_back(t); });
    bool after = false;
    run([&](int, VYR_VPTR *, VYR_KW_ARGS *) {
        VYR_MessageFromBlock(block, 0, VYR_MSG_INFO);
        after = true;
    });
    // The sink refers to the local vector seen, so it has to be removed before the test returns.
    vyr::rt::set_message_sink(nullptr);
    EXPECT_TRUE(after);
    EXPECT_EQ(seen, std::vector<std::string>{"TEST_PRO: All fine."});
}

TEST_F(Frame, TemporariesOutsideACallStayUntilFreed) {
    int64_t base = memory_stats().live_temps;
    VYR_VPTR t = VYR_StrToSTRING("loose");
    // An empty call made while t is alive: its frame may free only temporaries made during the
    // call, so t must still be there afterwards.
    run([&](int, VYR_VPTR *, VYR_KW_ARGS *) {});
    EXPECT_EQ(memory_stats().live_temps, base + 1);
    EXPECT_EQ(show(*t), "STRING 'loose'");
    VYR_Deltmp(t);
    EXPECT_EQ(memory_stats().live_temps, base);
}

} // namespace
