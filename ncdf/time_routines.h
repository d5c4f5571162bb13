// Internal to the module: what NCDF_NUM2DATE, NCDF_DATE2NUM and NCDF_TIMEGET
// share (time.cpp): the calendar and units of a call, checked and reported
// as the routines report them, and the dates of a run of numbers.
//
//     const ncdf_calendar &cal = time_calendar_arg(calendar_v);    // null: standard
//     ncdf_time_units u;
//     time_units_arg(units_text, cal, &u);
//     VYR_VPTR d = time_dates_of(u, text, VYR_TYP_DOUBLE, data, n, n_dim, dims, iso, TIME_NAN_MASKED, &masked);
#pragma once

#include "ids.h"
#include "messages.h"
#include "values.h"
#include "time_units.h"

// The calendar that the CALENDAR keyword's value (a string) or a calendar
// attribute's text names; ends the call for an unknown name and for "none".
const ncdf_calendar &time_calendar_arg(VYR_VPTR v);
const ncdf_calendar &time_calendar_named(const char *name);

// The units of text in the calendar; ends the call, naming the text, for
// anything time_units_parse refuses.
void time_units_arg(const char *text, const ncdf_calendar &cal, ncdf_time_units *out);

// What a NaN among the values is: an error, or an element without a date.
enum time_nan_rule { TIME_NAN_REFUSED, TIME_NAN_MASKED };

// The dates of n values of a numeric host type at data, shaped by n_dim and
// dims (a scalar result for n_dim 0): a structure of LONG fields {YEAR,
// MONTH, DAY, HOUR, MINUTE, SECOND, MICROSECOND, DAYOFYEAR}, or with iso a
// STRING array of ISO dates. units_text is u's text, for messages. A masked element has 0 in every field (an
// empty string); *masked counts them. A value that has no date ends the call.
VYR_VPTR time_dates_of(const ncdf_time_units &u, const char *units_text, int type, const void *data, VYR_MEMINT n, int n_dim,
                       const VYR_MEMINT *dims, bool iso, time_nan_rule nan_rule, int64_t *masked);
