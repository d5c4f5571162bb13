// The parser: tokens to a syntax tree (see parser.h).
//
// Statements end at a newline, a ';' or the end of the program; the lexer
// has already dropped the newlines that do not end one. Every syntax error
// names what was expected and points at the token found instead.
#include "parser.h"

#include <algorithm>
#include <cstdint>
#include <initializer_list>

namespace vyr::interp {

namespace {

// Eof counts as a terminator, so the last statement needs no newline after it. `block_form()`
// relies on this too: a program that stops right after THEN or DO is read as an unclosed block,
// and the error names the line that opened it.
bool is_terminator(Tok k) { return k == Tok::Newline || k == Tok::Semi || k == Tok::Eof; }

// How deep statements and expressions may nest: the parser and the
// evaluator recurse along the nesting, and a bound keeps that far from the
// end of the stack. The parser also watches the stack itself, since its
// frames are larger in instrumented builds.
constexpr int max_depth = 1000;
// 2 MiB. Spread over `max_depth` levels that is about 2,097 bytes a level, while one parenthesised
// expression runs from `expression()` down to `primary()` through some ten calls. With large
// frames this bound is therefore met before the count of 1000.
constexpr std::uintptr_t max_parser_stack = std::uintptr_t(2) << 20;

// A recursive descent parser with one method per grammar rule. A method starts with its first
// token current and leaves the first token it doesn't use; most decisions need only the current
// token, a few look one or two ahead. The first error throws and ends the parse, so counters such
// as `loop_depth_` needn't be restored on that path. `toks_` isn't changed after construction,
// which keeps the Token references held across calls to `next()` valid.
class Parser {
public:
    // `stack_base_` is taken here, close to the frame of `parse()`, so the distance measured in
    // `Nest` is what this parse uses and not what its callers had used before.
    Parser(std::vector<Token> toks, Globals &g, ParseOptions o)
        : toks_(std::move(toks)), globals_(g), options_(o),
          stack_base_(reinterpret_cast<std::uintptr_t>(__builtin_frame_address(0))) {}

    // The body must be read before `routines_` is moved out, because definitions are collected
    // there while the body is parsed. A null opener makes the end of the program the normal end of
    // this block.
    Program program() {
        Program p;
        p.body = block({}, nullptr, 0);
        p.routines = std::move(routines_);
        return p;
    }

private:
    std::vector<Token> toks_;
    size_t pos_ = 0;
    Globals &globals_;
    ParseOptions options_;
    // Finished routines in source order. Each is held by pointer, so `routine_` stays valid while
    // its definition is being read.
    std::vector<std::unique_ptr<RoutineDef>> routines_;
    RoutineDef *routine_ = nullptr; // the one whose body is being read
    // Loops around the current statement; BREAK and CONTINUE need at least one. A routine body
    // starts at 0 without a reset, since a definition is accepted only at the top level, where no
    // loop is open.
    int loop_depth_ = 0;
    // Live `Nest` objects. Inside a top-level statement, but outside its expressions, it is
    // exactly 1, which `echo_allowed()` and `definition()` use to recognise the top level.
    int nesting_ = 0;
    std::uintptr_t stack_base_;

    // One more level of recursion while alive.
    struct Nest {
        Parser &p;
        explicit Nest(Parser &parser) : p(parser) {
            // The subtraction assumes a stack that grows downward, so a deeper frame has a lower
            // address and the difference is the number of bytes used.
            auto here = reinterpret_cast<std::uintptr_t>(__builtin_frame_address(0));
            if (++p.nesting_ > max_depth || p.stack_base_ - here > max_parser_stack) p.too_deep();
        }
        ~Nest() { p.nesting_--; }
    };
    [[noreturn]] void too_deep() {
        fail_at(peek(), "the program nests too deeply");
    }
    // e, checked against the bound on its depth.
    ExprPtr checked(ExprPtr e) {
        if (e->depth > max_depth) too_deep();
        return e;
    }

    // Looking past the end gives the last token again, so lookahead needs no bounds check. `toks_`
    // must not be empty.
    const Token &peek(size_t ahead = 0) const {
        size_t i = pos_ + ahead;
        return i < toks_.size() ? toks_[i] : toks_.back();
    }
    Tok kind(size_t ahead = 0) const { return peek(ahead).kind; }
    // The last token is returned but never passed, so `pos_` stays a valid index and repeated
    // calls at the end keep giving the same token. The loops that stop at Eof depend on the list
    // ending with one.
    const Token &next() {
        const Token &t = toks_[pos_];
        if (pos_ + 1 < toks_.size()) pos_++;
        return t;
    }
    bool accept(Tok k) {
        if (kind() != k) return false;
        next();
        return true;
    }

