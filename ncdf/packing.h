// Internal to the module: packed data and missing values (packing.cpp), for
// NCDF_VARGET and NCDF_VARGET1 with /DECODE and NCDF_VARPUT with /ENCODE.
//
//     ncdf_packing pk;
//     packing_inquire(cdfid, varid, var, &pk);          // the attributes, once per call
//     int64_t missing = decode_read(cdfid, varid, var, c.sel, pk, strided, data);
//     VYR_VPTR packed = encode_value(cdfid, varid, pk, value);
#pragma once

#include "hyperslab.h"

// The most values of missing_value that are honoured; a longer attribute is
// ignored, with a note while verbose.
constexpr int NCDF_MAX_MISSING = 64;

// What decoding and encoding use of a variable's attributes, every value in
// the domain the stored bits are read in (the unsigned one under _Unsigned).
// Plain data: it lives on the routine's stack across host calls.
struct ncdf_packing {
    nc_type stored; // the variable's type
    nc_type view;   // the type its bits are read as
    bool numeric;   // false for text, which is read and written as it is
    int result;     // VYR_TYP_FLOAT or VYR_TYP_DOUBLE
    bool has_scale, has_offset;
    double scale, offset; // scale_factor and add_offset
    bool has_fill;    // _FillValue, or the type's default fill value
    bool fill_given;  // from a _FillValue attribute
    long double fill;
    int n_missing;
    long double missing[NCDF_MAX_MISSING];
    bool has_min, has_max;
    long double valid_min, valid_max;
};

// Reads the attributes of the variable that decoding uses: _FillValue,
// missing_value, valid_range, valid_min, valid_max, scale_factor,
// add_offset and _Unsigned. Attributes of another type than the
// conventions give are used as they are, and unusable ones ignored, each
// with a note while verbose.
void packing_inquire(int cdfid, int varid, const ncdf_var &var, ncdf_packing *pk);

// Reads the selection sel (ncdf_get_strided when strided)
// and decodes it into data, an array of pk.result whose storage order is the
// selection's. The data pass through a small buffer of the module's, piece
// by piece, so nothing of the selection's size is made here. Returns the
// number of missing elements, which become NaN.
int64_t decode_read(int cdfid, int varid, const ncdf_var &var, const ncdf_selection &sel, const ncdf_packing &pk,
                    bool strided, void *data);

// Decodes n stored elements (the variable's type, read as pk.view) into out
// (an array of pk.result); returns how many are missing. For readers that
// fetch the stored values themselves (parallel_read.cpp).
int64_t decode_values(const ncdf_packing &pk, const void *stored, void *out, size_t n);

// Decodes one stored element into *out (a float or a double, by pk.result);
// returns whether it is missing.
bool decode_element(const ncdf_packing &pk, const void *stored, VYR_ALLTYPES *out);

// The value packed for the variable: a new temporary of the host type that
// the variable's type takes, of the value's shape; NaN elements become the
// fill value. A value outside the packed type or the valid range, or one
// that would read back as missing, ends the call naming the variable and
// the value, before anything is written. Text variables take v as it is.
VYR_VPTR encode_value(int cdfid, int varid, const ncdf_packing &pk, VYR_VPTR v);

// Whether a read with keys decodes: /DECODE was given and the variable holds
// numbers (text is read as it is). MISSING without /DECODE ends the call.
bool decode_requested(const ncdf_var &var, const putget_keys &keys);

// Stores the count of missing elements into missing, the MISSING variable,
// when given (not null): a LONG, or an INT64 when the count is beyond the
// LONG range.
void report_missing(VYR_VPTR missing, int64_t n);
