// Keyword processing: each flag kind, enable masks, abbreviations, exact
// against prefix matches, and the errors for unknown, ambiguous, disabled
// and repeated keywords.
#include "unit_support.h"

using namespace unit;
using vyr::rt::KeywordArg;

namespace {

// Feeds one keyword table through VYR_KWProcessByAddr with many keyword lists and enable masks,
// and checks what the call leaves behind or which error it raises. The table's rows point at these
// file-level variables, so results arrive here and not in the fixture. For each case the fixture
// spoils them, makes the call inside a routine body, and then renders them as one line of text to
// compare with the expected line. The last two tests cover positional arguments and a routine that
// takes no keywords.
int count_set, flag_set, len_set, old_set;
// is_float and old_long have no matching "specified" variable: their table rows pass nullptr
// there, so only the value can be checked for them.
int flag, is_float, len, old_long;
// These receive the caller's own variable and not a converted number, so the tests identify them
// by address.
VYR_VPTR count_v, old_v;

// clang-format off
const VYR_KW_PAR table[] = {
    {"",        0,            0, 0,             nullptr,     nullptr},
    {"COUNT",   VYR_TYP_LONG, 1, VYR_KW_F_IN,   &count_set, &count_v},
    {"FLAG",    VYR_TYP_LONG, 1, VYR_KW_F_FLAG, &flag_set,  &flag},
    {"FLOAT",   VYR_TYP_LONG, 2, VYR_KW_F_FLAG, nullptr,     &is_float},
    {"LENGTH",  VYR_TYP_LONG, 1, VYR_KW_F_LONG, &len_set,   &len},
    {"OLD",     VYR_TYP_LONG, 1, VYR_KW_F_OUT,  &old_set,   &old_v},
    {"OLDLONG", VYR_TYP_LONG, 1, VYR_KW_F_FLAG, nullptr,     &old_long},
    {nullptr,   0,            0, 0,             nullptr,     nullptr},
};
// clang-format on

// The keyword values a case can give.
enum Val { ONE, ZERO, NAMED, TEXT, REAL, ARRAY, UNDEF, EMPTY, N_VALS };
// Indexed by Val, so the order must follow the enum. The texts serve both in the failure labels
// and, through which(), in the expected lines.
const char *const val_names[N_VALS] = {"1", "0", "N", "'12'", "2.9", "[1,2]", "U", "''"};

// One call and its outcome. The mask selects table rows by their own mask: FLOAT has 2 and the
// other keywords have 1, so 1 leaves out FLOAT, 2 leaves only FLOAT, 3 enables all and 0 none.
struct KwCase {
    int mask;
    std::vector<std::pair<const char *, Val>> kws;
    const char *expect; // the targets afterwards, or "NAME: text" of the error
};

// clang-format off
const KwCase cases[] = {
    // Nothing given: every target and specified cleared.
    {1, {},                              "flag=0,0 float=0 len=0,0 oldlong=0 count=-,0 old=-,0"},
    // Flags: 1 when present with a nonzero value, specified whenever present.
    {1, {{"FLAG", ONE}},                 "flag=1,1 float=0 len=0,0 oldlong=0 count=-,0 old=-,0"},
    {1, {{"FLAG", ZERO}},                "flag=0,1 float=0 len=0,0 oldlong=0 count=-,0 old=-,0"},
    {1, {{"flag", TEXT}},                "flag=1,1 float=0 len=0,0 oldlong=0 count=-,0 old=-,0"},
    {1, {{"Flag", EMPTY}},               "flag=0,1 float=0 len=0,0 oldlong=0 count=-,0 old=-,0"},
    {1, {{"FLAG", UNDEF}},               "flag=0,1 float=0 len=0,0 oldlong=0 count=-,0 old=-,0"},
    {1, {{"FLAG", ARRAY}},               "VYR_M_NOTSCALAR: TEST_PRO: keyword FLAG must be a scalar."},
    // LONG values through VYR_LongScalar.
    {1, {{"LENGTH", NAMED}},             "flag=0,0 float=0 len=5,1 oldlong=0 count=-,0 old=-,0"},
    {1, {{"LENGTH", TEXT}},              "flag=0,0 float=0 len=12,1 oldlong=0 count=-,0 old=-,0"},
    {1, {{"LENGTH", REAL}},              "flag=0,0 float=0 len=2,1 oldlong=0 count=-,0 old=-,0"},
    {1, {{"len", ZERO}},                 "flag=0,0 float=0 len=0,1 oldlong=0 count=-,0 old=-,0"},
    {1, {{"LENGTH", UNDEF}},             "VYR_M_UNDEFINED: TEST_PRO: keyword LENGTH (U) is undefined."},
    {1, {{"LENGTH", ARRAY}},             "VYR_M_NOTSCALAR: TEST_PRO: keyword LENGTH must be a scalar."},
    // The caller's own value, named or not, defined or not.
    {1, {{"COUNT", NAMED}},              "flag=0,0 float=0 len=0,0 oldlong=0 count=N,1 old=-,0"},
    {1, {{"C", ARRAY}},                  "flag=0,0 float=0 len=0,0 oldlong=0 count=[1,2],1 old=-,0"},
    {1, {{"COUNT", UNDEF}},              "flag=0,0 float=0 len=0,0 oldlong=0 count=U,1 old=-,0"},
    // Output variables must be named; an undefined one is fine.
    {1, {{"OLD", NAMED}},                "flag=0,0 float=0 len=0,0 oldlong=0 count=-,0 old=N,1"},
    {1, {{"old", UNDEF}},                "flag=0,0 float=0 len=0,0 oldlong=0 count=-,0 old=U,1"},
    {1, {{"OLD", ONE}},                  "VYR_M_NOEXPR: TEST_PRO: keyword OLD must be a named variable."},
    // Abbreviations: unique among the enabled entries; an exact match wins.
    {1, {{"FL", ONE}},                   "flag=1,1 float=0 len=0,0 oldlong=0 count=-,0 old=-,0"},
    {3, {{"FL", ONE}},                   "VYR_M_KEYWORD: TEST_PRO: keyword FL is ambiguous (FLAG, FLOAT)."},
    {2, {{"F", ONE}},                    "flag=0,0 float=1 len=0,0 oldlong=0 count=-,0 old=-,0"},
    {3, {{"FLOAT", ONE}, {"FLAG", ONE}}, "flag=1,1 float=1 len=0,0 oldlong=0 count=-,0 old=-,0"},
    {1, {{"OLD", NAMED}},                "flag=0,0 float=0 len=0,0 oldlong=0 count=-,0 old=N,1"},
    {1, {{"OL", NAMED}},                 "VYR_M_KEYWORD: TEST_PRO: keyword OL is ambiguous (OLD, OLDLONG)."},
    {1, {{"OLDL", ONE}},                 "flag=0,0 float=0 len=0,0 oldlong=1 count=-,0 old=-,0"},
    // Disabled, unknown, repeated.
    {1, {{"FLOAT", ONE}},                "VYR_M_KEYWORD: TEST_PRO: keyword FLOAT is not accepted here."},
    {0, {{"FLAG", ONE}},                 "VYR_M_KEYWORD: TEST_PRO: keyword FLAG is not accepted here."},
    {1, {{"xyz", ONE}},                  "VYR_M_KEYWORD: TEST_PRO: unknown keyword XYZ; accepted: COUNT, FLAG, LENGTH, OLD, OLDLONG."},
    {0, {{"XYZ", ONE}},                  "VYR_M_KEYWORD: TEST_PRO: unknown keyword XYZ; none is accepted here."},
    {1, {{"FLAG", ONE}, {"fla", ZERO}},  "VYR_M_KEYWORD: TEST_PRO: keyword FLAG is given more than once."},
};
// clang-format on

class Keywords : public Probe {
protected:
    // Built without a name, so they stand for expressions. That is why OLD=ONE is refused while
    // OLD=NAMED is accepted.
    Var vals[N_VALS];
    Var named{"N"}, undef{"U"};
    // Gives the same pointer each time for the same Val, which is what lets which() map a pointer
    // back to its text.
    VYR_VPTR val(Val v) { return v == NAMED ? named.p() : v == UNDEF ? undef.p() : vals[v].p(); }

