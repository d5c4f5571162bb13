// Loading modules: find the shared library, dlopen it and call its
// VYR_Load, which registers the module's routines with the runtime.
//
//     std::string why;
//     if (!load_module("/usr/lib/vyr/vyr_netcdf.so", &why)) { report(why); exit(2); }
#include <dlfcn.h>
#include <unistd.h>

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

std::vector<std::string> module_candidates(const std::string &file, const char *search_path,
                                           const std::string &exe_folder,
                                           const std::string &relative_module_dir) {
    std::vector<std::string> folders;
    if (search_path) {
        std::string_view rest = search_path;
        while (!rest.empty()) {
            size_t colon = rest.find(':');
            std::string_view folder = rest.substr(0, colon);
            if (!folder.empty()) folders.emplace_back(folder);
            rest = colon == std::string_view::npos ? std::string_view() : rest.substr(colon + 1);
        }
    }
    folders.push_back(exe_folder);
    folders.push_back(exe_folder + "/" + relative_module_dir);
    std::vector<std::string> paths;
    for (const std::string &f : folders) paths.push_back((f.empty() || f.back() != '/' ? f + "/" : f) + file);
    return paths;
}

std::string find_module(const std::vector<std::string> &candidates, std::string *error) {
    for (const std::string &path : candidates)
        if (access(path.c_str(), F_OK) == 0) return path;
    std::string tried;
    for (const std::string &path : candidates) tried += (tried.empty() ? "" : ", ") + path;
    *error = "cannot find the module; looked for " + tried;
    return "";
}

} // namespace vyr::interp
