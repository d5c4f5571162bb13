// Loading modules: dlopen the shared library and call its VYR_Load, which
// registers the module's routines with the runtime.
//
//     std::string why;
//     if (!load_module("/usr/lib/vyr/vyr_netcdf.so", &why)) { report(why); exit(2); }
#include <dlfcn.h>

#include "interp.h"
#include "runtime.h"

namespace vyr::interp {

bool load_module(const std::string &path, std::string *error) {
    // RTLD_LOCAL: a module's own symbols stay its own; it sees the host's
    // through the executable's exported ones.
    // A bare file name means the file here, not a search of the library path.
    std::string file = path.find('/') == std::string::npos ? "./" + path : path;
    void *h = dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!h) {
        const char *why = dlerror();
        *error = "cannot load module " + path + ": " + (why ? why : "unknown reason");
        return false;
    }
    using LoadFn = int (*)();
    auto load = reinterpret_cast<LoadFn>(dlsym(h, "VYR_Load"));
    if (!load) {
        *error = "module " + path + " has no VYR_Load entry point";
        dlclose(h);
        return false;
    }
    int ok = 0;
    try {
        ok = load();
    } catch (const rt::Error &e) {
        *error = "module " + path + " failed to load: " + e.text;
        return false;
    }
    if (!ok) {
        *error = "module " + path + " failed to load: its VYR_Load returned 0";
        return false;
    }
    return true; // never unloaded: its routines stay registered
}

} // namespace vyr::interp
