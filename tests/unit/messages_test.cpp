// Message rendering: "%N", the directives of the formatter, arguments taken
// as text only, trailing line feeds, the actions, and the host's standard
// messages naming the argument they are about.
#include "unit_support.h"

using namespace unit;

namespace {

// clang-format off
const VYR_MSG_DEF formats[] = {
    {"VYR_M_T_PLAIN",   "%NValue %d of %s."},
    {"VYR_M_T_NEWLINE", "%NEnds in line feeds.\n\n"},
    {"VYR_M_T_NOROUT",  "No routine name (%d)."},
    {"VYR_M_T_DIRECT",  "%%|%d|%x|%5d|%ld|%-4s|%.2f|%n|%q|%s|%d|%"},
    {"VYR_M_T_TEXT",    "%NName %s here."},
};
// clang-format on

class Messages : public Probe {
protected:
    // Messages are addressed by the negated row index in formats: 0 is VYR_M_T_PLAIN, -3 is
    // VYR_M_T_DIRECT and -4 is VYR_M_T_TEXT. Reordering the rows changes what every test here
    // issues.
    VYR_MSG_BLOCK block = nullptr;
    std::vector<std::string> infos;
    void SetUp() override {
        Probe::SetUp();
        // The count has to match the number of rows in formats.
        block = VYR_MessageDefineBlock("VYR_MBLK_T", 5, formats);
        // A fatal failure in SetUp keeps the test body from running, so no test issues messages
        // from a null block.
        ASSERT_NE(block, nullptr);
        // The text is copied into a string, as a view need not outlive the callback.
        vyr::rt::set_message_sink([this](std::string_view t) { infos.emplace_back(t); });
    }
    // The sink's lambda holds this fixture's address, so it must be removed before the fixture is
    // destroyed.
    void TearDown() override { vyr::rt::set_message_sink(nullptr); }

