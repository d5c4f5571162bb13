// The keywords of the real module as programs abbreviate them: every keyword
// a routine has always had is still reached by its shortest unique prefix
// among those keywords, whatever keywords have been added since. A new
// keyword whose name would make such a prefix ambiguous fails here.
#include "unit_support.h"

using namespace unit;

namespace {

struct RoutineKeywords {
    const char *routine;
    bool function;
    int argc; // positional arguments given (each a LONG -1: no dataset, so nothing is touched)
    std::vector<std::string> keywords; // those it has always had
};

// clang-format off
const RoutineKeywords routines[] = {
    {"NCDF_CREATE",    true,  1, {"CLOBBER", "NOCLOBBER"}},
    {"NCDF_OPEN",      true,  1, {"NOWRITE", "WRITE"}},
    {"NCDF_CONTROL",   false, 1, {"ABORT", "ENDEF", "FILL", "NOFILL", "NOVERBOSE", "OLDFILL", "REDEF",
                                  "SYNC", "VERBOSE"}},
    {"NCDF_DIMDEF",    true,  2, {"UNLIMITED"}},
    {"NCDF_VARDEF",    true,  2, {"BYTE", "CHAR", "DOUBLE", "FLOAT", "LONG", "NONULL", "SHORT"}},
    {"NCDF_ATTPUT",    false, 4, {"BYTE", "CHAR", "DOUBLE", "FLOAT", "GLOBAL", "LENGTH", "LONG",
                                  "NONULL", "SHORT"}},
    {"NCDF_ATTGET",    false, 4, {"GLOBAL"}},
    {"NCDF_ATTINQ",    true,  3, {"GLOBAL"}},
    {"NCDF_ATTNAME",   true,  3, {"GLOBAL"}},
    {"NCDF_ATTRENAME", false, 4, {"GLOBAL"}},
    {"NCDF_ATTDEL",    false, 3, {"GLOBAL"}},
    {"NCDF_ATTCOPY",   true,  5, {"IN_GLOBAL", "OUT_GLOBAL"}},
    {"NCDF_VARGET",    false, 3, {"COUNT", "OFFSET", "STRIDE"}},
    {"NCDF_VARPUT",    false, 3, {"COUNT", "OFFSET", "STRIDE"}},
    {"NCDF_VARGET1",   false, 3, {"OFFSET", "STRIDE"}},
};
// clang-format on

// The shortest prefix of keyword that no other of the list begins with (the
// keyword itself when it is the prefix of another).
std::string shortest_unique_prefix(const std::string &keyword, const std::vector<std::string> &all) {
    for (size_t n = 1; n < keyword.size(); n++) {
        std::string p = keyword.substr(0, n);
        bool unique = true;
        for (const std::string &other : all)
            if (other != keyword && other.rfind(p, 0) == 0) unique = false;
        if (unique) return p;
    }
    return keyword;
}

class ModuleKeywords : public Probe {
protected:
    void SetUp() override {
        Probe::SetUp();
        auto entry = module_entry();
        ASSERT_TRUE(entry);
        ASSERT_EQ(entry(), 1);
    }
};

TEST_F(ModuleKeywords, OldAbbreviationsStayUnique) {
    for (const RoutineKeywords &r : routines) {
        const vyr::rt::Routine *routine = vyr::rt::find_routine(r.routine, r.function);
        ASSERT_NE(routine, nullptr) << r.routine;
        for (const std::string &kw : r.keywords) {
            std::string prefix = shortest_unique_prefix(kw, r.keywords);
            SCOPED_TRACE(std::string(r.routine) + ", /" + prefix);
            std::vector<Var> args(static_cast<size_t>(r.argc));
            std::vector<VYR_VPTR> argv;
            for (Var &a : args) argv.push_back(a.lng(-1).p());
            Var one;
            one.lng(1);
            vyr::rt::KeywordArg given{prefix, one.p()};
            VYR_VARIABLE result{};
            auto e = error_of([&] {
                vyr::rt::call_routine(*routine, r.argc, argv.data(), &given, 1, r.function ? &result : nullptr);
            });
            vyr::rt::clear_value(result);
            // The call may fail later, on its arguments, never on the keyword.
            EXPECT_NE(e.name, "VYR_M_KEYWORD") << e.text;
        }
    }
}

} // namespace
