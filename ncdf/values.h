// Internal to the module: host values as the routines take them apart and
// hand them back (values.cpp): dimension vectors in the library's order,
// 64-bit sizes, data addresses, strings stored into the caller's variables.
//
//     long *dims = revdims(argv[2], &longform, &n, nullptr);
//     int64_t size = VYR_NCDFInt64Scalar(argv[2]);
#pragma once

#include <cstdint>

#include "vyr_host.h"

// Reverses the host-order vector in v into buffer (8 entries; a static one
// when null) and returns it. *longform receives v as an INT64 array (v itself
// when it already is one, else a temporary the caller releases) and *n its
// element count. More than 8 elements end the call. Positions and sizes
// past 2^31 come through whole, from any integer or float type.
long *revdims(VYR_VPTR v, VYR_VPTR *longform, int *n, long *buffer);

// v as a 64-bit integer, from any integer or float type (or a string of a
// number), so that a size or position past 2^31 reaches the library whole;
// ends the call as VYR_LongScalar does for what is no simple scalar.
int64_t VYR_NCDFInt64Scalar(VYR_VPTR v);

// A 64-bit number as the %d of a message: clamped to the int range.
int message_int(int64_t n);

void *VYR_NCDFValueAddr(VYR_VPTR v);               // data address; null for the empty string
void VYR_NCDFStrStore(const char *text, VYR_VPTR v); // v must be a named variable
int VYR_NCDFGetLen(VYR_VPTR v);                     // byte length, 0 for what has none
