// Internal to the module: writes that convert the value piece by piece
// (converting_put.cpp), so that a large array written into a variable of
// another type never has a whole converted copy beside it.
//
//     if (ncdf_converts_in_pieces(value, var.type)) ...
//     code = ncdf_put_converting(cdfid, varid, var, c.sel, value, c.keys.stride != nullptr);
#pragma once

#include "hyperslab.h"

// Whether value is an array of numbers, of more elements than one piece,
// whose host type is not that of a variable of type: such a value is better
// converted piece by piece as it is written.
bool ncdf_converts_in_pieces(VYR_VPTR value, nc_type type);

// What ncdf_put_converting returns, having written nothing, for a write
// that is better not cut: no library status is positive (ncdf_v2_code).
constexpr int NCDF_WRITE_WHOLE = 1;

// Writes the first elements of value (as many as sel counts, from its start,
// by its stride when strided) into the variable, converting a piece
// of at most ncdf_put_piece elements at a time, and returns the library's
// status as ncdf_put does (at the first failure). Returns NCDF_WRITE_WHOLE,
// having written nothing, when the selection is not certain to lie within
// the variable's fixed dimensions: the caller then converts the value whole
// and writes it as one call, so that the library refuses it whole, as
// always.
int ncdf_put_converting(int cdfid, int varid, const ncdf_var &var, const ncdf_selection &sel, VYR_VPTR value,
                        bool strided);

constexpr VYR_MEMINT ncdf_put_piece = 65536;
