// The interpreter's front end: literals as the lexer reads them, where
// syntax errors point, which of them mean "the entry goes on" at the prompt,
// and names resolving to one slot whatever their case.
#include <gtest/gtest.h>

#include <string>

#include "interp.h"
#include "lexer.h"
#include "parser.h"

namespace vyr::interp {
namespace {

// One literal and the token expected for it. Only the column that matches kind is compared, i for
// Int and d for Float; the other is a filler 0. i is unsigned because a literal has no sign: a
// minus is an operator of its own, which the parser folds in later.
struct LiteralCase {
    const char *text;
    Tok kind;
    int type;
    uint64_t i;
    double d;
};

// clang-format off
const LiteralCase literal_cases[] = {
    {"0",           Tok::Int,   VYR_TYP_LONG,   0,                   0},
    {"2147483647",  Tok::Int,   VYR_TYP_LONG,   2147483647u,         0},
    {"255B",        Tok::Int,   VYR_TYP_BYTE,   255,                 0},
    {"7b",          Tok::Int,   VYR_TYP_BYTE,   7,                   0},
    {"32767S",      Tok::Int,   VYR_TYP_INT,    32767,               0},
    {"12l",         Tok::Int,   VYR_TYP_LONG,   12,                  0},
    {"9223372036854775807LL", Tok::Int, VYR_TYP_INT64, 9223372036854775807u, 0},
    {"5lL",         Tok::Int,   VYR_TYP_INT64,  5,                   0},
    {"1.5",         Tok::Float, VYR_TYP_DOUBLE, 0,                   1.5},
    {".5",          Tok::Float, VYR_TYP_DOUBLE, 0,                   0.5},
    {"2e3",         Tok::Float, VYR_TYP_DOUBLE, 0,                   2000},
    {"2.5e-3",      Tok::Float, VYR_TYP_DOUBLE, 0,                   0.0025},
    {"1.",          Tok::Float, VYR_TYP_DOUBLE, 0,                   1},
    {"0.1F",        Tok::Float, VYR_TYP_FLOAT,  0,                   double(0.1f)},
    {"3d",          Tok::Float, VYR_TYP_DOUBLE, 0,                   3},
    {"1e-400",      Tok::Float, VYR_TYP_DOUBLE, 0,                   0}, // underflow is no overflow
};
// clang-format on

TEST(InterpLexer, Literals) {
    for (const LiteralCase &c : literal_cases) {
        SCOPED_TRACE(c.text);
        std::vector<Token> t = lex(c.text);
        ASSERT_EQ(t.size(), 2u);
        EXPECT_EQ(t[0].kind, c.kind);
        EXPECT_EQ(t[0].type, c.type);
        // Floats are compared exactly. 0.1F must be rounded to float before it is widened, as
        // double(0.1f) differs from 0.1; a token that kept the double value would fail here.
        if (c.kind == Tok::Int) EXPECT_EQ(t[0].i, c.i);
        else EXPECT_EQ(t[0].d, c.d);
    }
}

TEST(InterpLexer, StringsNamesAndNewlines) {
    // A quote of the string's own kind is written twice to stand for one. Names come out in upper
    // case and may hold digits, _ and $. Reserved words are known in mixed case too, so Then is
    // Tok::Then and not a name. The fifth token is Eof.
    std::vector<Token> t = lex("'it''s' \"say \"\"hi\"\"\" abc_1$ Then");
    ASSERT_EQ(t.size(), 5u);
    EXPECT_EQ(t[0].text, "it's");
    EXPECT_EQ(t[1].text, "say \"hi\"");
    EXPECT_EQ(t[2].kind, Tok::Name);
    EXPECT_EQ(t[2].text, "ABC_1$");
    EXPECT_EQ(t[3].kind, Tok::Then);

    // Newlines inside brackets and after a comma do not end the statement;
    // blank and comment lines give no tokens.
    std::vector<Token> u = lex("f(1,\n2) # note\n\n[3\n]\nPRINT,\n  4");
    // Only the kinds are compared. Of the six line ends above, two give a Newline: the one after
    // the note, with the blank line adding none, and the one after the closing ]. The text stops
    // without a line end, so Eof follows the last Int directly.
    std::vector<Tok> kinds;
    for (const Token &k : u) kinds.push_back(k.kind);
    std::vector<Tok> want = {Tok::Name,     Tok::LParen, Tok::Int,  Tok::Comma,    Tok::Int,  Tok::RParen,
                             Tok::Newline,  Tok::LBracket, Tok::Int, Tok::RBracket, Tok::Newline, Tok::Name,
                             Tok::Comma,    Tok::Int,    Tok::Eof};
    EXPECT_EQ(kinds, want);
}

// line and col count from 1. Where the text ends too early they point just past its last
// character, and a final line end does not move them to the next line: WHILE 1 DO with a line end
// gives 1, 11. message may be just a part of the real text. at_eof is true where more text could
// still complete the program; an unclosed string is reported at its opening quote, with false.
struct ErrorCase {
    const char *source;
    int line, col;
    const char *message;
    bool at_eof;
};

// clang-format off
const ErrorCase error_cases[] = {
    {"x = 1\nIF x > 1 PRINT, x",      2, 10, "expected THEN after the IF condition, found 'PRINT'", false},
    {"IF x = 1 THEN y = 2",           1, 6,  "expected THEN after the IF condition (compare with ==), found '='", false},
    {"x = 256B",                      1, 5,  "the literal 256B does not fit in BYTE (0 to 255)", false},
    {"x = 32768s",                    1, 5,  "the literal 32768s does not fit in SHORT (0 to 32767)", false},
    {"x = 2147483648",                1, 5,  "the literal 2147483648 does not fit in LONG (0 to 2147483647)", false},
    {"x = 9223372036854775808LL",     1, 5,  "does not fit in INT64", false},
    {"x = 1e309",                     1, 5,  "the literal 1e309 does not fit in DOUBLE", false},
    {"x = 3.5e38F",                   1, 5,  "the literal 3.5e38F does not fit in FLOAT", false},
    {"x = 12ab",                      1, 5,  "malformed number '12ab'", false},
    {"x = 'abc",                      1, 5,  "unterminated string: no closing '", false},
    {"x = 1 @ 2",                     1, 7,  "unexpected character '@'", false},
    {"x = []",                        1, 6,  "an array needs at least one element", false},
    {"BREAK",                         1, 1,  "BREAK outside a loop", false},
    {"IF 1 THEN CONTINUE",            1, 11, "CONTINUE outside a loop", false},
    {"END",                           1, 1,  "END without a block to close", false},
    {"ELSE x = 1",                    1, 1,  "ELSE without an IF", false},
    {"TRY\nx = 1\nEND",               3, 1,  "expected CATCH before the END of the TRY opened at line 1", false},
    {"f(1)",                          1, 2,  "F(...) is a function call, not a statement", false},
    {"s.a[0] = 1",                    1, 2,  "only a whole field of a structure variable can be assigned, as in s.NAME = value", false},
    {"s.a.b = 1",                     1, 2,  "only a whole field of a structure variable can be assigned, as in s.NAME = value", false},
    {"PRO p\n  INCLUDE 'a.vyr'\nEND", 2, 3,  "INCLUDE inside a routine; a file is included by the main program", false},
    {"x = 1 2",                       1, 7,  "expected the end of the statement, found a number", false},
    {"FOR 1 = 0, 2 DO x = 1",         1, 5,  "expected the loop variable after FOR", false},
    {"FOR i = 0 DO x = 1",            1, 11, "expected ',' and the last value after the first value of FOR", false},
    {"IF 1 THEN\nx = 1\nELSE IF 0 THEN y = 2\nEND", 3, 16, "expected the end of the line after THEN", false},
    {"x = [1, 2",                     1, 10, "expected ',' or ']' in the array, found the end of the program", true},
    {"x = (1 +",                      1, 9,  "expected an expression, found the end of the program", true},
    {"PRINT, 1,",                     1, 10, "expected an expression", true},
    {"IF 1 THEN\n  x = 1",            2, 8,  "expected END to close the IF opened at line 1", true},
    {"WHILE 1 DO\n",                  1, 11, "expected END to close the WHILE opened at line 1", true},
    {"TRY\n",                         1, 4,  "expected END to close the TRY opened at line 1", true},
    // Routines of the program.
    {"PRO p\n  x = 1",                2, 8,  "expected END to close the PRO opened at line 1", true},
    {"FUNCTION f, a,",                1, 15, "expected a parameter name", true},
    {"PRO 1",                         1, 5,  "expected the name of the procedure after PRO", false},
    {"FUNCTION f a",                  1, 12, "expected ',' and a parameter, or the end of the line, after FUNCTION F", false},
    {"PRO p, a, b, a\nEND",           1, 14, "parameter A is named twice", false},
    {"PRO p, K=a, a\nEND",            1, 13, "parameter A is named twice", false},
    {"PRO p, K=a, K=b\nEND",          1, 13, "keyword K is given twice", false},
    {"PRO p, K=1\nEND",               1, 10, "expected the variable of keyword K (as in K=var)", false},
    {"PRO p\nEND\nPRO P\nEND",        3, 5,  "PRO P is defined twice (first at line 1)", false},
    {"IF 1 THEN\nPRO p\nEND\nEND",    2, 1,  "PRO inside a block; routines are defined at the top level", false},
    {"PRO p\nFUNCTION f\nEND\nEND",   2, 1,  "FUNCTION inside a block", false},
    {"RETURN",                        1, 1,  "RETURN outside a routine", false},
    {"PRO p\nRETURN, 1\nEND",         2, 7,  "RETURN with a value in PRO P; only a FUNCTION returns a value", false},
    {"FUNCTION f\nRETURN\nEND",       2, 7,  "expected ',' and the value of FUNCTION F after RETURN", false},
    {"PRO p\nBREAK\nEND",             2, 1,  "BREAK outside a loop", false},
    {"x + 1",                         1, 3,  "expected '=', ',' or the end of the statement after X", false},
    {"3 * 2",                         1, 1,  "expected a statement, found a number", false},
};

// Nesting without end: a syntax error, never the end of the stack.
TEST(InterpParser, DeepNestingIsASyntaxError) {
    // One way to nest: open is repeated before the innermost 1 and close after it. Operators have
    // no close.
    struct Deep {
        std::string open, close;
    };
    // Besides brackets, calls and subscripts there are prefix operators and two binary ones. A
    // flat chain of 1 + 1 + 1 counts as nesting too, although nothing in it is bracketed.
    const Deep deep[] = {
        {"(", ")"}, {"[", "]"}, {"LEN(", ")"}, {"-", ""}, {"NOT ", ""}, {"1 ^ ", ""}, {"1 + ", ""}, {"x[", "]"},
    };
    for (const Deep &d : deep) {
        std::string src = "x = ";
        for (int i = 0; i < 20000; i++) src += d.open;
        src += "1";
        for (int i = 0; i < 20000; i++) src += d.close;
        SCOPED_TRACE(d.open);
        Globals g;
        try {
            parse(src, g);
            ADD_FAILURE() << "no syntax error";
        } catch (const ParseError &e) {
            EXPECT_EQ(e.message, "the program nests too deeply");
        }
    }
    // The blocks have no END, so an error is due in either case and its text is not compared; what
    // counts is that 20000 open blocks end in a ParseError and not in a stack overflow.
    std::string blocks;
    for (int i = 0; i < 20000; i++) blocks += "IF 1 THEN\n";
    Globals g;
    EXPECT_THROW(parse(blocks, g), ParseError);
}
// clang-format on

// An expression at the depth limit is accepted; the same expression inside
// an array, a call or a subscript is one level deeper and refused like it.
TEST(InterpParser, WrappingAnExpressionAtTheLimitIsRefused) {
    // chain(2) gives 1 + 1 + 1. Each operator makes the expression deeper, so the number of
    // operators steers the depth.
    auto chain = [](int ops) {
        std::string e = "1";
        for (int i = 0; i < ops; i++) e += " + 1";
        return e;
    };
    auto parses = [](const std::string &src) {
        Globals g;
        try {
            parse(src, g);
            return true;
        } catch (const ParseError &) {
            return false;
        }
    };
    // The limit is searched for and not written down. The loop stops at the first refusal, so
    // deepest is the longest chain accepted, or -1 if 900 operators are already too many. The two
    // checks after it need a result from 901 to 1098; a limit moved outside that range needs new
    // bounds here.
    int deepest = -1;
    for (int ops = 900; ops < 1100 && parses("x = " + chain(ops)); ops++) deepest = ops;
    ASSERT_GT(deepest, 900) << "no chain of that length parses";
    ASSERT_LT(deepest, 1099) << "no bound on the depth";
    const std::string at_limit = chain(deepest);
    // The chain is known to parse alone, so a refusal comes from what the wrapper adds. In the
    // last wrapper the chain is the second element of the array, whose depth must count like that
    // of the first.
    const struct {
        const char *open, *close;
    } wrappers[] = {{"[", "]"}, {"LEN(", ")"}, {"y[", "]"}, {"[0, ", "]"}};
    for (const auto &w : wrappers) {
        SCOPED_TRACE(w.open);
        EXPECT_FALSE(parses("x = " + std::string(w.open) + at_limit + w.close));
    }
}

// Each source is parsed as a program, without the prompt option, so x + 1 and f(1) are errors here
// though the prompt takes expressions.
TEST(InterpParser, SyntaxErrorsPointAtTheirPlace) {
    for (const ErrorCase &c : error_cases) {
        SCOPED_TRACE(c.source);
        Globals g;
        try {
            parse(c.source, g);
            ADD_FAILURE() << "no syntax error";
        } catch (const ParseError &e) {
            EXPECT_EQ(e.line, c.line);
            EXPECT_EQ(e.col, c.col);
            // A substring search, as some entries give only a part of the message, such as "does
            // not fit in INT64".
            EXPECT_NE(e.message.find(c.message), std::string::npos) << e.message;
            EXPECT_EQ(e.at_eof, c.at_eof);
        }
    }
}

// At the prompt an entry may be an expression to print; inside a block or a
// routine it may not, and a bare name is a procedure call that prints the
// variable when it has a value.
TEST(InterpParser, PromptEntriesThatPrint) {
    struct Case {
        const char *source;
        StmtKind kind;
        bool echo_name;
    };
    // x[1] and x[1] = 2 begin alike, and what follows the subscript decides between Echo and
    // AssignIndex. A lone x is a Call, since it could name a procedure as well as a variable,
    // while (x) can only be an expression.
    const Case cases[] = {
        {"x + 1", StmtKind::Echo, false},        {"x", StmtKind::Call, true},
        {"x[1]", StmtKind::Echo, false},         {"x[1] = 2", StmtKind::AssignIndex, false},
        {"x[1:2] * 3", StmtKind::Echo, false},   {"LEN(x)", StmtKind::Echo, false},
        {"s.NAME", StmtKind::Echo, false},       {"-x", StmtKind::Echo, false},
        {"'text'", StmtKind::Echo, false},       {"[1, 2] == 2", StmtKind::Echo, false},
        {"NOT 0", StmtKind::Echo, false},        {"(x)", StmtKind::Echo, false},
        {"PRINT, x", StmtKind::Call, false},     {"x = 3", StmtKind::Assign, false},
        {"IF 1 THEN x", StmtKind::If, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.source);
        Globals g;
        Program p = parse(c.source, g, ParseOptions{"<prompt>", true});
        ASSERT_EQ(p.body.size(), 1u);
        EXPECT_EQ(p.body[0]->kind, c.kind);
        if (c.kind == StmtKind::Call) {
            // echo is set for the bare x and null for PRINT, x, which is a call and nothing else.
            EXPECT_EQ(static_cast<const CallStmt &>(*p.body[0]).echo != nullptr, c.echo_name);
        }
        // In IF 1 THEN x the inner x is a Call as well, but its echo must be null: inside a block
        // a bare name does not print the variable.
        if (c.kind == StmtKind::If) {
            const auto &branch = static_cast<const IfStmt &>(*p.body[0]).branches[0];
            EXPECT_EQ(static_cast<const CallStmt &>(*branch.body[0]).echo, nullptr);
        }
    }
    Globals g;
    EXPECT_THROW(parse("PRO p\n  x + 1\nEND", g, ParseOptions{"<prompt>", true}), ParseError);
    EXPECT_THROW(parse("FOR i = 0, 1 DO i * 2", g, ParseOptions{"<prompt>", true}), ParseError);
}

// The pointers are compared, so two slots of equal name would fail. The slot exists as soon as the
// source is parsed, with nothing run, and carries the name in upper case whichever spelling came
// first.
TEST(InterpParser, NamesResolveToOneSlotWhateverTheirCase) {
    Globals g;
    Program p = parse("abc = 1\nAbC = 2\nFOR abc = 0, 1 DO x = ABC", g);
    VYR_VARIABLE *v = g.find("ABC");
    ASSERT_NE(v, nullptr);
    EXPECT_STREQ(v->name, "ABC");
    EXPECT_EQ(v->flags, 0);
    ASSERT_EQ(p.body.size(), 3u);
    EXPECT_EQ(static_cast<const AssignStmt &>(*p.body[0]).target.global, v);
    EXPECT_EQ(static_cast<const AssignStmt &>(*p.body[1]).target.global, v);
    EXPECT_EQ(static_cast<const ForStmt &>(*p.body[2]).var.global, v);
    EXPECT_EQ(g.find("Y"), nullptr);
}

// The lexer gives 5 and a type; the parser applies the minus at once and leaves a constant, not an
// operation to run. The type of the literal must survive, with no widening to LONG.
TEST(InterpParser, NegativeLiteralsFoldKeepingTheirType) {
    Globals g;
    Program p = parse("x = -5B\ny = -5S\nz = -2.5F", g);
    // Returns a reference into the parsed program, so p must outlive its use. An expression that
    // was not folded shows as a wrong kind.
    const auto value = [&](int i) -> const VYR_VARIABLE & {
        const Expr &e = *static_cast<const AssignStmt &>(*p.body[size_t(i)]).value;
        EXPECT_EQ(e.kind, ExprKind::Const);
        return static_cast<const ConstExpr &>(e).value;
    };
    EXPECT_EQ(value(0).type, VYR_TYP_BYTE);
    // BYTE is unsigned, so -5 wraps to 256 - 5 = 251.
    EXPECT_EQ(value(0).value.c, 251);
    EXPECT_EQ(value(1).type, VYR_TYP_INT);
    EXPECT_EQ(value(1).value.i, -5);
    EXPECT_EQ(value(2).type, VYR_TYP_FLOAT);
    EXPECT_EQ(value(2).value.f, -2.5f);
}

// The prompt asks for more lines exactly when the entry ended too early.
TEST(InterpPrompt, EntriesThatGoOn) {
    struct Case {
        const char *entry;
        Interpreter::Outcome want;
    };
    // The first three entries hand over the same IF from its start, each time with one more line,
    // as NeedMore means that the whole entry is passed again once it has grown.
    const Case cases[] = {
        {"IF 1 THEN\n", Interpreter::Outcome::NeedMore},
        {"IF 1 THEN\n  x = 1\n", Interpreter::Outcome::NeedMore},
        {"IF 1 THEN\n  x = 1\nEND\n", Interpreter::Outcome::Done},
        {"x = (1 +\n", Interpreter::Outcome::NeedMore},
        {"PRINT, 1,\n", Interpreter::Outcome::NeedMore}, // a trailing comma goes on
        {"y = 1,\n", Interpreter::Outcome::Done},        // an error, reported
        {"TRY\n", Interpreter::Outcome::NeedMore},
        {"x = 1 +* 2\n", Interpreter::Outcome::Done},
        {"EXIT, 4\n", Interpreter::Outcome::Exit},
    };
    testing::internal::CaptureStderr();
    {
        // One interpreter takes the entries in turn. EXIT only reports its outcome and status; it
        // does not end the process, and another entry can follow it.
        Interpreter in;
        for (const Case &c : cases) {
            SCOPED_TRACE(c.entry);
            int status = -1;
            EXPECT_EQ(in.run_entry(c.entry, false, &status), c.want);
            if (c.want == Interpreter::Outcome::Exit) {
                EXPECT_EQ(status, 4);
            }
        }
        int status = -1;
        // The last entry: no more lines will come, so it is an error.
        EXPECT_EQ(in.run_entry("IF 1 THEN\n", true, &status), Interpreter::Outcome::Done);
    }
    std::string err = testing::internal::GetCapturedStderr();
    // Column 10 is just past the nine characters of IF 1 THEN. The text is searched for and not
    // compared whole, as the errors of earlier entries are in the same capture.
    EXPECT_NE(err.find("% <prompt>:1:10: syntax error: expected END to close the IF opened at line 1"),
              std::string::npos)
        << err;
    vyr::rt::set_message_sink(nullptr);
}

} // namespace
} // namespace vyr::interp