    // The values are picked so that a conversion shows in the result: "12" must become 12, and 2.9
    // must become 2 by truncation, where rounding would give 3. undef is left without a value on
    // purpose.
    Keywords() {
        vals[ONE].lng(1);
        vals[ZERO].lng(0);
        named.lng(5);
        vals[TEXT].str("12");
        vals[REAL].dbl(2.9);
        vals[ARRAY].vec<int32_t>(VYR_TYP_LONG, {1, 2});
        vals[EMPTY].str("");
    }

    // Turns a stored pointer back into the text of the value it came from, comparing addresses and
    // not contents. A COUNT given as NAMED thus prints as "N", which also proves that the caller's
    // variable itself was handed over.
    std::string which(VYR_VPTR p) {
        if (!p) return "-";
        for (int i = 0; i < N_VALS; i++)
            if (val(Val(i)) == p) return val_names[i];
        // Reached for a pointer that belongs to no test value, such as the leftover one set by
        // dirty().
        return "?";
    }

    // Prints "value,specified" pairs, so "flag=0,1" means that FLAG was given but with a false
    // value. float and oldlong print a value only. The layout must match the expected strings
    // character by character.
    std::string state() {
        return "flag=" + std::to_string(flag) + "," + std::to_string(flag_set) + " float=" + std::to_string(is_float) +
               " len=" + std::to_string(len) + "," + std::to_string(len_set) + " oldlong=" + std::to_string(old_long) +
               " count=" + which(count_v) + "," + std::to_string(count_set) + " old=" + which(old_v) + "," +
               std::to_string(old_set);
    }

