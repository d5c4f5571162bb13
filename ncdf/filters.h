// Internal to the module: HDF5 filter plugins.
#pragma once

// Sanitized builds: loads every plugin of HDF5's plugin folders for good,
// so that LeakSanitizer sees them at exit (plugin_pins.cpp). Elsewhere it
// does nothing.
void ncdf_pin_filter_plugins();
