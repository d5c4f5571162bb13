// Internal to the interpreter: the operators, element by element.
//
// A scalar combines with every element of an array; two arrays of the same
// number of elements combine one for one and the result takes the left
// one's shape; arrays of different counts broadcast (broadcast.h).
// Numbers combine in the higher of the two types (comparisons give BYTE 0
// or 1), integers wrap around, strings join with + and compare by bytes.
//
//     Scratch r;
//     binary_op(BinOp::Add, r.v, a, b);   // r.v = a + b; may throw rt::Error
#pragma once

#include "ast.h"
#include "broadcast.h"
#include "value.h"

namespace vyr::interp {

// out must be empty. Raises CONVERSION (strings with numbers, structures),
// SHAPE (shapes that do not broadcast), MATH (integer division by zero).
// spare_a (spare_b) is null or a itself (b itself), a computed value the
// caller gives up: the result may take over its storage, leaving it empty.
void binary_op(BinOp op, VYR_VARIABLE &out, const VYR_VARIABLE &a, const VYR_VARIABLE &b,
               VYR_VARIABLE *spare_a = nullptr, VYR_VARIABLE *spare_b = nullptr);

// Unary minus, keeping the type (the BYTE 5 gives 251); spare as above.
void negate(VYR_VARIABLE &out, const VYR_VARIABLE &a, VYR_VARIABLE *spare = nullptr);

// A tree of element-by-element operations on numeric arrays, evaluated in
// one pass a block at a time: a * 2.0F + 1.0F reads a once and writes only
// its result, where operation by operation it would make and walk an array
// per operation. Only operations that cannot fail join (no integer /, MOD
// or ^), on operands whose element counts agree or whose shapes broadcast
// (each operand is read where it lies, broadcast.h), so the pass raises no
// error and the order of errors is that of evaluating operation by
// operation, which the caller does for whatever does not join.
//
//     Fusion f;
//     int x = f.operand(a, nullptr), y = f.operand(two, nullptr);
//     int m = f.binary(BinOp::Mul, x, y);    // -1: compute it alone
//     f.run(m, out);
class Fusion {
public:
    static constexpr int max_nodes = 32;

    // v: a defined value that outlives the fusion; spare: v itself when the
    // caller gives it up (its storage may become the result's), else null.
    int operand(const VYR_VARIABLE &v, VYR_VARIABLE *spare);
    // The node of a op b, or -1 when it cannot join (the caller computes it
    // with binary_op on value(a) and value(b) and adds that as an operand).
    int binary(BinOp op, int a, int b);
    int negation(int a); // -1 when it cannot join
    // The value of node n: an operand's own value, else computed into
    // scratch (empty) by run. *spare is set to what the caller may give up:
    // an operand's spare, or scratch.
    const VYR_VARIABLE &value(int n, VYR_VARIABLE &scratch, VYR_VARIABLE **spare);
    // out (empty) = the value of node n, which is an operation.
    void run(int n, VYR_VARIABLE &out);
    int size() const { return n_; }

private:
    // No initializers: the table is made on every evaluation of a fused
    // expression, and add() sets each field of a node it fills.
    struct Node {
        BinOp op;
        bool neg;                   // a negation of a
        int a, b;                   // children; -1 for an operand
        int type;                   // of the value
        int calc;                   // the type it computes in (a comparison gives BYTE)
        bool array;
        bool broadcasts;            // an operation below combines arrays of different counts
        VYR_MEMINT count;
        Shape shape;                // of the value, when an array
        const VYR_VARIABLE *value;  // an operand's; null for an operation
        VYR_VARIABLE *spare;
        const char *data;           // an operand's elements, during run
        char *buf;                  // an operation's block, during run
        int leaf;                   // an array operand's place in the plan, during run
        bool moves;                 // during a block: the value has a block of elements, not one
    };
    Node nodes_[max_nodes];
    int n_ = 0;
    int add(const Node &n);
    void block(Node &n, char *r, VYR_MEMINT first, VYR_MEMINT len, const VYR_MEMINT *off);
};

// Whether a scalar counts as true: nonzero, or a non-empty string. what
// names the place for the error when v is no scalar ("the IF condition");
// array_hint, a sentence, follows it when v is an array.
bool truth(const VYR_VARIABLE &v, const char *what, const char *array_hint = nullptr);

const char *op_symbol(BinOp op);

} // namespace vyr::interp