    // The last field tells whether the offending token is the end of the input, which lets the
    // caller tell an entry that stops too early from one that is wrong in the middle.
    [[noreturn]] void fail_at(const Token &t, std::string msg) {
        throw ParseError{t.line, t.col, std::move(msg), t.kind == Tok::Eof};
    }
    // "expected WHAT" with what was found instead, at the current token.
    [[noreturn]] void expected(const std::string &what) {
        std::string msg = "expected " + what;
        msg += ", found " + describe(peek());
        fail_at(peek(), msg);
    }
    static std::string describe(const Token &t) {
        if (t.kind == Tok::Name) return "'" + t.text + "'";
        return std::string(token_name(t.kind));
    }
    void expect(Tok k, const std::string &what) {
        if (!accept(k)) expected(what);
    }

    // A name as a variable: the main program's slot, or inside a routine
    // its local of that name.
    VarRef var_ref(const std::string &upper) {
        if (!routine_) return VarRef{globals_.slot(upper), -1};
        std::vector<std::string> &l = routine_->locals;
        auto it = std::find(l.begin(), l.end(), upper);
        if (it != l.end()) return VarRef{nullptr, int(it - l.begin())};
        l.push_back(upper);
        return VarRef{nullptr, int(l.size()) - 1};
    }

    // At the prompt, an entry of its own (not a statement inside a block
    // or a routine) may be an expression to print.
    bool echo_allowed() const { return options_.prompt && nesting_ == 1 && !routine_; }
    // Goes back to the first token of the statement and reads it again as an expression. Whatever
    // `name_statement()` had built from those tokens is dropped. Tokens left after the expression
    // are reported by `end_of_statement()`.
    StmtPtr echo_from(size_t start) {
        pos_ = start;
        const Token &t = peek();
        return std::make_unique<EchoStmt>(expression(), t.line, t.col);
    }

    // ---- Statements --------------------------------------------------------

    // Statements up to one of closers (left unconsumed). opener names the
    // block for the message when the program ends first.
    Block block(std::initializer_list<Tok> closers, const char *opener, int opener_line) {
        // Empty statements are skipped before the closers are tested, so a closer may follow blank
        // lines or a run of ';'. The closer is left in place because the caller may have to act on
        // which one it was, as IF does with ELSE and END.
        Block b;
        for (;;) {
            while (kind() == Tok::Newline || kind() == Tok::Semi) next();
            Tok k = kind();
            for (Tok c : closers)
                if (k == c) return b;
            if (k == Tok::Eof) {
                if (!opener) return b;
                // Reported at the end of the program, where the END is missing, while the text
                // gives the opening line, which may be far above.
                fail_at(peek(), "expected END to close the " + std::string(opener) + " opened at line " +
                                    std::to_string(opener_line));
            }
            if (StmtPtr s = statement()) b.push_back(std::move(s)); // a definition leaves none
            end_of_statement();
        }
    }

    // Eof is accepted but not consumed, so that `block()` still finds it and can stop or report
    // the unclosed block.
    void end_of_statement() {
        if (kind() == Tok::Newline || kind() == Tok::Semi) {
            next();
            return;
        }
        if (kind() != Tok::Eof) expected("the end of the statement");
    }

    // Whether the statement goes on in block form: THEN, DO or TRY ends its
    // line (a ';' counts as the end of a line).
    bool block_form() const { return is_terminator(kind()); }

