// Internal to the interpreter: the syntax tree the parser builds and the
// evaluator walks.
//
// Every node records where it starts. Names are resolved by the parser:
// a variable node points straight at its VYR_VARIABLE slot (see
// resolver.h), so the evaluator never looks a name up while running.
// Literals are made into constant host values once, at parse time.
#pragma once

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "runtime.h"
#include "vyr_host.h"

namespace vyr::interp {

struct Builtin;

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
    VYR_VARIABLE *var;
    VarExpr(VYR_VARIABLE *v, int l, int c) : Expr(ExprKind::Var, l, c), var(v) {}
};

// Group, Neg, Not.
struct UnaryExpr : Expr {
    ExprPtr operand;
    UnaryExpr(ExprKind k, ExprPtr e, int l, int c) : Expr(k, l, c), operand(std::move(e)) {
        depth = operand->depth + 1;
    }
};

// Binary (with op), And, Or.
struct BinaryExpr : Expr {
    BinOp op;
    ExprPtr lhs, rhs;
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
// the interpreter or a routine that a module registered.
struct CallTarget {
    const Builtin *builtin = nullptr;
    const rt::Routine *routine = nullptr;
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
    ArrayExpr(int l, int c) : Expr(ExprKind::Array, l, c) {}
};

// ---- Statements ----------------------------------------------------------

enum class StmtKind : uint8_t { Assign, AssignIndex, Call, If, For, While, Try, Break, Continue };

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
    VYR_VARIABLE *target;
    ExprPtr value;
    AssignStmt(VYR_VARIABLE *t, ExprPtr v, int l, int c)
        : Stmt(StmtKind::Assign, l, c), target(t), value(std::move(v)) {}
};

struct AssignIndexStmt : Stmt {
    VYR_VARIABLE *target;
    std::vector<Subscript> subs;
    ExprPtr value;
    AssignIndexStmt(VYR_VARIABLE *t, int l, int c) : Stmt(StmtKind::AssignIndex, l, c), target(t) {}
};

struct CallStmt : Stmt {
    CallExpr call; // a procedure call; the node's kind says Call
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
    VYR_VARIABLE *var;
    ExprPtr first, last, step; // step may be null (1)
    Block body;
    ForStmt(VYR_VARIABLE *v, int l, int c) : Stmt(StmtKind::For, l, c), var(v) {}
};

struct WhileStmt : Stmt {
    ExprPtr cond;
    Block body;
    WhileStmt(int l, int c) : Stmt(StmtKind::While, l, c) {}
};

struct TryStmt : Stmt {
    Block body;
    VYR_VARIABLE *catch_var = nullptr; // CATCH without a name keeps no error
    Block handler;
    TryStmt(int l, int c) : Stmt(StmtKind::Try, l, c) {}
};

struct JumpStmt : Stmt { // Break, Continue
    JumpStmt(StmtKind k, int l, int c) : Stmt(k, l, c) {}
};

} // namespace vyr::interp
