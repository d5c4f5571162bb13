// vyr: runs a program of the VYR language, or an interactive prompt.
//
//     vyr prog.vyr a b         # ARGC() is 2, ARGV(0) is 'a'
//     vyr -e 'PRINT, 1 + 1'
//     vyr --module ./my_module.so
//
// The module vyr_netcdf.so is always loaded first (found through
// VYR_MODULE_PATH, beside the executable, or in the installed tree's module
// folder), then vyr_plot.so when it is found the same way, then each
// --module in order. Ctrl-C abandons the entry at the
// prompt of a terminal; anywhere else it ends vyr with status 130, and
// SIGTERM ends it with 143 everywhere, each after a normal exit
// (interrupt.h).
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <climits>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "interp.h"
#include "interrupt.h"
#include "runtime.h"

namespace {

#ifndef VYR_VERSION
#define VYR_VERSION "unknown"
#endif
// The module folder of an installed tree, relative to the folder of vyr.
#ifndef VYR_MODULE_RELDIR
#define VYR_MODULE_RELDIR "../lib/vyr"
#endif

const char *const help =
    "Usage: vyr [--module PATH]... [FILE [ARG...] | -e TEXT [ARG...]]\n"
    "\n"
    "Runs the VYR program in FILE, or TEXT given with -e; with neither, starts\n"
    "an interactive prompt. ARGs are the program's, read with ARGC() and ARGV(i).\n"
    "\n"
    "  -e TEXT          run TEXT as the program\n"
    "  --module PATH    load the module at PATH as well (may be repeated)\n"
    "  --help           show this help and exit\n"
    "  --version        show the versions of vyr, its modules and libraries, and exit\n"
    "\n"
    "The module vyr_netcdf.so is always loaded: from the first folder of\n"
    "VYR_MODULE_PATH (a colon-separated list) that holds it, else from the folder\n"
    "of the vyr executable, else from " VYR_MODULE_RELDIR " beside that folder.\n"
    "The plotting module vyr_plot.so is found the same way and loaded when present.\n"
    "Exit status: 0 when the program ran to its end or called EXIT, 1 when an error\n"
    "stopped it, 2 for a usage or module load failure, N for EXIT, N, 130 when\n"
    "Ctrl-C stopped it, 143 when SIGTERM did. Datasets left open are closed at exit.\n";

int usage_error(const std::string &what) {
    std::fprintf(stderr, "%% %s\n%% Try 'vyr --help'.\n", what.c_str());
    return 2;
}

std::string exe_folder() {
    char buf[PATH_MAX];
    ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
    if (n <= 0) return ".";
    std::string path(buf, size_t(n));
    size_t slash = path.rfind('/');
    return slash == std::string::npos ? "." : path.substr(0, slash);
}

} // namespace

int main(int argc, char **argv) {
    std::vector<std::string> modules;
    std::string file, text;
    bool have_text = false, have_file = false;
    std::vector<std::string> args;
    bool show_version = false;

    for (int i = 1; i < argc; i++) {
        std::string a = argv[i];
        if (a == "--help" || a == "-h") {
            std::fputs(help, stdout);
            return 0;
        }
        if (a == "--version") {
            show_version = true;
            break;
        }
        if (a == "--module" || a.rfind("--module=", 0) == 0) {
            if (a == "--module") {
                if (++i >= argc) return usage_error("--module needs a path.");
                modules.push_back(argv[i]);
            } else {
                modules.push_back(a.substr(9));
            }
            continue;
        }
        if (a == "-e") {
            if (++i >= argc) return usage_error("-e needs the text of a program.");
            text = argv[i];
            have_text = true;
        } else if (a == "--") {
            if (++i >= argc) return usage_error("-- needs a program file.");
            file = argv[i];
            have_file = true;
        } else if (a.size() > 1 && a[0] == '-') {
            return usage_error("unknown option '" + a + "'.");
        } else {
            file = a;
            have_file = true;
        }
        for (i++; i < argc; i++) args.push_back(argv[i]);
    }

    std::string source;
    if (have_file && !show_version) {
        std::ifstream in(file, std::ios::binary);
        if (!in) {
            std::fprintf(stderr, "%% cannot read %s: %s\n", file.c_str(), std::strerror(errno));
            return 2;
        }
        std::ostringstream ss;
        ss << in.rdbuf();
        source = ss.str();
    }

    // Before the modules load, so that the libraries' exit handlers run
    // before the one that ends an interrupted program.
    vyr::interp::catch_interrupts(!have_text && !have_file && isatty(0));

    if (show_version) std::printf("vyr %s\n", VYR_VERSION);
    std::string why;
    std::string netcdf_module = vyr::interp::find_module(
        vyr::interp::module_candidates("vyr_netcdf.so", std::getenv("VYR_MODULE_PATH"), exe_folder(),
                                       VYR_MODULE_RELDIR),
        &why);
    if (netcdf_module.empty()) {
        std::fprintf(stderr, "%% %s\n", why.c_str());
        return 2;
    }
    modules.insert(modules.begin(), netcdf_module);
    // The plotting module is found the same way and loaded next; without it
    // vyr still runs, without PLOT, IMAGE and CONTOUR.
    std::string plot_module = vyr::interp::find_module(
        vyr::interp::module_candidates("vyr_plot.so", std::getenv("VYR_MODULE_PATH"), exe_folder(),
                                       VYR_MODULE_RELDIR),
        &why);
    if (!plot_module.empty()) modules.insert(modules.begin() + 1, plot_module);
    for (const std::string &m : modules) {
        if (!vyr::interp::load_module(m, &why)) {
            std::fprintf(stderr, "%% %s\n", why.c_str());
            return 2;
        }
    }
    if (show_version) {
        for (const std::string &line : vyr::rt::module_versions()) std::printf("%s\n", line.c_str());
        return 0;
    }

    vyr::interp::Interpreter interp;
    interp.set_args(std::move(args));
    if (!have_text && !have_file) return vyr::interp::run_prompt(interp);
    int status = have_text ? interp.run_program(text, "-e") : interp.run_program(source, file);
    bool stopped = interp.interrupted() || vyr::interp::terminate_pending;
    return stopped ? vyr::interp::end_interrupted() : status;
}