    StmtPtr statement() {
        // Counted before the dispatch, so a top-level statement runs at level 1, and one under IF,
        // a loop, TRY or in a routine body at 2 or more.
        Nest nest(*this);
        const Token &t = peek();
        switch (t.kind) {
        case Tok::Name: return name_statement();
        case Tok::If: return if_statement();
        case Tok::For: return for_statement();
        case Tok::While: return while_statement();
        case Tok::Try: return try_statement();
        case Tok::Pro:
        case Tok::Function: return definition();
        case Tok::Return: return return_statement();
        case Tok::Break:
        case Tok::Continue: {
            next();
            // Only the nearest loop count matters, so a BREAK within an IF inside a loop passes.
            if (loop_depth_ == 0) fail_at(t, std::string(token_name(t.kind)) + " outside a loop");
            return std::make_unique<JumpStmt>(t.kind == Tok::Break ? StmtKind::Break : StmtKind::Continue,
                                              t.line, t.col);
        }
        case Tok::End: fail_at(t, "END without a block to close");
        case Tok::Else: fail_at(t, "ELSE without an IF");
        case Tok::Catch: fail_at(t, "CATCH without a TRY");
        // These tokens can begin an expression but not a statement, so they are accepted only as
        // an entry to print at the prompt.
        case Tok::Int:
        case Tok::Float:
        case Tok::String:
        case Tok::LParen:
        case Tok::LBracket:
        case Tok::Minus:
        case Tok::Not:
            if (echo_allowed()) return echo_from(pos_);
            expected("a statement");
        default: expected("a statement");
        }
    }

    // The token after the name decides: '=' and '[' start an assignment, ',' a procedure call with
    // arguments, '.' a field assignment, and the end of the statement a call without arguments.
    // Where none of these fits, an entry at the prompt is reread from `start` as an expression.
    StmtPtr name_statement() {
        size_t start = pos_;
        const Token &name = next();
        switch (kind()) {
        case Tok::Assign: {
            next();
            // The value is read before `var_ref()` is called, so in a routine where both names are
            // new, x = y gives y the lower local index.
            ExprPtr value = expression();
            return std::make_unique<AssignStmt>(var_ref(name.text), std::move(value), name.line, name.col);
        }
        case Tok::LBracket: {
            auto s = std::make_unique<AssignIndexStmt>(var_ref(name.text), name.line, name.col);
            next();
            s->subs = subscripts();
            // Whether a[0] is a target or a value shows only after the ']'. At the prompt the
            // subscripts are then parsed a second time; this can't multiply with nesting, since
            // echoing happens only at the top level.
            if (kind() != Tok::Assign && echo_allowed()) return echo_from(start);
            if (kind() != Tok::Assign) expected("'=' after the subscripts of " + name.text + " (an assignment)");
            next();
            s->value = expression();
            return s;
        }
        case Tok::Comma: {
            auto s = std::make_unique<CallStmt>(name.text, name.line, name.col);
            next();
            arguments(s->call, Tok::Eof);
            return s;
        }
        case Tok::LParen:
            if (echo_allowed()) return echo_from(start);
            fail_at(peek(), name.text + "(...) is a function call, not a statement; call a procedure as " +
                                name.text + ", arg, ...");
        case Tok::Dot:
            // Exactly name, field and '=' make a field assignment. Longer targets such as s.A.B =
            // 1 or s.A[0] = 1 don't match and go on to the echo or the error below.
            if (kind(1) == Tok::Name && kind(2) == Tok::Assign) {
                next();
                std::string field = next().text;
                next();
                ExprPtr value = expression();
                return std::make_unique<AssignFieldStmt>(var_ref(name.text), std::move(field), std::move(value),
                                                         name.line, name.col);
            }
            if (echo_allowed()) return echo_from(start);
            fail_at(peek(), "only a whole field of a structure variable can be assigned, as in s.NAME = value");
        case Tok::String:
            if (name.text == "INCLUDE") return include_statement(name);
            [[fallthrough]];
        default:
            // ELSE ends the call as well, so that p in IF c THEN p ELSE q is read as a procedure
            // call without arguments.
            if (is_terminator(kind()) || kind() == Tok::Else) {
                auto s = std::make_unique<CallStmt>(name.text, name.line, name.col);
                // A bare name at the prompt may mean a procedure or a variable, which the syntax
                // can't settle. The statement carries the variable's slot along with the call, so
                // the choice can be made when it runs.
                if (echo_allowed()) s->echo = globals_.slot(name.text);
                return s;
            }
            if (echo_allowed()) return echo_from(start);
            expected("'=', ',' or the end of the statement after " + name.text);
        }
    }

