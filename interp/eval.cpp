// The evaluator: statements, expressions and calls (see eval.h).
//
// The operators live in ops.cpp and subscripting in subscript.cpp; this
// file walks the tree, decides what is passed to routines, and runs the
// control forms.
#include "eval.h"

#include <sys/resource.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <type_traits>
#include <utility>

#include "call_rule.h"
#include "include.h"
#include "interrupt.h"
#include "ops.h"
#include "print.h"
#include "globals.h"

namespace vyr::interp {

using rt::HostError;

void undefined_error(const VYR_VARIABLE &v) {
    if (!(v.flags & VYR_V_NOT_NAMED) && v.name)
        rt::raise(HostError::UNDEFINED, std::string("Variable ") + v.name + " is undefined.");
    rt::raise(HostError::UNDEFINED, "The value is undefined.");
}

namespace {

// A buffer of n elements of a plain type, on the stack for the usual small
// counts. The stack slots are left as they are: each is written before it is
// read, and clearing them would cost every routine call.
template <class T, size_t N> class SmallBuf {
    static_assert(std::is_trivially_copyable_v<T> && std::is_trivially_destructible_v<T>);

public:
    explicit SmallBuf(size_t n) : p_(local_) {
        if (n > N) {
            heap_ = std::make_unique<T[]>(n);
            p_ = heap_.get();
        }
    }
    SmallBuf(const SmallBuf &) = delete;
    SmallBuf &operator=(const SmallBuf &) = delete;
    T *data() { return p_; }
    T &operator[](size_t i) { return p_[i]; }

private:
    union {
        T local_[N];
    };
    std::unique_ptr<T[]> heap_;
    T *p_;
};

// The values computed for one call's arguments, freed when the call ends.
class ArgValues {
public:
    explicit ArgValues(size_t n) : buf_(n) {}
    ~ArgValues() {
        for (size_t i = 0; i < used_; i++) empty_value(buf_[i]);
    }
    VYR_VARIABLE &next() {
        VYR_VARIABLE &v = buf_[used_++];
        v = VYR_VARIABLE{};
        v.flags = VYR_V_CONST;
        return v;
    }

private:
    SmallBuf<VYR_VARIABLE, 8> buf_;
    size_t used_ = 0;
};

const VarExpr &as_var(const Expr &e) { return static_cast<const VarExpr &>(e); }

// The stack the routines of a program may use: half of what the system
// gives the main thread, which leaves room for the deepest expression
// below the last call.
std::uintptr_t stack_budget() {
    static const std::uintptr_t budget = [] {
        rlimit rl{};
        std::uintptr_t limit = std::uintptr_t(8) << 20;
        if (getrlimit(RLIMIT_STACK, &rl) == 0 && rl.rlim_cur != RLIM_INFINITY) limit = std::uintptr_t(rl.rlim_cur);
        return limit / 2;
    }();
    return budget;
}
const ConstExpr &as_const(const Expr &e) { return static_cast<const ConstExpr &>(e); }

// The loop variable takes the pass's value, in the loop's type.
void set_counter(VYR_VARIABLE &var, int type, int64_t value) {
    if (owns_memory(var)) rt::clear_value(var);
    var.type = uint8_t(type);
    switch (type) {
    case VYR_TYP_BYTE: var.value.c = uint8_t(value); break;
    case VYR_TYP_INT: var.value.i = int16_t(value); break;
    case VYR_TYP_LONG: var.value.l = int32_t(value); break;
    default: var.value.l64 = value; break;
    }
}

void set_counter(VYR_VARIABLE &var, int type, double value) {
    if (owns_memory(var)) rt::clear_value(var);
    var.type = uint8_t(type);
    if (type == VYR_TYP_FLOAT) var.value.f = float(value);
    else var.value.d = value;
}

const VYR_VARIABLE &loop_bound(const VYR_VARIABLE &v, const char *what) {
    if (v.flags & VYR_V_NOT_SCALAR)
        rt::raise(HostError::NOTSCALAR, std::string("The ") + what + " of FOR must be a scalar.");
    if (!is_numeric_type(v.type))
        rt::raise(HostError::CONVERSION,
                  std::string("The ") + what + " of FOR must be a number, not a " + std::string(rt::type_name(v.type)) + ".");
    return v;
}

// {NAME, CODE, TEXT} of a caught error.
void error_struct(VYR_VARIABLE &dst, const rt::Error &e) {
    static const std::string names[3] = {"NAME", "CODE", "TEXT"};
    struct Values {
        VYR_VARIABLE v[3]{};
        ~Values() {
            for (VYR_VARIABLE &x : v) empty_value(x);
        }
    } vals;
    rt::set_string(vals.v[0], e.name);
    set_number<int32_t>(vals.v[1], e.code);
    rt::set_string(vals.v[2], e.text);
    rt::make_struct(dst, names, vals.v, 3);
}

} // namespace

// A routine of the program at work: its locals, and where a FUNCTION's
// RETURN puts the value.
struct Evaluator::Frame {
    const RoutineDef &routine;
    VYR_VARIABLE **slots; // own[i], or the caller's variable passed by reference
    VYR_VARIABLE *own;
    VYR_VARIABLE *result;
};

Evaluator::Evaluator(Session &s, std::string_view name)
    : session_(s), name_(name), stack_base_(reinterpret_cast<std::uintptr_t>(__builtin_frame_address(0))) {}

void Evaluator::run(const Block &body) {
    try {
        block(body);
    } catch (rt::Error &e) {
        if (is_interrupt(e)) throw;
        if (!name_.empty()) trace_.push_back(Place{nullptr, line_});
        e.text += location_lines();
        throw;
    }
}

// One line per level, innermost first. A line repeated more than three
// times over (a routine that calls itself from one place) is written three
// times and then counted.
std::string Evaluator::location_lines() const {
    std::string out, last;
    int repeats = 0;
    auto flush = [&] {
        if (repeats > 3) out += "\n(the line above repeats " + std::to_string(repeats - 3) + " more times)";
    };
    for (const Place &p : trace_) {
        std::string line = "at " + (p.routine ? p.routine->file : !p.file.empty() ? p.file : name_) + ":" +
                           std::to_string(p.line);
        if (p.routine) line += " in " + p.routine->name;
        if (line == last) {
            if (++repeats <= 3) out += "\n" + line;
            continue;
        }
        flush();
        out += "\n" + line;
        last = std::move(line);
        repeats = 1;
    }
    flush();
    return out;
}

VYR_VARIABLE &Evaluator::var(const VarRef &r) { return r.global ? *r.global : *frame_->slots[r.local]; }

// A parameter passed by reference is the caller's variable, but the
// routine's text names it by the parameter's name.
void Evaluator::undefined_var(const VarRef &r) {
    if (r.global) undefined_error(*r.global);
    rt::raise(HostError::UNDEFINED, "Variable " + frame_->routine.locals[size_t(r.local)] + " is undefined.");
}

// ---- Statements --------------------------------------------------------------

// Inlined into the loops: as a call of its own it costs a scalar FOR loop a
// twentieth of its time, and the compiler stopped inlining it once eval.cpp
// grew.
[[gnu::always_inline]] inline Evaluator::Flow Evaluator::block(const Block &b) {
    for (const StmtPtr &s : b) {
        Flow f = exec(*s);
        if (f != Flow::Next) return f;
    }
    return Flow::Next;
}

Evaluator::Flow Evaluator::exec(const Stmt &s) {
    line_ = s.line;
    switch (s.kind) {
    case StmtKind::Assign: {
        const auto &a = static_cast<const AssignStmt &>(s);
        assign(var(a.target), *a.value);
        return Flow::Next;
    }
    case StmtKind::AssignIndex: assign_index(static_cast<const AssignIndexStmt &>(s)); return Flow::Next;
    case StmtKind::AssignField: assign_field(static_cast<const AssignFieldStmt &>(s)); return Flow::Next;
    case StmtKind::Include: include(static_cast<const IncludeStmt &>(s)); return Flow::Next;
    case StmtKind::Call: {
        const auto &c = static_cast<const CallStmt &>(s);
        if (c.echo && c.echo->type != VYR_TYP_UNDEF) {
            echo(*c.echo);
            return Flow::Next;
        }
        // A name typed at the prompt that is neither a variable with a value
        // nor a routine: the error of a procedure call, saying both.
        if (c.echo && !c.call.target.builtin && !c.call.target.routine && !c.call.target.own) {
            const std::string &n = c.call.name;
            bool routine = false;
            for (bool fn : {false, true})
                routine = routine || find_builtin(n, fn) || rt::find_routine(n, fn) || session_.routines->find(n, fn);
            if (!routine)
                rt::raise(HostError::NOROUTINE,
                          "Procedure " + n + " is not defined, and no variable " + n + " has a value.");
        }
        call(c.call, false, nullptr);
        return Flow::Next;
    }
    case StmtKind::Echo: {
        Scratch v;
        echo(*operand(*static_cast<const EchoStmt &>(s).value, v.v));
        return Flow::Next;
    }
    case StmtKind::Return: return exec_return(static_cast<const ReturnStmt &>(s));
    case StmtKind::If: return exec_if(static_cast<const IfStmt &>(s));
    case StmtKind::For: return exec_for(static_cast<const ForStmt &>(s));
    case StmtKind::While: return exec_while(static_cast<const WhileStmt &>(s));
    case StmtKind::Try: return exec_try(static_cast<const TryStmt &>(s));
    case StmtKind::Break: return Flow::Break;
    case StmtKind::Continue: return Flow::Continue;
    }
    return Flow::Next;
}

// At the prompt a value shows as PRINT writes it, a large array as a
// summary.
void Evaluator::echo(const VYR_VARIABLE &v) {
    if (!wants_summary(v)) {
        const VYR_VARIABLE *one = &v;
        print_values(&one, 1);
        return;
    }
    std::string text;
    append_summary(text, v);
    text += '\n';
    std::fwrite(text.data(), 1, text.size(), stdout);
}

void Evaluator::assign(VYR_VARIABLE &target, const Expr &e) {
    if (e.kind == ExprKind::Var || e.kind == ExprKind::Const) {
        Scratch unused;
        const VYR_VARIABLE *src = operand(e, unused.v);
        if (src != &target) copy_into(target, *src);
        return;
    }
    Scratch s;
    eval(e, s.v);
    move_into(target, s.v);
}

void Evaluator::assign_index(const AssignIndexStmt &s) {
    Scratch vs;
    const VYR_VARIABLE &value = *operand(*s.value, vs.v);
    VYR_VARIABLE &target = var(s.target);
    if (target.type == VYR_TYP_UNDEF) undefined_var(s.target);
    SubValue subs[VYR_MAX_ARRAY_DIM];
    Scratch held[VYR_MAX_ARRAY_DIM];
    int n = subscripts(s.subs, subs, held);
    // x[x] = ...: the indices are read while x changes, so they go first.
    for (int k = 0; k < n; k++)
        if (subs[k].list == &target) {
            copy_into(held[k].v, target);
            subs[k].list = &held[k].v;
        }
    store(target, select(target, subs, n), value);
}

// s.NAME = value replaces the field's value, whatever its type or shape.
void Evaluator::assign_field(const AssignFieldStmt &s) {
    Scratch vs;
    const VYR_VARIABLE &value = *operand(*s.value, vs.v);
    VYR_VARIABLE &target = var(s.target);
    if (target.type == VYR_TYP_UNDEF) undefined_var(s.target);
    if (!is_struct(target))
        rt::raise(HostError::CONVERSION, value_label(target, true) + " is not a structure, so it has no field " +
                                             s.field + " to assign.");
    // Only a one-element structure, as the language makes them: the field
    // of the other elements would be lost when the structure is made anew.
    if (element_count(target) != 1)
        rt::raise(HostError::SUBSCRIPT, value_label(target, true) + " holds " + std::to_string(element_count(target)) +
                                            " structures; a field is assigned in a structure of one element.");
    VYR_StructDefPtr d = target.value.s.sdef;
    int i = rt::struct_field_index(d, s.field);
    if (i < 0) {
        std::string names;
        for (int k = 0, n = rt::struct_field_count(d); k < n; k++)
            names += (k ? ", " : "") + std::string(rt::struct_field_name(d, k));
        rt::raise(HostError::SUBSCRIPT, value_label(target, true) + " has no field " + s.field + "; its fields are " +
                                            names + " (ADD_FIELD makes a new one).");
    }
    if (is_struct(value))
        rt::raise(HostError::CONVERSION, "A field holds numbers or strings; " + value_label(value) + " is a structure.");
    rt::struct_set_field(target, i, value);
}

// INCLUDE runs the file's statements here, at the main level, once.
void Evaluator::include(const IncludeStmt &s) {
    Included inc;
    if (!load_include(session_, s, &inc)) return;
    try {
        block(inc.program.body);
    } catch (rt::Error &e) {
        if (!is_interrupt(e)) trace_.push_back(Place{nullptr, line_, inc.name});
        line_ = s.line;
        throw;
    }
    line_ = s.line;
}

bool Evaluator::condition(const Expr &e, const char *what, const char *array_hint) {
    Scratch s;
    return truth(*operand(e, s.v), what, array_hint);
}

Evaluator::Flow Evaluator::exec_if(const IfStmt &s) {
    for (const IfStmt::Branch &b : s.branches)
        if (condition(*b.cond, "The IF condition")) return block(b.body);
    return block(s.otherwise);
}

Evaluator::Flow Evaluator::exec_while(const WhileStmt &s) {
    while (condition(*s.cond, "The WHILE condition")) {
        Flow f = block(s.body);
        if (f == Flow::Return) return f;
        if (f == Flow::Break) break;
        poll_interrupt();
        line_ = s.line;
    }
    return Flow::Next;
}

// FOR counts from first to last inclusive by step in the type of first and
// last combined. The number of passes is fixed before the first one, so
// neither wrap-around at the end of an integer type nor an assignment to the
// loop variable in the body can make the loop run forever.
Evaluator::Flow Evaluator::exec_for(const ForStmt &s) {
    Scratch fs, ls, ss;
    const VYR_VARIABLE &first = loop_bound(*operand(*s.first, fs.v), "first value");
    const VYR_VARIABLE &last = loop_bound(*operand(*s.last, ls.v), "last value");
    int type = higher_type(first.type, last.type);
    const VYR_VARIABLE *step = s.step ? &loop_bound(*operand(*s.step, ss.v), "step") : nullptr;
    VYR_VARIABLE &var = this->var(s.var);

    if (is_integer_type(type)) {
        // The step as a whole number with its sign, whatever the loop's type:
        // FOR b = 10B, 0B, -1 counts down although a BYTE has no -1.
        int64_t f = scalar_as<int64_t>(first), l = scalar_as<int64_t>(last);
        int64_t st = step ? scalar_as<int64_t>(*step) : 1;
        if (st == 0 && step && !is_integer_type(step->type))
            rt::raise(HostError::MATH, "The step of FOR is " + rt::scalar_text(step->type, step->value) +
                                           ", which is 0 in the loop's type " + std::string(rt::type_name(type)) +
                                           ".");
        if (st == 0) rt::raise(HostError::MATH, "The step of FOR is 0.");
        if (st > 0 ? f > l : f < l) return Flow::Next;
        uint64_t span = st > 0 ? uint64_t(l) - uint64_t(f) : uint64_t(f) - uint64_t(l);
        uint64_t stride = st > 0 ? uint64_t(st) : uint64_t(0) - uint64_t(st);
        uint64_t last_pass = span / stride;
        int64_t value = f;
        for (uint64_t k = 0;; k++) {
            set_counter(var, type, value);
            Flow f = block(s.body);
            if (f == Flow::Return) return f;
            if (f == Flow::Break || k == last_pass) break;
            poll_interrupt();
            value = int64_t(uint64_t(value) + uint64_t(st));
        }
        return Flow::Next;
    }

    // Floating: pass k takes first + k * step, which does not drift as a
    // running sum would; a step too small to move the value ends the loop.
    auto in_type = [&](double x) { return type == VYR_TYP_FLOAT ? double(from_float<float>(x)) : x; };
    double f = in_type(scalar_as<double>(first)), l = in_type(scalar_as<double>(last));
    double st = step ? in_type(scalar_as<double>(*step)) : 1.0;
    if (st == 0) rt::raise(HostError::MATH, "The step of FOR is 0.");
    double prev = 0;
    for (uint64_t k = 0;; k++) {
        double v = in_type(f + double(k) * st);
        if (st > 0 ? !(v <= l) : !(v >= l)) break;
        if (k > 0 && v == prev) break;
        set_counter(var, type, v);
        Flow f = block(s.body);
        if (f == Flow::Return) return f;
        if (f == Flow::Break) break;
        poll_interrupt();
        prev = v;
    }
    return Flow::Next;
}

// The CATCH block runs after the C++ handler has finished, so that an
// error inside it is an ordinary new error. An interrupt passes: Ctrl-C
// means stop, not a failure for the program to handle.
Evaluator::Flow Evaluator::exec_try(const TryStmt &s) {
    rt::Error caught;
    size_t levels = trace_.size();
    try {
        return block(s.body);
    } catch (rt::Error &e) {
        if (is_interrupt(e)) throw;
        caught = std::move(e);
    }
    trace_.resize(levels);
    if (s.catch_var) error_struct(var(*s.catch_var), caught);
    return block(s.handler);
}

// ---- Expressions -------------------------------------------------------------

const VYR_VARIABLE *Evaluator::operand(const Expr &e, VYR_VARIABLE &scratch) {
    if (e.kind == ExprKind::Var) {
        const VYR_VARIABLE *v = &var(as_var(e).var);
        if (v->type == VYR_TYP_UNDEF) undefined_var(as_var(e).var);
        return v;
    }
    if (e.kind == ExprKind::Const) return &as_const(e).value;
    if (e.kind == ExprKind::Group) return operand(*static_cast<const UnaryExpr &>(e).operand, scratch);
    eval(e, scratch);
    if (scratch.type == VYR_TYP_UNDEF) undefined_error(scratch);
    return &scratch;
}

void Evaluator::eval(const Expr &e, VYR_VARIABLE &out) {
    switch (e.kind) {
    case ExprKind::Const: copy_into(out, as_const(e).value); return;
    case ExprKind::Var:
    case ExprKind::Group: {
        Scratch unused;
        copy_into(out, *operand(e, unused.v));
        return;
    }
    case ExprKind::Neg: {
        if (static_cast<const UnaryExpr &>(e).probe.n != 0 && several_operations(e)) {
            fused(e, out);
            return;
        }
        Scratch s;
        const VYR_VARIABLE &x = *operand(*static_cast<const UnaryExpr &>(e).operand, s.v);
        negate(out, x, &x == &s.v ? &s.v : nullptr);
        return;
    }
    case ExprKind::Not:
        set_number<uint8_t>(out, !condition(*static_cast<const UnaryExpr &>(e).operand, "The operand of NOT",
                                            " To negate a mask element by element, compare it: m == 0."));
        return;
    case ExprKind::And: {
        const auto &b = static_cast<const BinaryExpr &>(e);
        const char *hint = " To combine masks element by element, multiply them: (a > 0) * (b < 5).";
        bool r = condition(*b.lhs, "An operand of AND", hint) && condition(*b.rhs, "An operand of AND", hint);
        set_number<uint8_t>(out, r);
        return;
    }
    case ExprKind::Or: {
        const auto &b = static_cast<const BinaryExpr &>(e);
        const char *hint =
            " To combine masks element by element, add them: (a > 0) + (b < 5), nonzero where either holds.";
        bool r = condition(*b.lhs, "An operand of OR", hint) || condition(*b.rhs, "An operand of OR", hint);
        set_number<uint8_t>(out, r);
        return;
    }
    case ExprKind::Binary: {
        if (static_cast<const BinaryExpr &>(e).probe.n != 0 && several_operations(e)) {
            fused(e, out);
            return;
        }
        const auto &b = static_cast<const BinaryExpr &>(e);
        Scratch sa, sb;
        const VYR_VARIABLE *xp = operand(*b.lhs, sa.v);
        if (b.rhs_stores != 0 && xp != &sa.v && rhs_may_store(b)) { // the left operand's value is taken first
            copy_into(sa.v, *xp);
            xp = &sa.v;
        }
        const VYR_VARIABLE &x = *xp;
        const VYR_VARIABLE &y = *operand(*b.rhs, sb.v);
        binary_op(b.op, out, x, y, &x == &sa.v ? &sa.v : nullptr, &y == &sb.v ? &sb.v : nullptr);
        return;
    }
    case ExprKind::Call: call(static_cast<const CallExpr &>(e), true, &out); return;
    case ExprKind::Index: index(static_cast<const IndexExpr &>(e), out); return;
    case ExprKind::Field: field(static_cast<const FieldExpr &>(e), out); return;
    case ExprKind::Array: array(static_cast<const ArrayExpr &>(e), out); return;
    }
}

// ---- Element operations in one pass -------------------------------------------

namespace {

inline const Expr &ungrouped(const Expr &e) {
    const Expr *x = &e;
    while (x->kind == ExprKind::Group) x = static_cast<const UnaryExpr *>(x)->operand.get();
    return *x;
}

bool is_operation(const Expr &e) {
    ExprKind k = ungrouped(e).kind;
    return k == ExprKind::Binary || k == ExprKind::Neg;
}

// The operands of an operation (none for anything else), groups removed.
inline int operands_of(const Expr &e, const Expr **out) {
    if (e.kind == ExprKind::Neg) {
        out[0] = &ungrouped(*static_cast<const UnaryExpr &>(e).operand);
        return 1;
    }
    if (e.kind != ExprKind::Binary) return 0;
    const auto &b = static_cast<const BinaryExpr &>(e);
    out[0] = &ungrouped(*b.lhs);
    out[1] = &ungrouped(*b.rhs);
    return 2;
}

// Whether evaluating e may store into a variable: e holds a call that
// hands a routine a plain name (which the routine gets by reference), and
// the routine is not a built-in that only reads its arguments (its row says
// whether it stores into them); one that yields may be a program's own
// routine.
bool may_store(const Expr &e) {
    switch (e.kind) {
    case ExprKind::Const:
    case ExprKind::Var: return false;
    case ExprKind::Group:
    case ExprKind::Neg:
    case ExprKind::Not: return may_store(*static_cast<const UnaryExpr &>(e).operand);
    case ExprKind::Binary:
    case ExprKind::And:
    case ExprKind::Or: {
        const auto &b = static_cast<const BinaryExpr &>(e);
        return may_store(*b.lhs) || may_store(*b.rhs);
    }
    case ExprKind::Call: {
        const auto &c = static_cast<const CallExpr &>(e);
        const Builtin *b = find_builtin(c.name, true);
        bool reads_only = b && !b->yields && !b->stores;
        for (const Arg &a : c.args) {
            if (!reads_only && a.value->kind == ExprKind::Var) return true;
            if (may_store(*a.value)) return true;
        }
        return false;
    }
    case ExprKind::Index: {
        const auto &x = static_cast<const IndexExpr &>(e);
        if (may_store(*x.base)) return true;
        for (const Subscript &s : x.subs)
            if ((s.lo && may_store(*s.lo)) || (s.hi && may_store(*s.hi))) return true;
        return false;
    }
    case ExprKind::Field: return may_store(*static_cast<const FieldExpr &>(e).base);
    case ExprKind::Array:
        for (const ExprPtr &x : static_cast<const ArrayExpr &>(e).elems)
            if (may_store(*x)) return true;
        return false;
    }
    return false;
}

} // namespace

// Whether the right operand of b may change a variable that the left one
// reads (f(a) in a * 2 + f(a) may resize a): then the left operand is taken
// as a value of its own before the right one runs, as evaluating from left
// to right means. Found once per expression.
bool Evaluator::rhs_may_store(const BinaryExpr &b) {
    if (b.rhs_stores < 0) b.rhs_stores = may_store(*b.rhs);
    return b.rhs_stores;
}

// An operation with another one as an operand (a * 2 + 1, -(a * b)), where
// a variable among the operands, or among its operands' operands, holds an
// array now: the sign that fusing pays. A scalar expression would only pay
// for the bookkeeping (three times its own cost); the variables to look at
// are found once per expression, so that a scalar loop pays almost nothing
// (and one with none to look at, probe.n 0, is not even called for).
bool Evaluator::several_operations(const Expr &e) {
    FusionProbe &p = e.kind == ExprKind::Neg ? static_cast<const UnaryExpr &>(e).probe
                                             : static_cast<const BinaryExpr &>(e).probe;
    if (p.n < 0) {
        p.n = 0;
        const Expr *ops[2], *inner[2];
        int n = operands_of(e, ops);
        bool several = false;
        for (int i = 0; i < n; i++) several = several || is_operation(*ops[i]);
        auto probe = [&](const Expr &x) {
            if (x.kind == ExprKind::Var && p.n < 4) p.vars[p.n++] = &static_cast<const VarExpr &>(x).var;
        };
        for (int i = 0; i < n && several; i++) {
            probe(*ops[i]);
            for (int k = 0, m = operands_of(*ops[i], inner); k < m; k++) probe(*inner[k]);
        }
    }
    for (int k = 0; k < p.n; k++) {
        const VarRef &r = *p.vars[k];
        if (is_array(r.global ? *r.global : var(r))) return true;
    }
    return false;
}

// The values computed for a fused expression: its operands that are no
// variables, and what was computed alone. Plain slots, so that a scalar
// expression pays nothing for the ones it does not use.
class Evaluator::Pool {
public:
    Pool() {}
    Pool(const Pool &) = delete;
    Pool &operator=(const Pool &) = delete;
    ~Pool() {
        for (int i = 0; i < used_; i++) empty_value(v_[i]);
    }
    VYR_VARIABLE &next() {
        VYR_VARIABLE &v = v_[used_++];
        v = VYR_VARIABLE{};
        v.flags = VYR_V_CONST;
        return v;
    }

private:
    VYR_VARIABLE v_[3 * Fusion::max_nodes];
    int used_ = 0;
};

// Kept out of line: its tables would otherwise weigh on every evaluation.
[[gnu::noinline]] void Evaluator::fused(const Expr &e, VYR_VARIABLE &out) {
    Fusion f;
    Pool pool;
    int root = fuse(e, f, pool, Fusion::max_nodes);
    VYR_VARIABLE *spare;
    const VYR_VARIABLE &v = f.value(root, out, &spare);
    if (&v == &out) return;
    if (spare) move_into(out, *spare);
    else copy_into(out, v);
}

// Adds e to f within budget nodes, children first: operations that can join
// the pass as nodes, the rest evaluated as they would be alone, in the same
// order, so that the same error comes first.
int Evaluator::fuse(const Expr &e, Fusion &f, Pool &pool, int budget) {
    const Expr &x = ungrouped(e);
    if (x.kind == ExprKind::Binary && budget >= 3) {
        const auto &b = static_cast<const BinaryExpr &>(x);
        int before = f.size();
        int l;
        if (rhs_may_store(b)) { // the left operand as a whole value, before the right runs
            VYR_VARIABLE &s = pool.next();
            const VYR_VARIABLE *v = operand(*b.lhs, s);
            if (v != &s) copy_into(s, *v);
            l = f.operand(s, &s);
        } else {
            l = fuse(*b.lhs, f, pool, budget - 2);
        }
        int r = fuse(*b.rhs, f, pool, budget - 1 - (f.size() - before));
        int n = f.binary(b.op, l, r);
        if (n >= 0) return n;
        VYR_VARIABLE *sl, *sr;
        const VYR_VARIABLE &vl = f.value(l, pool.next(), &sl);
        const VYR_VARIABLE &vr = f.value(r, pool.next(), &sr);
        VYR_VARIABLE &res = pool.next();
        binary_op(b.op, res, vl, vr, sl, sr);
        return f.operand(res, &res);
    }
    if (x.kind == ExprKind::Neg && budget >= 2) {
        int c = fuse(*static_cast<const UnaryExpr &>(x).operand, f, pool, budget - 1);
        int n = f.negation(c);
        if (n >= 0) return n;
        VYR_VARIABLE *sc;
        const VYR_VARIABLE &vc = f.value(c, pool.next(), &sc);
        VYR_VARIABLE &res = pool.next();
        negate(res, vc, sc);
        return f.operand(res, &res);
    }
    VYR_VARIABLE &s = pool.next();
    const VYR_VARIABLE *v = operand(x, s);
    return f.operand(*v, v == &s ? &s : nullptr);
}

// ---- Calls -------------------------------------------------------------------

namespace {

// variable: the value of a variable of the call's name, when it has one
// (x(1) written for x[1]), else null.
void resolve(const CallExpr &c, bool is_function, const Routines *own, const VYR_VARIABLE *variable) {
    const Builtin *b = find_builtin(c.name, is_function);
    if (b && !(b->yields && own && own->find(c.name, is_function))) {
        c.target.builtin = b;
        return;
    }
    if (const rt::Routine *r = rt::find_routine(c.name, is_function)) {
        c.target.routine = r;
        return;
    }
    if (const RoutineDef *d = own ? own->find(c.name, is_function) : nullptr) {
        c.target.own = d;
        return;
    }
    if (find_builtin(c.name, !is_function) || rt::find_routine(c.name, !is_function) ||
        (own && own->find(c.name, !is_function))) {
        if (is_function)
            rt::raise(HostError::NOROUTINE,
                      c.name + " is a procedure, not a function; call it as " + c.name + ", arg, ...");
        rt::raise(HostError::NOROUTINE,
                  c.name + " is a function, not a procedure; use its value, as in x = " + c.name + "(...)");
    }
    if (is_function && variable)
        rt::raise(HostError::NOROUTINE, "Function " + c.name + " is not defined; " + c.name +
                                            " is a variable, whose elements are taken with brackets: " + c.name +
                                            "[...].");
    rt::raise(HostError::NOROUTINE, std::string(is_function ? "Function " : "Procedure ") + c.name + " is not defined.");
}

} // namespace

// The variable of that name at the current level when it has a value, else
// null.
const VYR_VARIABLE *Evaluator::named(const std::string &upper) {
    const VYR_VARIABLE *v = nullptr;
    if (frame_) {
        const std::vector<std::string> &l = frame_->routine.locals;
        auto it = std::find(l.begin(), l.end(), upper);
        if (it != l.end()) v = frame_->slots[it - l.begin()];
    } else if (session_.globals) {
        v = session_.globals->find(upper);
    }
    return v && v->type != VYR_TYP_UNDEF ? v : nullptr;
}

// A plain name is passed as the variable itself (defined or not), a literal
// as its constant, anything else as a value computed for the call; both of
// the latter are flagged VYR_V_CONST.
void Evaluator::call(const CallExpr &c, bool is_function, VYR_VARIABLE *result) {
    poll_interrupt();
    if (!c.target.builtin && !c.target.routine && !c.target.own)
        resolve(c, is_function, session_.routines, named(c.name));
    if (c.target.own) {
        call_own(*c.target.own, c, result);
        return;
    }
    size_t n = c.args.size();
    SmallBuf<VYR_VPTR, 8> argv(n);
    SmallBuf<rt::KeywordArg, 8> kws(n);
    ArgValues values(n);
    int np = 0, nk = 0;
    for (const Arg &a : c.args) {
        const Expr &e = *a.value;
        VYR_VPTR p;
        if (e.kind == ExprKind::Var) {
            p = &var(as_var(e).var);
        } else if (e.kind == ExprKind::Const) {
            p = const_cast<VYR_VPTR>(&as_const(e).value);
        } else {
            p = &values.next();
            eval(e, *p);
        }
        if (a.keyword.empty()) argv[size_t(np++)] = p;
        else kws[size_t(nk++)] = rt::KeywordArg{a.keyword, p};
    }
    if (c.target.builtin) call_builtin(*c.target.builtin, session_, CallArgs{np, argv.data(), kws.data(), nk}, result);
    else rt::call_routine(*c.target.routine, np, argv.data(), kws.data(), nk, result);
}

namespace {

// What a call of r may give it: as many positional arguments as it has
// parameters, and its keywords.
rt::Signature signature_of(const RoutineDef &r) { return {r.name, 0, r.n_params, !r.keywords.empty()}; }

// The index in r's keywords of the one that given names, by the one rule of
// every routine's keywords (call_rule.h); for a routine without keywords,
// the error that it takes none.
size_t own_keyword(const RoutineDef &r, int n_positional, const std::string &given) {
    if (r.keywords.empty()) rt::check_call(signature_of(r), n_positional, 1, given);
    return size_t(rt::match_keyword(r.name + ": ", given, int(r.keywords.size()), [&r](int i) {
        return rt::KeywordEntry{r.keywords[size_t(i)], true};
    }));
}

// The locals of one call, freed when it ends.
class Locals {
public:
    explicit Locals(const RoutineDef &r) : n_(r.locals.size()), own_(n_), slots_(n_), given_(n_) {
        for (size_t i = 0; i < n_; i++) {
            own_[i] = VYR_VARIABLE{};
            own_[i].type = VYR_TYP_UNDEF;
            own_[i].name = r.locals[i].c_str();
            slots_[i] = &own_[i];
            given_[i] = false;
        }
    }
    ~Locals() {
        for (size_t i = 0; i < n_; i++) empty_value(own_[i]);
    }
    Locals(const Locals &) = delete;
    Locals &operator=(const Locals &) = delete;

