// Internal to the interpreter: the syntax tree the parser builds and the
// evaluator walks.
//
// Every node records where it starts. Names are resolved by the parser:
// a variable node points straight at its VYR_VARIABLE slot (see
// globals.h), so the evaluator never looks a name up while running.
// Literals are made into constant host values once, at parse time.
#pragma once

#include <algorithm>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "runtime.h"
#include "vyr_host.h"

namespace vyr::interp {

struct Builtin;
struct RoutineDef;

// A variable as the parser resolved it: a slot of the main program, or the
// index of a local of the routine that names it (see Evaluator::var).
struct VarRef {
    VYR_VARIABLE *global = nullptr;
    int local = -1;
};

// Group is a name in parentheses: its value, no longer the variable itself,
// so that `(x)` passes x to a routine as an expression.
enum class ExprKind : uint8_t { Const, Var, Group, Neg, Not, Binary, And, Or, Call, Index, Field, Array };

enum class BinOp : uint8_t { Add, Sub, Mul, Div, Mod, Pow, Eq, Ne, Lt, Le, Gt, Ge };

struct Expr {
    ExprKind kind;
    int line;
    int col;
    int depth = 1; // of the subtree: the parser bounds it, so the walk cannot overflow the stack
    Expr(ExprKind k, int l, int c) : kind(k), line(l), col(c) {}
    virtual ~Expr() = default;
};
using ExprPtr = std::unique_ptr<Expr>;

// A literal: a host value flagged VYR_V_CONST, owned by the node.
struct ConstExpr : Expr {
    VYR_VARIABLE value{};
    ConstExpr(int l, int c) : Expr(ExprKind::Const, l, c) { value.flags = VYR_V_CONST; }
    ~ConstExpr() override { rt::clear_value(value); }
};

struct VarExpr : Expr {
    VarRef var;
    VarExpr(VarRef v, int l, int c) : Expr(ExprKind::Var, l, c), var(v) {}
};

// For an element operation (Neg, Binary): the variables whose values decide
// whether it is worked out in one pass with the operations among its
// operands (eval.cpp, several_operations); found on its first run and kept.
struct FusionProbe {
    int8_t n = -1; // -1: not looked for yet; 0: never
    const VarRef *vars[4];
};

// Group, Neg, Not.
struct UnaryExpr : Expr {
    ExprPtr operand;
    mutable FusionProbe probe; // Neg
    UnaryExpr(ExprKind k, ExprPtr e, int l, int c) : Expr(k, l, c), operand(std::move(e)) {
        depth = operand->depth + 1;
    }
};

// Binary (with op), And, Or.
struct BinaryExpr : Expr {
    BinOp op;
    ExprPtr lhs, rhs;
    mutable FusionProbe probe; // Binary
    // Whether evaluating rhs may store into a variable (eval.cpp,
    // rhs_may_store): -1 until first asked.
    mutable int8_t rhs_stores = -1;
    BinaryExpr(ExprKind k, BinOp o, ExprPtr a, ExprPtr b, int l, int c)
        : Expr(k, l, c), op(o), lhs(std::move(a)), rhs(std::move(b)) {
        depth = std::max(lhs->depth, rhs->depth) + 1;
    }
};

// One argument of a call: positional when keyword is empty. /KEY is
// KEY=1 with a constant value.
struct Arg {
    std::string keyword; // upper case, as written (possibly a prefix)
    ExprPtr value;
};

// What a call resolves to, found on its first run and kept: a built-in of
// the interpreter, a routine that a module registered, or one of the
// program's own (whose definition stays at this address when the prompt
// defines it anew).
struct CallTarget {
    const Builtin *builtin = nullptr;
    const rt::Routine *routine = nullptr;
    const RoutineDef *own = nullptr;
};

struct CallExpr : Expr {
    std::string name; // upper case
    std::vector<Arg> args;
    int n_positional = 0;
    mutable CallTarget target;
    CallExpr(std::string n, int l, int c) : Expr(ExprKind::Call, l, c), name(std::move(n)) {}
};

// One subscript: x[i], x[lo:hi], x[:]. A range bound left out means the
// first or last element of the dimension.
struct Subscript {
    enum Kind : uint8_t { Single, Range } kind = Single;
    ExprPtr lo; // Single: the index
    ExprPtr hi;
};

struct IndexExpr : Expr {
    ExprPtr base;
    std::vector<Subscript> subs;
    IndexExpr(ExprPtr b, int l, int c) : Expr(ExprKind::Index, l, c), base(std::move(b)) {
        depth = base->depth + 1;
    }
};

struct FieldExpr : Expr {
    ExprPtr base;
    std::string field; // upper case
    // The last structure definition seen and the field's index in it.
    mutable VYR_StructDefPtr cached_sdef = nullptr;
    mutable int cached_index = -1;
    FieldExpr(ExprPtr b, std::string f, int l, int c)
        : Expr(ExprKind::Field, l, c), base(std::move(b)), field(std::move(f)) {
        depth = base->depth + 1;
    }
};

struct ArrayExpr : Expr {
    std::vector<ExprPtr> elems;
    // The last element whose evaluation may store into a variable (eval.cpp,
    // may_store), -1 for none; -2 until first asked.
    mutable int last_store = -2;
    ArrayExpr(int l, int c) : Expr(ExprKind::Array, l, c) {}
};

// ---- Statements ----------------------------------------------------------

enum class StmtKind : uint8_t {
    Assign, AssignIndex, Call, If, For, While, Try, Break, Continue, Return, Echo, AssignField, Include
};

struct Stmt {
    StmtKind kind;
    int line;
    int col;
    Stmt(StmtKind k, int l, int c) : kind(k), line(l), col(c) {}
    virtual ~Stmt() = default;
};
using StmtPtr = std::unique_ptr<Stmt>;
using Block = std::vector<StmtPtr>;

struct AssignStmt : Stmt {
    VarRef target;
    ExprPtr value;
    AssignStmt(VarRef t, ExprPtr v, int l, int c)
        : Stmt(StmtKind::Assign, l, c), target(t), value(std::move(v)) {}
};

struct AssignIndexStmt : Stmt {
    VarRef target;
    std::vector<Subscript> subs;
    ExprPtr value;
    AssignIndexStmt(VarRef t, int l, int c) : Stmt(StmtKind::AssignIndex, l, c), target(t) {}
};

// s.NAME = value: an existing field of the structure s.
struct AssignFieldStmt : Stmt {
    VarRef target;
    std::string field; // upper case
    ExprPtr value;
    AssignFieldStmt(VarRef t, std::string f, ExprPtr v, int l, int c)
        : Stmt(StmtKind::AssignField, l, c), target(t), field(std::move(f)), value(std::move(v)) {}
};

// INCLUDE 'file.vyr': looked for from `folder` (the including file's),
// then along VYR_PATH, when the statement runs.
struct IncludeStmt : Stmt {
    std::string path;   // as written
    std::string folder; // of the including file; empty for the current folder
    IncludeStmt(std::string p, std::string f, int l, int c)
        : Stmt(StmtKind::Include, l, c), path(std::move(p)), folder(std::move(f)) {}
};

struct CallStmt : Stmt {
    CallExpr call; // a procedure call; the node's kind says Call
    // At the prompt, a bare name: when this variable is defined the entry
    // prints it instead of calling a procedure.
    VYR_VARIABLE *echo = nullptr;
    CallStmt(std::string name, int l, int c) : Stmt(StmtKind::Call, l, c), call(std::move(name), l, c) {}
};

struct IfStmt : Stmt {
    struct Branch {
        ExprPtr cond;
        Block body;
    };
    std::vector<Branch> branches; // IF, then each ELSE IF
    Block otherwise;              // ELSE
    IfStmt(int l, int c) : Stmt(StmtKind::If, l, c) {}
};

struct ForStmt : Stmt {
    VarRef var;
    ExprPtr first, last, step; // step may be null (1)
    Block body;
    ForStmt(VarRef v, int l, int c) : Stmt(StmtKind::For, l, c), var(v) {}
};

struct WhileStmt : Stmt {
    ExprPtr cond;
    Block body;
    WhileStmt(int l, int c) : Stmt(StmtKind::While, l, c) {}
};

struct TryStmt : Stmt {
    Block body;
    std::optional<VarRef> catch_var; // CATCH without a name keeps no error
    Block handler;
    TryStmt(int l, int c) : Stmt(StmtKind::Try, l, c) {}
};

struct JumpStmt : Stmt { // Break, Continue
    JumpStmt(StmtKind k, int l, int c) : Stmt(k, l, c) {}
};

// RETURN in a PRO, RETURN, value in a FUNCTION.
struct ReturnStmt : Stmt {
    ExprPtr value;
    ReturnStmt(int l, int c) : Stmt(StmtKind::Return, l, c) {}
};

// At the prompt, an entry that is an expression: prints its value.
struct EchoStmt : Stmt {
    ExprPtr value;
    EchoStmt(ExprPtr v, int l, int c) : Stmt(StmtKind::Echo, l, c), value(std::move(v)) {}
};

// ---- Routines of the program ---------------------------------------------

// PRO NAME, a, b, KEY=k ... END, or FUNCTION. Its variables are locals,
// numbered in the order below: the positional parameters, then the
// variables of the keyword parameters, then every other name the body uses.
struct RoutineDef {
    std::string name; // upper case
    bool is_function = false;
    int n_params = 0;
    std::vector<std::string> keywords; // upper case; keyword k sets local n_params + k
    std::vector<std::string> locals;   // upper case, for VYR_VarName
    Block body;
    std::string file; // the program's name (as in its location lines), the place of PRO
    int line = 0;
    int col = 0; // of the name
};

} // namespace vyr::interp