    // INCLUDE 'file.vyr', in the main program (in its blocks too: a file
    // included under IF or TRY), not in a routine, whose definitions it
    // could not hold.
    StmtPtr include_statement(const Token &t) {
        if (routine_) fail_at(t, "INCLUDE inside a routine; a file is included by the main program");
        const Token &file = next();
        std::string folder;
        if (!options_.prompt) {
            // The folder keeps its slash, ready to be put before the file name: a program named
            // lib/main.vyr gives lib/. A name without a slash, or the prompt, gives an empty
            // folder.
            size_t slash = options_.name.rfind('/');
            if (slash != std::string_view::npos) folder.assign(options_.name.substr(0, slash + 1));
        }
        return std::make_unique<IncludeStmt>(file.text, std::move(folder), t.line, t.col);
    }

    // What follows THEN picks one of two forms. On one line, each part is a single statement and
    // no END is read; in block form, the branches share one END. In both, `branches` holds
    // conditions in source order and `otherwise` stays empty without a final ELSE.
    StmtPtr if_statement() {
        const Token &t = next();
        auto s = std::make_unique<IfStmt>(t.line, t.col);
        IfStmt::Branch first;
        first.cond = expression();
        then_keyword("IF");
        if (!block_form()) {
            first.body.push_back(statement());
            s->branches.push_back(std::move(first));
            // The inner `statement()` has already taken any ELSE it could, so in IF a THEN IF b
            // THEN p ELSE q the ELSE belongs to IF b. An ELSE after a ';' or on the next line is
            // no longer part of this form.
            if (accept(Tok::Else)) {
                if (is_terminator(kind())) expected("a statement after ELSE");
                s->otherwise.push_back(statement());
            }
            return s;
        }
        first.body = block({Tok::Else, Tok::End}, "IF", t.line);
        s->branches.push_back(std::move(first));
        // An ELSE IF adds a branch to the same statement instead of nesting a new one, so a long
        // chain costs no nesting depth. A plain ELSE leaves the loop, and its block stops only at
        // END, so a second ELSE is an error.
        while (accept(Tok::Else)) {
            if (accept(Tok::If)) {
                IfStmt::Branch b;
                b.cond = expression();
                then_keyword("ELSE IF");
                if (!block_form()) expected("the end of the line after THEN (an ELSE IF of a block IF)");
                b.body = block({Tok::Else, Tok::End}, "IF", t.line);
                s->branches.push_back(std::move(b));
                continue;
            }
            if (!block_form()) expected("the end of the line after ELSE (the ELSE of a block IF)");
            s->otherwise = block({Tok::End}, "IF", t.line);
            break;
        }
        expect(Tok::End, "END to close the IF opened at line " + std::to_string(t.line));
        return s;
    }

    // A single '=' in the condition stops the expression early, because comparison is written ==.
    // That is why an '=' found here earns the hint.
    void then_keyword(const char *what) {
        if (accept(Tok::Then)) return;
        std::string msg = std::string("THEN after the ") + what + " condition";
        if (kind() == Tok::Assign) msg += " (compare with ==)";
        expected(msg);
    }

    StmtPtr for_statement() {
        const Token &t = next();
        if (kind() != Tok::Name) expected("the loop variable after FOR");
        const Token &var = next();
        auto s = std::make_unique<ForStmt>(var_ref(var.text), t.line, t.col);
        expect(Tok::Assign, "'=' after the loop variable " + var.text);
        s->first = expression();
        expect(Tok::Comma, "',' and the last value after the first value of FOR");
        s->last = expression();
        // Without a third value `step` stays null, and the default is left to whoever runs the
        // loop.
        if (accept(Tok::Comma)) s->step = expression();
        expect(Tok::Do, "DO after the range of FOR");
        loop_body(s->body, "FOR", t.line);
        return s;
    }

    StmtPtr while_statement() {
        const Token &t = next();
        auto s = std::make_unique<WhileStmt>(t.line, t.col);
        s->cond = expression();
        if (kind() != Tok::Do) {
            std::string msg = "DO after the WHILE condition";
            if (kind() == Tok::Assign) msg += " (compare with ==)";
            expected(msg);
        }
        next();
        loop_body(s->body, "WHILE", t.line);
        return s;
    }

    // Reads either a block up to END or a single statement. The count is raised only around the
    // body, so BREAK is refused again right after the loop.
    void loop_body(Block &body, const char *what, int line) {
        loop_depth_++;
        if (block_form()) {
            body = block({Tok::End}, what, line);
            // `block()` returns here only at the END, its one closer; a program that ends first
            // has already thrown. The token can thus be skipped without a test.
            next(); // END
        } else {
            body.push_back(statement());
        }
        loop_depth_--;
    }