    VYR_VARIABLE *own() { return own_.data(); }
    VYR_VARIABLE **slots() { return slots_.data(); }
    // Marks local i as given; false when it was already.
    bool give(size_t i) { return !std::exchange(given_[i], true); }

private:
    size_t n_;
    SmallBuf<VYR_VARIABLE, 16> own_;
    SmallBuf<VYR_VARIABLE *, 16> slots_;
    SmallBuf<bool, 16> given_;
};

} // namespace

// The arguments are bound in the caller's frame: a plain name makes the
// parameter that very variable, anything else gives the parameter its
// value. Then the body runs in a frame of its own; an error that leaves it
// notes the line it left.
void Evaluator::call_own(const RoutineDef &r, const CallExpr &c, VYR_VARIABLE *result) {
    // The count first; a keyword is matched when its turn comes, after the
    // arguments before it.
    rt::check_call(signature_of(r), c.n_positional, 0, "");
    auto here = reinterpret_cast<std::uintptr_t>(__builtin_frame_address(0));
    if (depth_ >= max_call_depth || stack_base_ - here > stack_budget())
        rt::raise(HostError::RECURSION, "Calls of the program's routines nest too deeply at the call of " + r.name +
                                            " (at most " + std::to_string(max_call_depth) + " levels).");
    Locals locals(r);
    int p = 0;
    for (const Arg &a : c.args) {
        size_t i = a.keyword.empty() ? size_t(p++) : size_t(r.n_params) + own_keyword(r, c.n_positional, a.keyword);
        if (!locals.give(i)) rt::repeated_keyword(r.name + ": ", r.keywords[i - size_t(r.n_params)]);
        const Expr &e = *a.value;
        if (e.kind == ExprKind::Var) locals.slots()[i] = &var(as_var(e).var);
        else if (e.kind == ExprKind::Const) copy_into(locals.own()[i], as_const(e).value);
        else eval(e, locals.own()[i]);
    }

    Frame frame{r, locals.slots(), locals.own(), result};
    {
        struct Restore {
            Evaluator &ev;
            Frame *frame;
            int line;
            Session::Locals locals;
            ~Restore() {
                ev.frame_ = frame;
                ev.line_ = line;
                ev.depth_--;
                ev.session_.locals = locals;
            }
        } restore{*this, frame_, line_, session_.locals};
        frame_ = &frame;
        depth_++;
        session_.locals = Session::Locals{r.locals.data(), locals.slots(), r.locals.size()};
        try {
            block(r.body);
        } catch (rt::Error &) {
            trace_.push_back(Place{&r, line_});
            throw;
        }
    }
    if (r.is_function && result && result->type == VYR_TYP_UNDEF)
        rt::raise(HostError::UNDEFINED, "FUNCTION " + r.name + " ended without RETURN, value; its call has no value.");
}

// RETURN, value puts the value where the call wants it: a local of the
// frame is moved there (it ends with the call), anything else copied.
Evaluator::Flow Evaluator::exec_return(const ReturnStmt &s) {
    if (!s.value) return Flow::Return;
    VYR_VARIABLE &out = *frame_->result;
    const Expr &e = *s.value;
    if (e.kind == ExprKind::Var) {
        const VarRef &ref = as_var(e).var;
        if (!ref.global && frame_->slots[ref.local] == &frame_->own[ref.local]) {
            VYR_VARIABLE &local = frame_->own[ref.local];
            if (local.type == VYR_TYP_UNDEF) undefined_error(local);
            move_into(out, local);
            return Flow::Return;
        }
    }
    eval(e, out);
    return Flow::Return;
}

// ---- Subscripts and fields ---------------------------------------------------

// A subscript's value: an index, or (list allowed) an array of indices,
// which stays in held while the subscript is in use.
int64_t Evaluator::subscript_value(const Expr &e, VYR_VARIABLE &held, const VYR_VARIABLE **list) {
    const VYR_VARIABLE &v = *operand(e, held);
    if (!is_number(v)) {
        if (list && is_array(v) && is_numeric_type(v.type)) {
            *list = &v;
            return 0;
        }
        if (!list && (v.flags & VYR_V_NOT_SCALAR)) rt::raise(HostError::SUBSCRIPT, "A range bound must be a scalar.");
        if (v.flags & VYR_V_NOT_SCALAR)
            rt::raise(HostError::SUBSCRIPT, "A subscript must be a number or an array of numbers, not a " +
                                                std::string(is_struct(v) ? "structure" : rt::type_name(v.type)) + ".");
        rt::raise(HostError::SUBSCRIPT,
                  "A subscript must be a number, not a " + std::string(rt::type_name(v.type)) + ".");
    }
    if (v.type == VYR_TYP_FLOAT) return float_index(v.value.f);
    if (v.type == VYR_TYP_DOUBLE) return float_index(v.value.d);
    return scalar_as<int64_t>(v);
}

int Evaluator::subscripts(const std::vector<Subscript> &subs, SubValue *out, Scratch *held) {
    if (subs.size() > VYR_MAX_ARRAY_DIM)
        rt::raise(HostError::SUBSCRIPT, std::to_string(subs.size()) + " subscripts given; an array has at most 8 dimensions.");
    for (size_t k = 0; k < subs.size(); k++) {
        const Subscript &s = subs[k];
        SubValue &v = out[k];
        v.range = s.kind == Subscript::Range;
        v.lo_given = !v.range || s.lo;
        v.hi_given = v.range && s.hi;
        Scratch bound;
        if (v.lo_given) v.lo = subscript_value(*s.lo, v.range ? bound.v : held[k].v, v.range ? nullptr : &v.list);
        if (v.hi_given) v.hi = subscript_value(*s.hi, bound.v, nullptr);
    }
    return int(subs.size());
}

void Evaluator::index(const IndexExpr &e, VYR_VARIABLE &out) {
    Scratch bs;
    const VYR_VARIABLE &base = *operand(*e.base, bs.v);
    if (is_struct(base)) rt::raise(HostError::SUBSCRIPT, value_label(base, true) + " is a structure and cannot be subscripted.");
    SubValue subs[VYR_MAX_ARRAY_DIM];
    Scratch held[VYR_MAX_ARRAY_DIM];
    int n = subscripts(e.subs, subs, held);
    extract(out, base, select(base, subs, n));
}

void Evaluator::field(const FieldExpr &e, VYR_VARIABLE &out) {
    Scratch bs;
    const VYR_VARIABLE &base = *operand(*e.base, bs.v);
    if (!is_struct(base))
        rt::raise(HostError::CONVERSION, value_label(base, true) + " is not a structure, so it has no field " + e.field + ".");
    VYR_StructDefPtr d = base.value.s.sdef;
    // The index found last time holds while the definition is the same one
    // (a freed definition's address may come back for another, hence the
    // name check).
    int i = e.cached_index;
    if (e.cached_sdef != d || i < 0 || i >= rt::struct_field_count(d) || rt::struct_field_name(d, i) != e.field) {
        i = rt::struct_field_index(d, e.field);
        if (i < 0) {
            std::string names;
            for (int k = 0, n = rt::struct_field_count(d); k < n; k++)
                names += (k ? ", " : "") + std::string(rt::struct_field_name(d, k));
            rt::raise(HostError::SUBSCRIPT, value_label(base, true) + " has no field " + e.field + "; its fields are " + names + ".");
        }
        e.cached_sdef = d;
        e.cached_index = i;
    }
    rt::struct_get_field(out, base, i);
}

// [a, b, c]: scalars make a vector, arrays of one shape gain a last
// dimension, and vectors of other lengths, or scalars among vectors, are
// joined into one vector; the type is the highest of the elements'.
void Evaluator::array(const ArrayExpr &e, VYR_VARIABLE &out) {
    size_t n = e.elems.size();
    auto scratch = std::make_unique<Scratch[]>(n);
    SmallBuf<const VYR_VARIABLE *, 16> el(n);
    if (e.last_store == -2) {
        e.last_store = -1;
        for (size_t i = 0; i < n; i++)
            if (may_store(*e.elems[i])) e.last_store = int(i);
    }
    for (size_t i = 0; i < n; i++) {
        el[i] = operand(*e.elems[i], scratch[i].v);
        if (int(i) < e.last_store && el[i] != &scratch[i].v) { // taken before a later element's call runs
            copy_into(scratch[i].v, *el[i]);
            el[i] = &scratch[i].v;
        }
    }

    const VYR_VARIABLE &head = *el[0];
    bool strings = head.type == VYR_TYP_STRING;
    int type = head.type;
    bool one_shape = true, joinable = true; // scalars and vectors only
    VYR_MEMINT joined = 0;
    for (size_t i = 0; i < n; i++) {
        const VYR_VARIABLE &v = *el[i];
        if (is_struct(v)) rt::raise(HostError::CONVERSION, "A structure cannot be an element of an array.");
        if ((v.type == VYR_TYP_STRING) != strings)
            rt::raise(HostError::CONVERSION, "An array cannot mix strings and numbers.");
        bool same_shape = is_array(v) == is_array(head);
        if (same_shape && is_array(v)) {
            const VYR_ARRAY &a = *v.value.arr, &h = *head.value.arr;
            same_shape = a.n_dim == h.n_dim && std::equal(a.dim, a.dim + a.n_dim, h.dim);
        }
        one_shape = one_shape && same_shape;
        joinable = joinable && (!is_array(v) || v.value.arr->n_dim == 1);
        joined += element_count(v);
        if (!strings) type = higher_type(type, v.type);
    }
    if (!one_shape && !joinable)
        rt::raise(HostError::SHAPE, "The elements of an array must be all scalars or vectors (joined into one "
                                    "vector), or all arrays of one shape.");

    VYR_MEMINT dims[VYR_MAX_ARRAY_DIM];
    int n_dim = 0;
    if (!one_shape) { // joined: each element's values in turn
        char *data = rt::make_array(out, type, 1, &joined, strings ? VYR_ARR_INI_ZERO : VYR_ARR_INI_NOP);
        size_t elt = size_t(rt::type_size(type));
        VYR_MEMINT at = 0;
        for (size_t i = 0; i < n; i++) {
            const VYR_VARIABLE &v = *el[i];
            VYR_MEMINT m = element_count(v);
            if (strings) {
                auto *d = reinterpret_cast<VYR_STRING *>(data) + at;
                auto *src = reinterpret_cast<const VYR_STRING *>(element_data(v));
                for (VYR_MEMINT k = 0; k < m; k++) VYR_StrStore(&d[k], src[k].s ? src[k].s : "");
            } else if (v.type == type) {
                std::memcpy(data + size_t(at) * elt, element_data(v), size_t(m) * elt);
            } else {
                with_type(type, [&](auto *tag) {
                    using T = std::remove_pointer_t<decltype(tag)>;
                    T *d = reinterpret_cast<T *>(data) + at;
                    const char *src = element_data(v);
                    size_t z = size_t(rt::type_size(v.type));
                    for (VYR_MEMINT k = 0; k < m; k++) d[k] = load_as<T>(v.type, src + size_t(k) * z);
                });
            }
            at += m;
        }
        return;
    }
    if (is_array(head)) {
        const VYR_ARRAY &h = *head.value.arr;
        if (h.n_dim >= VYR_MAX_ARRAY_DIM)
            rt::raise(HostError::BADARRDNUM, "An array of arrays of 8 dimensions would have 9; at most 8 are allowed.");
        std::copy(h.dim, h.dim + h.n_dim, dims);
        n_dim = h.n_dim;
    }
    dims[n_dim++] = VYR_MEMINT(n);
    VYR_MEMINT per = element_count(head);
    size_t elt = size_t(rt::type_size(type));
    char *data = rt::make_array(out, type, n_dim, dims, strings ? VYR_ARR_INI_ZERO : VYR_ARR_INI_NOP);
    for (size_t i = 0; i < n; i++) {
        const VYR_VARIABLE &v = *el[i];
        char *to = data + i * size_t(per) * elt;
        if (strings) {
            auto *d = reinterpret_cast<VYR_STRING *>(to);
            auto *s = reinterpret_cast<const VYR_STRING *>(element_data(v));
            for (VYR_MEMINT k = 0; k < per; k++) VYR_StrStore(&d[k], s[k].s ? s[k].s : "");
        } else if (v.type == type) {
            std::memcpy(to, element_data(v), size_t(per) * elt);
        } else if (!is_array(v)) {
            with_type(type, [&](auto *tag) {
                using T = std::remove_pointer_t<decltype(tag)>;
                T x = scalar_as<T>(v);
                std::memcpy(to, &x, sizeof x);
            });
        } else {
            Scratch c;
            rt::convert_value(c.v, v, type);
            std::memcpy(to, element_data(c.v), size_t(per) * elt);
        }
    }
}

} // namespace vyr::interp
