// Internal to the unit tests: values the test owns, and test routines whose
// bodies each test supplies, run through call_routine as the interpreter
// would run a module's routine.
//
//     Probe::procedure([](int argc, VYR_VPTR *argv, VYR_KW_ARGS *k) { ... });
//     Probe::call({x.p()}, {{"COUNT", c.p()}});
#pragma once

#include <dlfcn.h>
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

#include "runtime.h"

namespace unit {

// A value owned by the test: a named variable when given a name, else a
// constant; freed at the end of the scope.
struct Var {
    VYR_VARIABLE v{};
    explicit Var(const char *name = nullptr) {
        v.name = name;
        if (!name) v.flags = VYR_V_CONST;
    }
    Var(const Var &) = delete;
    ~Var() { vyr::rt::clear_value(v); }
    VYR_VPTR p() { return &v; }

    Var &lng(int32_t x) {
        vyr::rt::clear_value(v);
        v.type = VYR_TYP_LONG;
        v.value.l = x;
        return *this;
    }
    Var &dbl(double x) {
        vyr::rt::clear_value(v);
        v.type = VYR_TYP_DOUBLE;
        v.value.d = x;
        return *this;
    }
    Var &str(std::string_view s) {
        vyr::rt::set_string(v, s);
        return *this;
    }
    template <class T> Var &vec(int type, std::initializer_list<T> xs, std::vector<VYR_MEMINT> dims = {}) {
        if (dims.empty()) dims.push_back(VYR_MEMINT(xs.size()));
        auto *d = reinterpret_cast<T *>(vyr::rt::make_array(v, type, int(dims.size()), dims.data(), VYR_ARR_INI_NOP));
        for (T x : xs) *d++ = x;
        return *this;
    }
    Var &strs(std::initializer_list<const char *> xs) {
        VYR_MEMINT n = VYR_MEMINT(xs.size());
        auto *d = reinterpret_cast<VYR_STRING *>(vyr::rt::make_array(v, VYR_TYP_STRING, 1, &n, VYR_ARR_INI_ZERO));
        for (const char *x : xs) VYR_StrStore(d++, x);
        return *this;
    }
};

// "LONG 5", "STRING 'ab'", "BYTE[3] 1 2 3", "STRING[2x2] 'a' 'b' 'c' 'd'".
inline std::string show(const VYR_VARIABLE &v) {
    std::string out(vyr::rt::type_name(v.type));
    if (v.type == VYR_TYP_UNDEF || v.type == VYR_TYP_STRUCT) return out;
    auto one = [&](const char *p) {
        VYR_ALLTYPES x{};
        std::memcpy(&x, p, size_t(vyr::rt::type_size(v.type)));
        std::string t = vyr::rt::scalar_text(v.type, x);
        return v.type == VYR_TYP_STRING ? "'" + t + "'" : t;
    };
    if (!(v.flags & VYR_V_ARR)) return out + " " + one(reinterpret_cast<const char *>(&v.value));
    const VYR_ARRAY *a = v.value.arr;
    out += "[";
    for (int i = 0; i < a->n_dim; i++) out += (i ? "x" : "") + std::to_string(a->dim[i]);
    out += "]";
    for (VYR_MEMINT i = 0; i < a->n_elts; i++) out += " " + one(a->data + i * a->elt_len);
    return out;
}

// Test routines TEST_PRO (procedure, 0 to 8 arguments, keywords), TEST_FUN
// (function, 0 to 8, keywords) and TEST_NOKW (procedure, 1 to 2, none),
// registered afresh for each test.
class Probe : public ::testing::Test {
public:
    using Body = std::function<void(int, VYR_VPTR *, VYR_KW_ARGS *)>;
    using FunBody = std::function<VYR_VPTR(int, VYR_VPTR *, VYR_KW_ARGS *)>;

    static Body &body() {
        static Body b;
        return b;
    }
    static FunBody &fun_body() {
        static FunBody b;
        return b;
    }

    static void call(const char *name, std::vector<VYR_VPTR> args, std::vector<vyr::rt::KeywordArg> kws = {},
                     VYR_VARIABLE *result = nullptr) {
        bool fn = std::string(name) == "TEST_FUN";
        const vyr::rt::Routine *r = vyr::rt::find_routine(name, fn);
        ASSERT_NE(r, nullptr);
        vyr::rt::call_routine(*r, int(args.size()), args.data(), kws.data(), int(kws.size()), result);
    }
    // Runs body as TEST_PRO with args and kws.
    static void run(Body b, std::vector<VYR_VPTR> args = {}, std::vector<vyr::rt::KeywordArg> kws = {}) {
        body() = std::move(b);
        call("TEST_PRO", std::move(args), std::move(kws));
    }

protected:
    void SetUp() override {
        static void (*const pro)(int, VYR_VPTR *, VYR_KW_ARGS *) = [](int c, VYR_VPTR *v, VYR_KW_ARGS *k) {
            body()(c, v, k);
        };
        static VYR_VPTR (*const fun)(int, VYR_VPTR *, VYR_KW_ARGS *) = [](int c, VYR_VPTR *v, VYR_KW_ARGS *k) {
            return fun_body()(c, v, k);
        };
        static const VYR_SYSFUN_DEF pros[] = {
            {{.pro = pro}, "TEST_NOKW", 1, 2, 0, nullptr},
            {{.pro = pro}, "TEST_PRO", 0, 8, VYR_SYSFUN_DEF_F_KEYWORDS, nullptr},
        };
        static const VYR_SYSFUN_DEF funs[] = {
            {{.fun = fun}, "TEST_FUN", 0, 8, VYR_SYSFUN_DEF_F_KEYWORDS, nullptr},
        };
        vyr::rt::reset_registry();
        vyr::rt::set_load_hooks({});
        ASSERT_TRUE(VYR_SysRtnAdd(pros, VYR_FALSE, 2));
        ASSERT_TRUE(VYR_SysRtnAdd(funs, VYR_TRUE, 1));
        body() = nullptr;
        fun_body() = nullptr;
    }
};

#ifdef VYR_MODULE_PATH
// The entry point of the real module, loaded once as a host loads it.
inline int (*module_entry())() {
    static void *handle = dlopen(VYR_MODULE_PATH, RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        ADD_FAILURE() << "cannot load " << VYR_MODULE_PATH << ": " << dlerror();
        return nullptr;
    }
    return reinterpret_cast<int (*)()>(dlsym(handle, "VYR_Load"));
}
#endif

// Runs f expecting a vyr::rt::Error; returns it (name "none" if none came).
template <class F> vyr::rt::Error error_of(F &&f) {
    try {
        f();
    } catch (const vyr::rt::Error &e) {
        return e;
    }
    return {"none", 0, ""};
}

} // namespace unit