    StmtPtr try_statement() {
        const Token &t = next();
        auto s = std::make_unique<TryStmt>(t.line, t.col);
        if (!block_form()) expected("the end of the line after TRY");
        // END is listed as a closer only to give a TRY without CATCH its own message; otherwise it
        // would be reported as an END with no block to close.
        s->body = block({Tok::Catch, Tok::End}, "TRY", t.line);
        if (kind() == Tok::End) fail_at(peek(), "expected CATCH before the END of the TRY opened at line " +
                                                    std::to_string(t.line));
        next(); // CATCH
        // The variable is optional and must stand on the same line as CATCH. A name on the next
        // line is the first statement of the handler, since the newline comes between.
        if (kind() == Tok::Name) s->catch_var = var_ref(next().text);
        if (!block_form()) expected("the end of the line after CATCH");
        s->handler = block({Tok::End}, "TRY", t.line);
        next(); // END
        return s;
    }

    // ---- Routines ----------------------------------------------------------

    // PRO NAME, a, b, KEY=k ... END (or FUNCTION): kept in routines_, no
    // statement of the body it appears in.
    StmtPtr definition() {
        const Token &t = next();
        bool fn = t.kind == Tok::Function;
        std::string what = fn ? "FUNCTION" : "PRO";
        // Level 1 means directly in the main program, so routines don't nest and none is defined
        // under an IF, a loop or TRY.
        if (nesting_ != 1 || routine_)
            fail_at(t, what + " inside a block; routines are defined at the top level of the program");
        if (kind() != Tok::Name) expected(std::string("the name of the ") + (fn ? "function" : "procedure") + " after " + what);
        const Token &name = next();
        // A PRO and a FUNCTION may share a name; only two of the same kind clash.
        for (const auto &d : routines_)
            if (d->name == name.text && d->is_function == fn)
                fail_at(name, what + " " + name.text + " is defined twice (first at line " + std::to_string(d->line) + ")");
        auto def = std::make_unique<RoutineDef>();
        def->name = name.text;
        def->is_function = fn;
        def->file.assign(options_.name);
        def->line = t.line;
        def->col = name.col;

        // Positional parameters and keyword parameters may come in any
        // order; the positional ones are numbered first.
        std::vector<std::string> params, keyword_vars;
        // Positional and keyword variables end up in one list of locals, so a name may occur only
        // once across both. The outside names of keywords are checked separately, and KEY=KEY is
        // allowed.
        auto taken = [&](const std::string &n) {
            return std::find(params.begin(), params.end(), n) != params.end() ||
                   std::find(keyword_vars.begin(), keyword_vars.end(), n) != keyword_vars.end();
        };
        while (accept(Tok::Comma)) {
            if (kind() != Tok::Name) expected("a parameter name");
            const Token &p = next();
            if (accept(Tok::Assign)) {
                if (kind() != Tok::Name) expected("the variable of keyword " + p.text + " (as in " + p.text + "=var)");
                const Token &v = next();
                if (std::find(def->keywords.begin(), def->keywords.end(), p.text) != def->keywords.end())
                    fail_at(p, "keyword " + p.text + " is given twice");
                if (taken(v.text)) fail_at(v, "parameter " + v.text + " is named twice");
                def->keywords.push_back(p.text);
                keyword_vars.push_back(v.text);
            } else {
                if (taken(p.text)) fail_at(p, "parameter " + p.text + " is named twice");
                params.push_back(p.text);
            }
        }
        if (!block_form()) expected("',' and a parameter, or the end of the line, after " + what + " " + name.text);
        def->n_params = int(params.size());
        def->locals = std::move(params);
        // Parameters come first in `locals`, so PRO P, a, KEY=k, b gives a, b, k with `n_params`
        // 2. The variable of keyword number i is local `n_params` + i, which holds because
        // `keywords` and `keyword_vars` grow together.
        def->locals.insert(def->locals.end(), keyword_vars.begin(), keyword_vars.end());

        // From here to the END, `var_ref()` resolves names to this routine's locals and RETURN is
        // allowed. It must be cleared afterwards, or the main program's next names would become
        // locals too.
        routine_ = def.get();
        def->body = block({Tok::End}, what.c_str(), t.line);
        next(); // END
        routine_ = nullptr;
        routines_.push_back(std::move(def));
        return nullptr;
    }

