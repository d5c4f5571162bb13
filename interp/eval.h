// Internal to the interpreter: the evaluator, which runs a parsed program.
//
// A tree walk over the syntax tree. Expression values are computed into
// VYR_VARIABLEs that the caller provides (Scratch on the C++ stack), so a
// scalar operation allocates nothing; a variable used as an operand is read
// in place, never copied. Errors are vyr::rt::Error, thrown by the runtime's
// raise and caught only by TRY and by the caller of run; EXIT throws
// ExitRequest, which TRY lets pass. TRY lets the VYR_M_INTERRUPT error of a
// Ctrl-C pass too (interrupt.h).
//
// A call of one of the program's routines gets a frame of locals: each
// parameter given a plain name is that variable itself, every other local
// is a variable of the frame. The evaluator notes the line of the statement
// running at each level, so that an uncaught error can say where it
// happened, call by call.
//
//     Session s;
//     Evaluator ev(s, "prog.vyr");
//     ev.run(program.body);   // may throw rt::Error or ExitRequest
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "ast.h"
#include "builtins.h"
#include "ops.h"
#include "subscript.h"

namespace vyr::interp {

// How deep calls of the program's own routines may nest; the evaluator
// also stops short of the end of the stack.
constexpr int max_call_depth = 1000;

class Evaluator {
public:
    // name: the program's, for the location line of its main level; empty
    // at the prompt, whose main level gets none.
    Evaluator(Session &s, std::string_view name);
    // An error that leaves body gets its location lines added to its text,
    // "at FILE:LINE[ in NAME]" one per level, innermost first (not the
    // interrupt of a Ctrl-C).
    void run(const Block &body);

private:
    enum class Flow : uint8_t { Next, Break, Continue, Return };
    struct Frame;
    struct Place {
        const RoutineDef *routine; // null: the main level
        int line;
        std::string file = {}; // at the main level of an included file, its name
    };

    Session &session_;
    std::string name_;
    Frame *frame_ = nullptr; // the routine running, null at the main level
    int line_ = 0;           // the statement running at the current level
    int depth_ = 0;
    std::uintptr_t stack_base_;
    std::vector<Place> trace_; // the levels an error has left so far

    VYR_VARIABLE &var(const VarRef &r);
    [[noreturn]] void undefined_var(const VarRef &r);
    void call_own(const RoutineDef &r, const CallExpr &c, VYR_VARIABLE *result);
    Flow exec_return(const ReturnStmt &s);
    std::string location_lines() const;

    Flow block(const Block &b);
    Flow exec(const Stmt &s);
    Flow exec_if(const IfStmt &s);
    Flow exec_for(const ForStmt &s);
    Flow exec_while(const WhileStmt &s);
    Flow exec_try(const TryStmt &s);
    void echo(const VYR_VARIABLE &v);
    void assign(VYR_VARIABLE &target, const Expr &e);
    void assign_index(const AssignIndexStmt &s);
    void assign_field(const AssignFieldStmt &s);
    void include(const IncludeStmt &s);

    // out must be empty; it receives the value of e.
    void eval(const Expr &e, VYR_VARIABLE &out);
    // The value of e: a variable or constant in place, else computed into
    // scratch. Never undefined.
    const VYR_VARIABLE *operand(const Expr &e, VYR_VARIABLE &scratch);
    bool condition(const Expr &e, const char *what, const char *array_hint = nullptr);

    // An expression of several element operations in one pass (ops.h).
    class Pool;
    bool several_operations(const Expr &e);
    bool rhs_may_store(const BinaryExpr &b);
    void fused(const Expr &e, VYR_VARIABLE &out);
    int fuse(const Expr &e, Fusion &f, Pool &pool, int budget);

    void call(const CallExpr &c, bool is_function, VYR_VARIABLE *result);
    const VYR_VARIABLE *named(const std::string &upper);
    void index(const IndexExpr &e, VYR_VARIABLE &out);
    void field(const FieldExpr &e, VYR_VARIABLE &out);
    void array(const ArrayExpr &e, VYR_VARIABLE &out);
    int subscripts(const std::vector<Subscript> &subs, SubValue *out, Scratch *held);
    int64_t subscript_value(const Expr &e, VYR_VARIABLE &held, const VYR_VARIABLE **list);
};

} // namespace vyr::interp
