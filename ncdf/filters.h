// Internal to the module: the HDF5 filters beyond deflate, shuffle and
// Fletcher-32 (filters.cpp), and HDF5's plugin folders (filters.cpp,
// plugin_pins.cpp).
#pragma once

#include <cstddef>

// At load: adds the module's own plugin folder, plugins/ beside the module
// (lib/vyr/plugins when installed), to the end of HDF5's plugin path, so
// that HDF5 finds the Zstandard plugin built with the module and still
// searches its default folder first.
void ncdf_add_plugin_folder();

// Sanitized builds: loads every plugin of HDF5's plugin folders for good,
// so that LeakSanitizer sees them at exit (plugin_pins.cpp). Elsewhere it
// does nothing.
void ncdf_pin_filter_plugins();

// LZ4's registered id, which netcdf_filter.h lacks.
constexpr unsigned NCDF_FILTER_LZ4 = 32004;

// A filter as a call of nc_def_var_filter defines it.
struct ncdf_filter {
    const char *keyword; // the NCDF_VARSTORAGE keyword that asked for it
    unsigned id;
    size_t nparams;
    unsigned params[7];
};

// The filter that BLOSC=text asks for ('LZ4', 'ZSTD:3', ...: a compressor
// of blosc's, a level after a colon, 5 when none); false, with a reason in
// why, for a text that names none.
bool ncdf_blosc_filter(const char *text, ncdf_filter *f, char *why, size_t why_size);

// One filter of a variable as NCDF_VARSTORAGEINQ tells it: its name (the
// id itself for one the module does not know), the id, and the parameters
// as the library stores them: "ZSTD 32015 (3)", "SHUFFLE 2".
void ncdf_describe_filter(unsigned id, size_t nparams, const unsigned *params, char *text, size_t size);

// The BLOSC field of NCDF_VARSTORAGEINQ for the parameters of a blosc
// filter: "LZ4:5", in the form BLOSC= takes.
void ncdf_describe_blosc(size_t nparams, const unsigned *params, char *text, size_t size);
