// The evaluator's use of memory: an error that abandons an expression, a
// call or an assignment half-way leaves nothing behind, and scalar work in
// loops makes no arrays at all.
#include <gtest/gtest.h>

#include <string>

#include "interp.h"
#include "runtime.h"

namespace vyr::interp {
namespace {

// Runs source in a fresh interpreter; returns its standard output.
std::string run(const std::string &source, int *status) {
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    {
        // The inner block destroys the interpreter before the captures end and the sink is reset.
        // Programs leave arrays in their variables, such as x = RAMP(1000), so the live counts
        // that callers read after run balance only because the interpreter is gone by then.
        Interpreter in;
        *status = in.run_program(source, "test");
    }
    testing::internal::GetCapturedStderr();
    rt::set_message_sink(nullptr);
    return testing::internal::GetCapturedStdout();
}

// The cases run in one program, each in its own TRY. The count of 'caught' proves that each case
// did fail, and the live counts, taken before the interpreter exists and after it is gone, prove
// that nothing made on the way to the error survives.
TEST(InterpEval, AbandonedWorkFreesEverything) {
    // Each case fails after some arrays and strings were made for it.
    const char *cases[] = {
        "x = RAMP(1000) + RAMP(1001)",
        "x = [RAMP(10), RAMP(11, 2)]",
        "x = [RAMP(10), 'a']",
        "x = ['a', 'b'] + RAMP(2)",
        "x = (RAMP(5) * 2) / ZEROS(5)",
        "x = LEN(RAMP(10), RAMP(20))",
        "x = STRING(RAMP(100)) + RAMP(100)",
        "NCDF_DIMINQ, -1, RAMP(3), 'a' + 'b', ZEROS(4)",
        "NCDF_CLOSE, RAMP(3)",
        "x = RESHAPE(RAMP(6, /STRING), 4)",
        "s = RAMP(3, /STRING)\ns[0:1] = ['a', 'b', 'c']",
        "x = RAMP(4)\nx[1:2] = [1, 'q']",
        "x = RAMP(4)\nx[RAMP(2) + 3] = 1",
        "x = RAMP(4)\ny = x[[1, 9]]",
        "x = RAMP(1000)\ny = x * 2 + DOUBLE(x) * 3 + [1, 2]",
        "x = RAMP(10)\ny = x + DOUBLE(x) * 2 + (x / 0)",
        "x = RAMP(10)\ny = -(x * 2) + STRING(x)",
        "x = RAMP(4)[LEN(RAMP(9))]",
        "x = ZEROS(3)\ny = x[0:1, 0]",
        "FOR i = RAMP(3), 4 DO x = 1",
        "IF STRING(RAMP(3)) THEN x = 1",
        "TRY\n  x = 1 / 0\nCATCH e\n  y = e.NOPE\nEND",
        "x = BYTE(['abc', 'de'])[99]",
        "x = STRMID(STRING(RAMP(100)), -1)",
        "x = STRJOIN(STRSPLIT(STRJOIN(STRING(RAMP(50)), ' ')), 5)",
        "s = STRUCT('A', RAMP(10), 'B', STRING(RAMP(3)), 'A', 1)",
        "s = STRUCT('A', RAMP(10), 'B', 'x')\ns.B = RAMP(5)\ns.C = 1",
        "s = ADD_FIELD(STRUCT('A', RAMP(10)), 'A', STRING(RAMP(3)))",
        "WRITE_CSV, 'no/such/dir.csv', STRUCT('A', RAMP(3), 'B', STRING(RAMP(3)))",
        "x = READ_CSV('no/such/file.csv')",
        "RAISE, 'MINE', STRJOIN(STRING(RAMP(100)))",
    };
    std::string program;
    // The handler takes LEN(e), so the error value itself is used and must be freed too. A case
    // may span lines and hold its own TRY: in the one that reads e.NOPE the inner handler fails,
    // and the error goes on to this outer TRY, which prints the one 'caught' expected of it.
    for (const char *c : cases) program += std::string("TRY\n") + c + "\nCATCH e\n  n = LEN(e)\n  PRINT, 'caught'\nEND\n";

    rt::MemoryStats before = rt::memory_stats();
    int status = -1;
    std::string out = run(program, &status);
    rt::MemoryStats after = rt::memory_stats();

    EXPECT_EQ(status, 0);
    size_t caught = 0;
    for (size_t p = out.find("caught"); p != std::string::npos; p = out.find("caught", p + 1)) caught++;
    EXPECT_EQ(caught, std::size(cases)) << out;
    EXPECT_EQ(after.live_arrays, before.live_arrays);
    EXPECT_EQ(after.live_temps, before.live_temps);
    EXPECT_EQ(after.live_struct_defs, before.live_struct_defs);
}

// The locals of routine calls abandoned by an error, at one level or a
// thousand, are freed; so are those of calls that return.
TEST(InterpEval, RoutineCallsFreeTheirLocals) {
    // p fails inside f at a / 0, when f holds big, s and its arguments and p still holds local and
    // x, so two levels are dropped at once. deep has no way to return, so only an error ends it,
    // with one array in here per level. fine is called with a variable and with a temporary: [v,
    // v] doubles 2 elements to 4 and 3 to 6.
    const std::string program = "FUNCTION f, a, K=k\n"
                                "  big = RAMP(1000)\n"
                                "  s = 'text' + STRING(a)\n"
                                "  RETURN, a / 0\n"
                                "END\n"
                                "PRO p, x\n"
                                "  local = RAMP(50)\n"
                                "  y = f(RAMP(10), K=RAMP(3))\n"
                                "END\n"
                                "FUNCTION deep, n\n"
                                "  here = RAMP(5)\n"
                                "  RETURN, deep(n + 1)\n"
                                "END\n"
                                "FUNCTION fine, v\n"
                                "  w = [v, v]\n"
                                "  RETURN, w\n"
                                "END\n"
                                "TRY\n  p, RAMP(4)\nCATCH e\n  PRINT, 'caught'\nEND\n"
                                "TRY\n  z = deep(0)\nCATCH e\n  PRINT, 'caught'\nEND\n"
                                "q = RAMP(2)\n"
                                "PRINT, LEN(fine(q)), LEN(fine(RAMP(3)))\n";
    rt::MemoryStats before = rt::memory_stats();
    int status = -1;
    std::string out = run(program, &status);
    rt::MemoryStats after = rt::memory_stats();
    EXPECT_EQ(status, 0);
    EXPECT_EQ(out, "caught\ncaught\n4 6\n");
    EXPECT_EQ(after.live_arrays, before.live_arrays);
    EXPECT_EQ(after.live_temps, before.live_temps);
    EXPECT_EQ(after.live_struct_defs, before.live_struct_defs);
}

// The running total array_allocations is compared here, as an array made and freed within one pass
// would leave the live counts unchanged.
TEST(InterpEval, ScalarLoopsMakeNoArrays) {
    // After the first 100 passes x[i MOD 100] holds i - 100, stored 100 passes earlier. So s ends
    // as the sum of 2i for i up to 9999, 99990000, less the sum of 0 to 9899, 49000050, which is
    // the 50989950 expected below.
    const std::string program = "x = ZEROS(100)\n"
                                "s = 0\n"
                                "f = 0.5F\n"
                                "FOR i = 0, 9999 DO\n"
                                "  s = s + i * 2 - x[i MOD 100]\n"
                                "  IF s MOD 3 == 0 AND NOT (i > 5000) THEN f = f * 1.0001 ELSE f = -f\n"
                                "  x[i MOD 100] = i\n"
                                "  k = 0\n"
                                "  WHILE k < 2 DO k = k + 1\n"
                                "END\n"
                                "PRINT, s, k\n";
    rt::MemoryStats before = rt::memory_stats();
    int status = -1;
    std::string out = run(program, &status);
    rt::MemoryStats after = rt::memory_stats();
    EXPECT_EQ(status, 0);
    EXPECT_EQ(out, "50989950 2\n");
    EXPECT_EQ(after.array_allocations - before.array_allocations, 1); // ZEROS(100) only
}

// Reductions along a dimension and broadcast arithmetic read their
// operands where they lie: each statement makes its result and nothing
// else, a converted or broadcast copy of an operand included.
TEST(InterpEval, BroadcastAndReductionsMakeOnlyTheirResults) {
    // x has 64 * 32 * 12 = 24576 elements, and a reduction drops its dimension: DIM=1 leaves 32 *
    // 12 = 384, DIM=2 64 * 12 = 768, DIM=3 64 * 32 = 2048. The two arrays allowed for s are the
    // results of SUM and STDDEV, so adding the scalar taken from the latter must not make a third.
    const std::string program = "x = RAMP(64, 32, 12, /FLOAT)\n"   // 1
                                "m = MEAN(x, DIM=3)\n"             // 1
                                "a = x - m\n"                      // 1
                                "b = x * 2.0F - m + 1.0F\n"        // 1, in one pass
                                "c = (x - m) * 2.0 + RAMP(64)\n"   // 2: RAMP(64) and the result
                                "s = SUM(x, DIM=1) + STDDEV(x, DIM=2)[0, 0]\n" // 2
                                "d = MIN(x, i, DIM=2)\n"           // 2: d and i
                                "p = MEDIAN(x, DIM=3)\n"           // 1
                                "PRINT, LEN(a), LEN(b), LEN(c), LEN(s), LEN(i), LEN(p)\n";
    rt::MemoryStats before = rt::memory_stats();
    int status = -1;
    std::string out = run(program, &status);
    rt::MemoryStats after = rt::memory_stats();
    EXPECT_EQ(status, 0);
    EXPECT_EQ(out, "24576 24576 24576 384 768 2048\n");
    // The total must match exactly and spans the whole life of the interpreter, so its set-up and
    // PRINT may not allocate arrays either.
    EXPECT_EQ(after.array_allocations - before.array_allocations, 11);
}

} // namespace
} // namespace vyr::interp
