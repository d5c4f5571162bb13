// Part of the runtime's interface (runtime.h): the host's own errors, one
// line each, in code order from -1001 down: the HostError it is, its message
// name and code, and what it is for. Included wherever the list is needed,
// each time with its own HOST_ERROR, so that the enum, the names and the
// codes cannot drift apart. A new error is one line at the end, with the
// next code. Module messages keep their block codes (0 to 1-n).
//
// No include guard: this file is meant to be included more than once.

// clang-format off
HOST_ERROR(NOTSCALAR,  "VYR_M_NOTSCALAR",  -1001) // a scalar was expected
HOST_ERROR(REQSTR,     "VYR_M_REQSTR",     -1002) // a string was expected
HOST_ERROR(NOEXPR,     "VYR_M_NOEXPR",     -1003) // a named variable was expected
HOST_ERROR(BADARRDNUM, "VYR_M_BADARRDNUM", -1004) // too many dimensions
HOST_ERROR(UNDEFINED,  "VYR_M_UNDEFINED",  -1005)
HOST_ERROR(CONVERSION, "VYR_M_CONVERSION", -1006)
HOST_ERROR(SHAPE,      "VYR_M_SHAPE",      -1007)
HOST_ERROR(KEYWORD,    "VYR_M_KEYWORD",    -1008)
HOST_ERROR(NARGS,      "VYR_M_NARGS",      -1009)
HOST_ERROR(SUBSCRIPT,  "VYR_M_SUBSCRIPT",  -1010)
HOST_ERROR(MATH,       "VYR_M_MATH",       -1011)
HOST_ERROR(NOROUTINE,  "VYR_M_NOROUTINE",  -1012)
HOST_ERROR(SYNTAX,     "VYR_M_SYNTAX",     -1013)
HOST_ERROR(BADDIM,     "VYR_M_BADDIM",     -1014) // a dimension below 1
HOST_ERROR(NOMEM,      "VYR_M_NOMEM",      -1015) // an array too large to allocate
HOST_ERROR(IO,         "VYR_M_IO",         -1016) // a file operation of the host's own
HOST_ERROR(INTERRUPT,  "VYR_M_INTERRUPT",  -1017) // Ctrl-C; the interpreter raises it, TRY does not catch it
HOST_ERROR(RECURSION,  "VYR_M_RECURSION",  -1018) // calls of the program's own routines nest too deeply
HOST_ERROR(BADVALUE,   "VYR_M_BADVALUE",   -1019) // an argument's value is outside what the routine takes
// clang-format on
