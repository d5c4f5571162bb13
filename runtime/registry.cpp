// The routine registry: what modules register with VYR_SysRtnAdd and the
// interpreter looks up by name, and the load hooks that let tests play a
// host that fails on demand.
//
//     VYR_SysRtnAdd(function_table, VYR_TRUE, 11);   // from a module's VYR_Load
//     const Routine *r = find_routine("NCDF_OPEN", true);
#include <algorithm>
#include <cstring>
#include <unordered_map>

#include "internal.h"

namespace vyr::rt {

using namespace detail;

namespace {

struct NameHash {
    using is_transparent = void;
    size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
};

using RoutineMap = std::unordered_map<std::string, Routine, NameHash, std::equal_to<>>;

struct ModuleInfo {
    std::string name;
    const char *(*version)();
};

struct Registry {
    RoutineMap functions, procedures;
    std::vector<ModuleInfo> modules;
    LoadHooks hooks;
    int add_calls = 0; // since the hooks were set
};

Registry &registry() {
    static Registry r;
    return r;
}

} // namespace

namespace detail {
const LoadHooks &load_hooks() { return registry().hooks; }
} // namespace detail

const Routine *find_routine(std::string_view upper_name, bool is_function) {
    RoutineMap &m = is_function ? registry().functions : registry().procedures;
    auto it = m.find(upper_name);
    return it == m.end() ? nullptr : &it->second;
}

std::vector<const Routine *> routine_list() {
    std::vector<const Routine *> all;
    for (auto *m : {&registry().functions, &registry().procedures})
        for (auto &[name, r] : *m) all.push_back(&r);
    std::sort(all.begin(), all.end(), [](const Routine *a, const Routine *b) {
        return a->name != b->name ? a->name < b->name : a->is_function > b->is_function;
    });
    return all;
}

std::vector<std::string> module_versions() {
    std::vector<std::string> lines;
    for (const ModuleInfo &m : registry().modules) {
        const char *v = m.version ? m.version() : nullptr;
        lines.push_back(m.name + " " + (v && *v ? v : "(no version)"));
    }
    return lines;
}

void set_load_hooks(LoadHooks hooks) {
    registry().hooks = std::move(hooks);
    registry().add_calls = 0;
}

void reset_registry() {
    registry().functions.clear();
    registry().procedures.clear();
    registry().modules.clear();
    reset_messages();
    release_named_structs();
}

} // namespace vyr::rt

using namespace vyr::rt;

extern "C" int VYR_SysRtnAdd(const VYR_SYSFUN_DEF *defs, int is_function, int count) {
    VYR_ASSERT(defs && count >= 0);
    Registry &reg = registry();
    int call = ++reg.add_calls;
    if (reg.hooks.on_call) reg.hooks.on_call("add " + std::to_string(count) + " " + std::to_string(is_function ? 1 : 0));
    if (reg.hooks.fail_rtn_add_call == call) return 0;

    RoutineMap &m = is_function ? reg.functions : reg.procedures;
    for (int i = 0; i < count; i++) {
        const VYR_SYSFUN_DEF &d = defs[i];
        VYR_ASSERT(d.name && d.name[0] && d.arg_min <= d.arg_max);
        VYR_ASSERT(i == 0 || std::strcmp(defs[i - 1].name, d.name) < 0); // sorted by name, as the interface says
        VYR_ASSERT(is_function ? d.funct_addr.fun != nullptr : d.funct_addr.pro != nullptr);
        // A name registered again replaces the old entry in place, so that
        // pointers the interpreter holds stay valid.
        Routine &r = m[d.name];
        r.name = d.name;
        r.fn = d.funct_addr;
        r.arg_min = d.arg_min;
        r.arg_max = d.arg_max;
        r.keywords = (d.flags & VYR_SYSFUN_DEF_F_KEYWORDS) != 0;
        r.is_function = is_function != 0;
    }
    return 1;
}

extern "C" void VYR_ModuleDescribe(const char *name, const char *(*version)(void)) {
    VYR_ASSERT(name && name[0]);
    registry().modules.push_back({name, version});
}