    // The two kinds of routine are strict here: a FUNCTION must write RETURN, value and a PRO a
    // bare RETURN.
    StmtPtr return_statement() {
        const Token &t = next();
        if (!routine_) fail_at(t, "RETURN outside a routine");
        auto s = std::make_unique<ReturnStmt>(t.line, t.col);
        if (routine_->is_function) {
            if (kind() != Tok::Comma) expected("',' and the value of FUNCTION " + routine_->name + " after RETURN");
            next();
            s->value = expression();
        } else if (kind() == Tok::Comma) {
            fail_at(peek(), "RETURN with a value in PRO " + routine_->name + "; only a FUNCTION returns a value");
        }
        return s;
    }

    // ---- Calls -------------------------------------------------------------

    // Arguments up to close (RParen for a function call) or, for a
    // procedure call (close Eof), up to the end of the statement.
    void arguments(CallExpr &call, Tok close) {
        if (close == Tok::RParen && accept(Tok::RParen)) return;
        for (;;) {
            argument(call);
            if (accept(Tok::Comma)) continue;
            if (close == Tok::RParen) expect(Tok::RParen, "',' or ')' in the arguments of " + call.name);
            return;
        }
    }

    void argument(CallExpr &call) {
        Arg a;
        // /KEY is short for KEY=1, with 1 as a LONG. No expression begins with '/', so the two
        // tokens are unambiguous, and a division inside an argument is consumed by `expression()`
        // before this test is reached again.
        if (kind() == Tok::Slash && kind(1) == Tok::Name) {
            next();
            const Token &k = next();
            a.keyword = k.text;
            auto one = std::make_unique<ConstExpr>(k.line, k.col);
            one->value.type = VYR_TYP_LONG;
            one->value.value.l = 1;
            a.value = std::move(one);
        } else if (kind() == Tok::Name && kind(1) == Tok::Assign) {
            a.keyword = next().text;
            next();
            a.value = expression();
        } else {
            a.value = expression();
            // Keyword arguments may stand between positional ones and aren't counted: p, 1, /K, 2
            // has three arguments and `n_positional` 2.
            call.n_positional++;
        }
        call.args.push_back(std::move(a));
    }

    // ---- Expressions -------------------------------------------------------

    ExprPtr expression() {
        Nest nest(*this);
        return or_expr();
    }

    ExprPtr or_expr() {
        ExprPtr e = and_expr();
        while (kind() == Tok::Or) {
            const Token &op = next();
            // `std::move(e)` is only a cast, so it doesn't matter whether it or `and_expr()` is
            // evaluated first. OR and AND both pass `BinOp::Eq`; the node's kind is what tells
            // them apart.
            e = checked(std::make_unique<BinaryExpr>(ExprKind::Or, BinOp::Eq, std::move(e), and_expr(), op.line, op.col));
        }
        return e;
    }

    ExprPtr and_expr() {
        ExprPtr e = not_expr();
        while (kind() == Tok::And) {
            const Token &op = next();
            e = checked(std::make_unique<BinaryExpr>(ExprKind::And, BinOp::Eq, std::move(e), not_expr(), op.line, op.col));
        }
        return e;
    }

    // NOT binds looser than a comparison, so NOT a == b negates the result of a == b. It can't
    // stand as the right operand of an arithmetic or comparison operator without parentheses.
    ExprPtr not_expr() {
        if (kind() == Tok::Not) {
            const Token &op = next();
            // NOT NOT ... recurses without passing through `expression()`, so it has to count its
            // own levels. Unary minus and ^ do so for the same reason.
            Nest nest(*this);
            return checked(std::make_unique<UnaryExpr>(ExprKind::Not, not_expr(), op.line, op.col));
        }
        return comparison();
    }

    // All six comparisons share one level and group to the left: 1 < 3 < 2 is (1 < 3) < 2, that is
    // 1 < 2, which is true.
    ExprPtr comparison() {
        ExprPtr e = additive();
        for (;;) {
            BinOp op;
            switch (kind()) {
            case Tok::Eq: op = BinOp::Eq; break;
            case Tok::Ne: op = BinOp::Ne; break;
            case Tok::Lt: op = BinOp::Lt; break;
            case Tok::Le: op = BinOp::Le; break;
            case Tok::Gt: op = BinOp::Gt; break;
            case Tok::Ge: op = BinOp::Ge; break;
            default: return e;
            }
            const Token &t = next();
            e = checked(std::make_unique<BinaryExpr>(ExprKind::Binary, op, std::move(e), additive(), t.line, t.col));
        }
    }

