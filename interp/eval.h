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
//     Session s;
//     Evaluator ev(s);
//     ev.run(program.body);   // may throw rt::Error or ExitRequest
#pragma once

#include "ast.h"
#include "builtins.h"
#include "subscript.h"

namespace vyr::interp {

class Evaluator {
public:
    explicit Evaluator(Session &s) : session_(s) {}
    void run(const Block &body);

private:
    enum class Flow : uint8_t { Next, Break, Continue };

    Session &session_;

    Flow block(const Block &b);
    Flow exec(const Stmt &s);
    Flow exec_if(const IfStmt &s);
    Flow exec_for(const ForStmt &s);
    Flow exec_while(const WhileStmt &s);
    Flow exec_try(const TryStmt &s);
    void assign(VYR_VARIABLE &target, const Expr &e);
    void assign_index(const AssignIndexStmt &s);

    // out must be empty; it receives the value of e.
    void eval(const Expr &e, VYR_VARIABLE &out);
    // The value of e: a variable or constant in place, else computed into
    // scratch. Never undefined.
    const VYR_VARIABLE *operand(const Expr &e, VYR_VARIABLE &scratch);
    bool condition(const Expr &e, const char *what);

    void call(const CallExpr &c, bool is_function, VYR_VARIABLE *result);
    void index(const IndexExpr &e, VYR_VARIABLE &out);
    void field(const FieldExpr &e, VYR_VARIABLE &out);
    void array(const ArrayExpr &e, VYR_VARIABLE &out);
    int subscripts(const std::vector<Subscript> &subs, SubValue *out, Scratch *held);
    int64_t subscript_value(const Expr &e, VYR_VARIABLE &held, const VYR_VARIABLE **list);
};

} // namespace vyr::interp
