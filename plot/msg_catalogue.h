// Internal to vyr_plot: its messages, one line each, in code order, issued
// only with the action noted beside each. Included wherever a table of them
// is needed, each time with its own MSG (msg_codes.h makes the codes,
// messages.cpp the block handed to the host). A new message is one line at
// the end, with the next code.
//
// The codes start at -500 (messages.cpp says why), so that a program that
// catches an error tells the two modules' messages apart by CODE alone.
//
// No include guard: this file is meant to be included more than once.

// clang-format off
MSG(VYR_M_PLOT_NOTNUMERIC,   -500, "%N%s must be numeric, not %s.") // ERROR
MSG(VYR_M_PLOT_NOT2D,        -501, "%N%s must be a 2-D array; it has %s.") // ERROR
MSG(VYR_M_PLOT_NOTVECTOR,    -502, "%N%s must be a vector; it has %s.") // ERROR
MSG(VYR_M_PLOT_LENGTH,       -503, "%N%s has %s; %s.") // ERROR
MSG(VYR_M_PLOT_BADRANGE,     -504, "%N%s must be [min, max] with min < max, not %s.") // ERROR
MSG(VYR_M_PLOT_BADSIZE,      -505, "%NSIZE must be [width, height] in pixels, each from 16 to 8192, not %s.") // ERROR
MSG(VYR_M_PLOT_FORMAT,       -506, "%NCannot tell the format of the picture file '%s': its name must end in .png, .svg or .pdf.") // ERROR
MSG(VYR_M_PLOT_COLORMAP,     -507, "%NUnknown colour map '%s'; the maps are %s.") // ERROR
MSG(VYR_M_PLOT_COLOR,        -508, "%NUnknown colour '%s'; give one of %s, or '#rrggbb'.") // ERROR
MSG(VYR_M_PLOT_NAMED,        -509, "%NUnknown %s '%s'; give one of %s.") // ERROR
MSG(VYR_M_PLOT_NOTMONOTONIC, -510, "%N%s must be strictly increasing or strictly decreasing; element %s breaks it.") // ERROR
MSG(VYR_M_PLOT_NOTFINITE,    -511, "%N%s must hold finite numbers only; element %s is not.") // ERROR
MSG(VYR_M_PLOT_NOTHINGTOADD, -512, "%N/OVERPLOT adds to the last picture, and none was drawn yet.") // ERROR
MSG(VYR_M_PLOT_TOOMANY,      -513, "%N/OVERPLOT cannot add more: a picture holds at most %d layers.") // ERROR
MSG(VYR_M_PLOT_LEVELS,       -514, "%NLEVELS must be a count from 1 to 100, or increasing finite values; %s.") // ERROR
MSG(VYR_M_PLOT_NOPOSITIVE,   -515, "%N%s has no positive value to show on a log axis.") // ERROR
MSG(VYR_M_PLOT_CANNOTWRITE,  -516, "%NCannot write the picture '%s': %s.") // IO_ERROR
MSG(VYR_M_PLOT_LIBRARY,      -517, "%NThe plotting library failed on '%s': %s.") // IO_ERROR
MSG(VYR_M_PLOT_WROTE,        -518, "%NWrote %s (%d x %d).") // INFO
MSG(VYR_M_PLOT_ALLNAN,       -519, "%NEvery value of %s is NaN: the picture shows missing cells only.") // INFO
MSG(VYR_M_PLOT_CONSTANT,     -520, "%NEvery value of %s is %s: the colours span %s.") // INFO
MSG(VYR_M_PLOT_NOLINES,      -521, "%NNo level of %s falls inside its values (%s): no contour is drawn.") // INFO
MSG(VYR_M_PLOT_NOPOINTS,     -522, "%N%s has no finite point to draw: the picture shows the axes only.") // INFO
MSG(VYR_M_PLOT_XYPAIR,        -523, "%Nx and y come together: give z alone, or z, x and y.") // ERROR
// clang-format on