    // The loop makes the operators group to the left: 10 - 3 - 2 becomes (10 - 3) - 2 = 5.
    // Recursing on the right would give 9.
    ExprPtr additive() {
        ExprPtr e = multiplicative();
        while (kind() == Tok::Plus || kind() == Tok::Minus) {
            const Token &t = next();
            BinOp op = t.kind == Tok::Plus ? BinOp::Add : BinOp::Sub;
            e = checked(std::make_unique<BinaryExpr>(ExprKind::Binary, op, std::move(e), multiplicative(), t.line, t.col));
        }
        return e;
    }

    ExprPtr multiplicative() {
        ExprPtr e = unary();
        for (;;) {
            BinOp op;
            switch (kind()) {
            case Tok::Star: op = BinOp::Mul; break;
            case Tok::Slash: op = BinOp::Div; break;
            case Tok::Mod: op = BinOp::Mod; break;
            default: return e;
            }
            const Token &t = next();
            e = checked(std::make_unique<BinaryExpr>(ExprKind::Binary, op, std::move(e), unary(), t.line, t.col));
        }
    }

    ExprPtr unary() {
        if (kind() != Tok::Minus) return power();
        const Token &t = next();
        Nest nest(*this);
        ExprPtr e = unary();
        // Only an operand that is a literal as a whole folds: -5 and --5 become constants, while
        // -2^2 has a power as its operand and becomes a negation node. A folded constant keeps the
        // position of the literal, not of the minus.
        if (e->kind == ExprKind::Const && negate_constant(static_cast<ConstExpr &>(*e).value)) return e;
        return checked(std::make_unique<UnaryExpr>(ExprKind::Neg, std::move(e), t.line, t.col));
    }

    // Folds -literal at parse time, keeping the type (so -5B is the BYTE
    // 251). Strings are left for the evaluator to reject.
    static bool negate_constant(VYR_VARIABLE &v) {
        if (v.flags & VYR_V_NOT_SCALAR) return false;
        switch (v.type) {
        case VYR_TYP_BYTE: v.value.c = uint8_t(0u - v.value.c); return true;
        case VYR_TYP_INT: v.value.i = int16_t(uint16_t(0u - uint16_t(v.value.i))); return true;
        case VYR_TYP_LONG: v.value.l = int32_t(0u - uint32_t(v.value.l)); return true;
        case VYR_TYP_INT64: v.value.l64 = int64_t(uint64_t(0) - uint64_t(v.value.l64)); return true;
        case VYR_TYP_FLOAT: v.value.f = -v.value.f; return true;
        case VYR_TYP_DOUBLE: v.value.d = -v.value.d; return true;
        default: return false;
        }
    }

    // ^ binds tighter than unary minus on its left (-2^2 is -4) and takes a
    // signed exponent on its right (2^-1); it groups to the right.
    ExprPtr power() {
        ExprPtr e = postfix();
        if (kind() != Tok::Caret) return e;
        const Token &t = next();
        Nest nest(*this);
        // Reading the exponent with `unary()` gives both the sign and the grouping: 2^3^2 is read
        // as 2^(3^2) = 512.
        return checked(std::make_unique<BinaryExpr>(ExprKind::Binary, BinOp::Pow, std::move(e), unary(), t.line, t.col));
    }

    ExprPtr postfix() {
        ExprPtr e = primary();
        for (;;) {
            if (kind() == Tok::LBracket) {
                const Token &t = next();
                auto ix = std::make_unique<IndexExpr>(std::move(e), t.line, t.col);
                ix->subs = subscripts();
                // The node is made before its subscripts are read, so their depth has to be added
                // here. Without it, nesting inside the brackets would escape the bound. A bound
                // left out of a range is null and is skipped.
                for (const Subscript &sub : ix->subs)
                    for (const ExprPtr *b : {&sub.lo, &sub.hi})
                        if (*b) ix->depth = std::max(ix->depth, (*b)->depth + 1);
                e = checked(std::move(ix));
            } else if (kind() == Tok::Dot) {
                const Token &t = next();
                if (kind() != Tok::Name) expected("a field name after '.'");
                e = checked(std::make_unique<FieldExpr>(std::move(e), next().text, t.line, t.col));
            } else {
                return e;
            }
        }
    }