    // Targets hold leftovers of an earlier call, so that clearing shows.
    static void dirty() {
        // No case expects 99, so a target that the call fails to clear or set stands out in the
        // text.
        count_set = flag_set = len_set = old_set = 99;
        flag = is_float = len = old_long = 99;
        // Only a non-null address is needed here. It is compared but never dereferenced, and would
        // print as "?".
        count_v = old_v = reinterpret_cast<VYR_VPTR>(&flag);
    }
};

TEST_F(Keywords, TableOfCases) {
    for (const KwCase &c : cases) {
        std::vector<KeywordArg> kws;
        std::string label;
        // The pairs are passed on in the order written, with the spelling unchanged, so matching
        // "fla" or "Flag" is left to the code under test.
        for (auto &[name, v] : c.kws) {
            kws.push_back({name, val(v)});
            label += std::string(name) + "=" + val_names[v] + " ";
        }
        // The mask is part of the label because the same keywords recur under different masks: FL
        // is accepted with 1 and ambiguous with 3.
        label += "mask " + std::to_string(c.mask);
        // Has to run before every call, since the targets are shared and would otherwise still
        // hold the previous case's results.
        dirty();
        std::string got;
        try {
            run([&](int argc, VYR_VPTR *argv, VYR_KW_ARGS *k) {
                // Starts at a nonzero value so that the check for 0 proves the call wrote to it.
                int kwfree = 7;
                VYR_KWProcessByAddr(argc, argv, k, table, nullptr, c.mask, &kwfree);
                EXPECT_EQ(kwfree, 0) << label;
            }, {}, kws);
            // Read only when the call returned normally. After an error the targets are not looked
            // at, because got then holds the error's name and text.
            got = state();
        } catch (const vyr::rt::Error &e) {
            got = e.name + ": " + e.text;
        }
        EXPECT_EQ(got, c.expect) << label;
    }
}

// Two positional arguments come with one keyword, and a serves as both the first argument and the
// value of FLAG.
TEST_F(Keywords, PositionalArgumentsAreCopiedAndCounted) {
    Var a, b{"B"};
    a.lng(1);
    b.lng(2);
    run([&](int argc, VYR_VPTR *argv, VYR_KW_ARGS *k) {
        VYR_VPTR plain[2] = {nullptr, nullptr};
        int kwfree;
        EXPECT_EQ(VYR_KWProcessByAddr(argc, argv, k, table, plain, 1, &kwfree), 2);
        // The pointers must be the caller's own variables, in the order given, and not copies of
        // their values.
        EXPECT_EQ(plain[0], a.p());
        EXPECT_EQ(plain[1], b.p());
        VYR_KWFree(); // nothing to release, and harmless
    }, {a.p(), b.p()}, {{"FLAG", a.p()}});
    EXPECT_EQ(flag, 1);
}

// The body only records that it ran. As ran stays false, the keyword was refused before the
// routine was entered; the message gives "fast" in upper case.
TEST_F(Keywords, RoutineWithoutKeywordsRefusesThem) {
    Var a;
    a.lng(1);
    bool ran = false;
    body() = [&](int, VYR_VPTR *, VYR_KW_ARGS *) { ran = true; };
    vyr::rt::Error e = error_of([&] { call("TEST_NOKW", {a.p()}, {{"fast", a.p()}}); });
    EXPECT_EQ(e.name, "VYR_M_KEYWORD");
    EXPECT_EQ(e.text, "TEST_NOKW: keyword FAST is not accepted; the routine takes no keywords.");
    EXPECT_FALSE(ran);
}

// HELP's keywords of a module routine: read from the table the routine
// hands over, learned from its last call or from one call made for it,
// which ends where the table is handed over.
TEST_F(Keywords, RoutineKeywordsComeFromTheTableItHandsOver) {
    struct Case {
        const char *what;
        int mask;
        bool keywords_first; // the body processes its keywords before anything else
        const char *expect;  // the names joined by blanks; "?" when not known
    };
    // clang-format off
    const Case cases[] = {
        {"mask 1",                    1, true,  "COUNT FLAG LENGTH OLD OLDLONG"},
        {"mask 2",                    2, true,  "FLOAT"},
        {"both",                      3, true,  "COUNT FLAG FLOAT LENGTH OLD OLDLONG"},
        {"fails before its keywords", 1, false, "?"},
    };
    // clang-format on
    for (const Case &c : cases) {
        SetUp(); // a fresh registry: nothing learned yet
        int runs = 0, past = 0, argc_seen = -1;
        Var undefined;
        body() = [&](int argc, VYR_VPTR *argv, VYR_KW_ARGS *k) {
            runs++;
            argc_seen = argc;
            if (!c.keywords_first) VYR_LongScalar(undefined.p()); // fails
            int kwfree;
            VYR_KWProcessByAddr(argc, argv, k, table, nullptr, c.mask, &kwfree);
            past++;
        };
        const vyr::rt::Routine *r = vyr::rt::find_routine("TEST_PRO", false);
        bool known = true;
        std::vector<std::string> names = vyr::rt::routine_keywords(*r, &known);
        std::string got;
        for (const std::string &n : names) got += (got.empty() ? "" : " ") + n;
        EXPECT_EQ(known ? got : "?", c.expect) << c.what;
        EXPECT_EQ(runs, 1) << c.what;
        EXPECT_EQ(past, 0) << c.what << ": the asking call went on past its keywords";
        EXPECT_EQ(argc_seen, 0) << c.what; // TEST_PRO takes at least 0
    }
}

TEST_F(Keywords, RoutineKeywordsOfARoutineCalledBeforeNeedNoCall) {
    int runs = 0;
    run([&](int argc, VYR_VPTR *argv, VYR_KW_ARGS *k) {
        runs++;
        int kwfree;
        VYR_KWProcessByAddr(argc, argv, k, table, nullptr, 2, &kwfree);
    });
    bool known = false;
    std::vector<std::string> names = vyr::rt::routine_keywords(*vyr::rt::find_routine("TEST_PRO", false), &known);
    EXPECT_TRUE(known);
    EXPECT_EQ(names, std::vector<std::string>{"FLOAT"});
    EXPECT_EQ(runs, 1);
    // A routine registered without keywords is never called for them.
    body() = [&](int, VYR_VPTR *, VYR_KW_ARGS *) { runs++; };
    names = vyr::rt::routine_keywords(*vyr::rt::find_routine("TEST_NOKW", false), &known);
    EXPECT_FALSE(known);
    EXPECT_TRUE(names.empty());
    EXPECT_EQ(runs, 1);
}

} // namespace