    // The text of an error raised inside TEST_PRO by f.
    template <class F> vyr::rt::Error in_routine(F f, std::vector<VYR_VPTR> args = {},
                                                 std::vector<vyr::rt::KeywordArg> kws = {}) {
        // run supplies the TEST_PRO frame and error_of catches what escapes from it. f takes no
        // parameters, but args and kws still matter: the standard messages find the argument's
        // position or keyword through them.
        return error_of([&] { run([&](int, VYR_VPTR *, VYR_KW_ARGS *) { f(); }, args, kws); });
    }
};

TEST_F(Messages, RenderingInsideARoutine) {
    // Code 0 takes -1 for %d and "x" for %s, while %N takes no argument and becomes "TEST_PRO: ".
    vyr::rt::Error e = in_routine([&] { VYR_MessageFromBlock(block, 0, VYR_MSG_ERROR, -1, "x"); });
    EXPECT_EQ(e.name, "VYR_M_T_PLAIN");
    EXPECT_EQ(e.code, 0);
    EXPECT_EQ(e.text, "TEST_PRO: Value -1 of x.");

    // VYR_MSG_IO_ERROR raises an error just as VYR_MSG_ERROR does, and both line feeds at the end
    // of the format are gone from its text.
    e = in_routine([&] { VYR_MessageFromBlock(block, -1, VYR_MSG_IO_ERROR); });
    EXPECT_EQ(e.name, "VYR_M_T_NEWLINE");
    EXPECT_EQ(e.code, -1);
    EXPECT_EQ(e.text, "TEST_PRO: Ends in line feeds.");

    // This format has no %N, so the text carries no routine name even inside a routine.
    e = in_routine([&] { VYR_MessageFromBlock(block, -2, VYR_MSG_ERROR, 3); });
    EXPECT_EQ(e.text, "No routine name (3).");
}

TEST_F(Messages, ArgumentTextIsNeverAFormat) {
    // The argument is made up of directives. They must come out unchanged, so inserted text may
    // not be scanned again.
    vyr::rt::Error e = in_routine([&] { VYR_MessageFromBlock(block, -4, VYR_MSG_ERROR, "%d%n%s%N"); });
    EXPECT_EQ(e.text, "TEST_PRO: Name %d%n%s%N here.");
}

// Only %d, %s, %N and %% are conversions; any other directive stays as it
// stands and takes no argument, so the ones after it still get theirs.
TEST_F(Messages, Directives) {
    // The three arguments belong to the first %d, the plain %s and the second plain %d. If %x or
    // %5d consumed one, "ab" would reach the wrong place. INT32_MIN checks the one int whose
    // negation does not fit, and the lone % at the end must survive.
    vyr::rt::Error e = error_of([&] {
        VYR_MessageFromBlock(block, -3, VYR_MSG_ERROR, -7, "ab", INT32_MIN);
    });
    EXPECT_EQ(e.text, "%|-7|%x|%5d|%ld|%-4s|%.2f|%n|%q|ab|-2147483648|%");
}

// With no routine active %N leaves nothing behind, not even the colon and space.
TEST_F(Messages, OutsideARoutineThereIsNoRoutineName) {
    EXPECT_EQ(error_of([&] { VYR_MessageFromBlock(block, 0, VYR_MSG_ERROR, 1, "y"); }).text, "Value 1 of y.");
}

TEST_F(Messages, InformationalMessagesGoToTheSink) {
    // No error_of is needed, because an informational message returns to the body. Comparing the
    // whole vector also proves that exactly one text was sent.
    run([&](int, VYR_VPTR *, VYR_KW_ARGS *) { VYR_MessageFromBlock(block, -1, VYR_MSG_INFO); });
    EXPECT_EQ(infos, std::vector<std::string>{"TEST_PRO: Ends in line feeds."});
}

TEST_F(Messages, StandardMessagesNameTheArgument) {
    // x and c have names, which the messages show in parentheses; expr and arr have none and are
    // described by position alone.
    Var x{"X"}, c{"C"}, expr, arr;
    x.lng(1);
    c.lng(2);
    expr.lng(3);
    arr.vec<int32_t>(VYR_TYP_LONG, {1, 2});
    using vyr::rt::HostError;
    // Each row is a call to make, the host error it must raise and the full text.
    struct {
        std::function<void()> issue;
        HostError error;
        const char *text;
    } cases[] = {
        {[&] { VYR_MessageVE_REQSTR(x.p(), VYR_MSG_ERROR); }, HostError::REQSTR,
         "TEST_PRO: argument 1 (X) must be a string."},
        {[&] { VYR_MessageVE_NOTSCALAR(expr.p(), VYR_MSG_ERROR); }, HostError::NOTSCALAR,
         "TEST_PRO: argument 2 must be a scalar."},
        {[&] { VYR_MessageVE_NOEXPR(c.p(), VYR_MSG_IO_ERROR); }, HostError::NOEXPR,
         "TEST_PRO: keyword COUNT (C) must be a named variable."},
        {[&] { VYR_MessageVE_NOEXPR(VYR_Gettmp(), VYR_MSG_ERROR); }, HostError::NOEXPR,
         "TEST_PRO: <Expression> must be a named variable."},
        {[&] { VYR_Message_BADARRDNUM(VYR_MSG_ERROR); }, HostError::BADARRDNUM,
         "TEST_PRO: arrays have at most 8 dimensions."},
        {[&] { VYR_VarEnsureSimple(arr.p()); }, HostError::NOTSCALAR, "TEST_PRO: argument 3 must be a scalar."},
    };
    for (auto &k : cases) {
        // Every row runs with the same arguments: x, expr and arr are arguments 1, 2 and 3, and c
        // is the keyword. The temporary from VYR_Gettmp is none of these, so its message can only
        // say "<Expression>".
        vyr::rt::Error e = in_routine(k.issue, {x.p(), expr.p(), arr.p()}, {{"count", c.p()}});
        // Name and code are looked up from the enum here; the HostErrors test pins some of them to
        // literal values.
        EXPECT_EQ(e.name, vyr::rt::host_error_name(k.error));
        EXPECT_EQ(e.code, vyr::rt::host_error_code(k.error));
        EXPECT_EQ(e.text, k.text);
    }
}

TEST_F(Messages, StandardMessagesWithInfoReturn) {
    Var x{"X"};
    // The same text as in the raised form is expected, but delivered to the sink with the routine
    // carrying on.
    run([&](int, VYR_VPTR *, VYR_KW_ARGS *) { VYR_MessageVE_REQSTR(x.p(), VYR_MSG_INFO); }, {x.p()});
    EXPECT_EQ(infos, std::vector<std::string>{"TEST_PRO: argument 1 (X) must be a string."});
}

TEST(HostErrors, NamesAndCodes) {
    using vyr::rt::HostError;
    EXPECT_EQ(vyr::rt::host_error_name(HostError::NOTSCALAR), "VYR_M_NOTSCALAR");
    EXPECT_EQ(vyr::rt::host_error_code(HostError::NOTSCALAR), -1001);
    EXPECT_EQ(vyr::rt::host_error_name(HostError::SYNTAX), "VYR_M_SYNTAX");
    EXPECT_EQ(vyr::rt::host_error_code(HostError::SYNTAX), -1013);
    EXPECT_EQ(vyr::rt::host_error_name(HostError::NOMEM), "VYR_M_NOMEM");
    // Raised outside any routine, so the text arrives exactly as passed, with no prefix.
    vyr::rt::Error e = error_of([] { vyr::rt::raise(HostError::MATH, "integer division by zero."); });
    EXPECT_EQ(e.name, "VYR_M_MATH");
    EXPECT_EQ(e.code, -1011);
    EXPECT_EQ(e.text, "integer division by zero.");
}

} // namespace