    // After '[': subscripts up to and including ']'.
    std::vector<Subscript> subscripts() {
        std::vector<Subscript> subs;
        for (;;) {
            Subscript s;
            if (accept(Tok::Colon)) {
                s.kind = Subscript::Range;
                if (kind() != Tok::Comma && kind() != Tok::RBracket) s.hi = expression();
            } else {
                if (kind() == Tok::RBracket || kind() == Tok::Comma) expected("a subscript");
                s.lo = expression();
                if (accept(Tok::Colon)) {
                    s.kind = Subscript::Range;
                    if (kind() != Tok::Comma && kind() != Tok::RBracket) s.hi = expression();
                }
            }
            subs.push_back(std::move(s));
            if (accept(Tok::Comma)) continue;
            expect(Tok::RBracket, "',' or ']' after a subscript");
            return subs;
        }
    }

    ExprPtr primary() {
        const Token &t = peek();
        switch (t.kind) {
        case Tok::Int: {
            next();
            auto c = std::make_unique<ConstExpr>(t.line, t.col);
            // The lexer has already chosen the type; the value only goes into the union member for
            // that type, with INT64 as the remaining case.
            c->value.type = uint8_t(t.type);
            switch (t.type) {
            case VYR_TYP_BYTE: c->value.value.c = uint8_t(t.i); break;
            case VYR_TYP_INT: c->value.value.i = int16_t(t.i); break;
            case VYR_TYP_LONG: c->value.value.l = int32_t(t.i); break;
            default: c->value.value.l64 = int64_t(t.i); break;
            }
            return c;
        }
        case Tok::Float: {
            next();
            auto c = std::make_unique<ConstExpr>(t.line, t.col);
            c->value.type = uint8_t(t.type);
            if (t.type == VYR_TYP_FLOAT) c->value.value.f = float(t.d);
            else c->value.value.d = t.d;
            return c;
        }
        case Tok::String: {
            next();
            auto c = std::make_unique<ConstExpr>(t.line, t.col);
            rt::set_string(c->value, t.text);
            // The flag is added after `set_string()` so that it joins the flags set there.
            c->value.flags |= VYR_V_CONST;
            return c;
        }
        case Tok::Name: {
            next();
            // A name followed by '(' is always a function call, since elements are taken with
            // '[...]'. Such a name therefore gets no variable slot.
            if (!accept(Tok::LParen)) return std::make_unique<VarExpr>(var_ref(t.text), t.line, t.col);
            auto call = std::make_unique<CallExpr>(t.text, t.line, t.col);
            arguments(*call, Tok::RParen);
            for (const Arg &a : call->args) call->depth = std::max(call->depth, a.value->depth + 1);
            return checked(std::move(call));
        }
        case Tok::LParen: {
            next();
            ExprPtr e = expression();
            expect(Tok::RParen, "')'");
            // Parentheses normally leave no trace, as the shape of the tree holds the grouping. A
            // lone variable is the exception: the Group node keeps (x) distinct from x for code
            // that treats a bare variable specially.
            if (e->kind == ExprKind::Var) e = std::make_unique<UnaryExpr>(ExprKind::Group, std::move(e), t.line, t.col);
            return e;
        }
        case Tok::LBracket: {
            next();
            auto a = std::make_unique<ArrayExpr>(t.line, t.col);
            if (kind() == Tok::RBracket) fail_at(peek(), "an array needs at least one element");
            for (;;) {
                a->elems.push_back(expression());
                // As with calls and subscripts, the depth is that of the deepest element plus one,
                // kept up to date while elements are added and checked once at the ']'.
                a->depth = std::max(a->depth, a->elems.back()->depth + 1);
                if (accept(Tok::Comma)) continue;
                expect(Tok::RBracket, "',' or ']' in the array");
                return checked(std::move(a));
            }
        }
        default: expected("an expression");
        }
    }
};

} // namespace

// Throws `ParseError` at the first syntax error and then returns no partial program, though names
// read up to that point have already been looked up in `globals`. The text behind `options.name`
// must last for the call; the tree stores copies of what it needs from it.
Program parse(std::string_view source, Globals &globals, ParseOptions options) {
    return Parser(lex(source), globals, options).program();
}

} // namespace vyr::interp
