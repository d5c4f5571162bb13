// Internal to the module: CF time units, "UNIT since DATE", and the moments
// they count (time_units.cpp). A time value is turned into a whole number of
// microseconds, exactly (the value's own binary value times the unit, rounded
// half to even once), and added to the reference date in integers; a moment
// becomes a number of units by one correctly rounded division. Nothing here
// calls the host or the netCDF library.
//
//     ncdf_time_units u;
//     const char *why = nullptr;
//     if (time_units_parse("days since 1850-01-01", calendar_default(), &u, &why) == TIME_OK) {
//         int64_t us;
//         if (time_offset_of_double(1.5, u.unit_us, &us) == TIME_OK) datetime_of(u, time_after(u.reference, us), &dt);
//     }
#pragma once

#include <cstdint>

#include "calendar.h"

constexpr int64_t NCDF_US_PER_DAY = 86400000000;

// A moment of a calendar: a day number (calendar.h) and the microseconds
// since the start of that day, 0 to NCDF_US_PER_DAY - 1.
struct ncdf_instant {
    int64_t day;
    int64_t us;
};

struct ncdf_time_units {
    const ncdf_calendar *cal;
    const char *unit;       // the unit's full name: "days", "months", ...
    int64_t unit_us;        // microseconds in one unit
    ncdf_instant reference; // the reference date, its time-zone offset applied
};

// What is wrong with units, a date or a value.
enum time_fault {
    TIME_OK,
    TIME_NOT_SINCE,     // the text is not "UNIT since DATE"
    TIME_UNKNOWN_UNIT,  // the unit is none of the accepted words
    TIME_MONTHS,        // months, outside 360_day
    TIME_COMMON_YEARS,  // common_years, outside noleap and 365_day
    TIME_YEARS,         // years, which have no fixed length
    TIME_BAD_TEXT,      // a date that is not of the accepted form
    TIME_BAD_DATE,      // a date or time of day that the calendar does not have (why says which)
    TIME_NOT_FINITE,    // a NaN or infinite value
    TIME_BEYOND,        // a value or date past what 64-bit microseconds or the supported years hold
};

// Reads units of time in the calendar. TIME_BAD_DATE sets *why to the
// reason, in a few words.
time_fault time_units_parse(const char *text, const ncdf_calendar &cal, ncdf_time_units *out, const char **why);

// Reads a date as units name their reference date: "1850-1-1",
// "1850-01-01 00:00:00", "1850-01-01T06:30:00.25Z", "2000-01-01 00:00 +05:30",
// "-100-01-01 12:00 UTC"; the time of day and the time-zone offset (Z, UTC,
// GMT, +h, +hh, +hhmm, +hh:mm, or with -) are optional.
time_fault time_date_parse(const char *text, const ncdf_calendar &cal, ncdf_instant *out, const char **why);

// The moment of a date and time of day (no time-zone offset).
time_fault time_instant_of(const ncdf_calendar &cal, int64_t year, int64_t month, int64_t day, int64_t hour,
                           int64_t minute, int64_t second, int64_t microsecond, ncdf_instant *out,
                           const char **why);

// The microseconds of a value in units of unit_us microseconds: exact for
// integers; for a double, its exact value times the unit rounded to the
// nearest microsecond, half to even. TIME_NOT_FINITE or TIME_BEYOND (past
// 64 bits) otherwise.
time_fault time_offset_of_double(double v, int64_t unit_us, int64_t *us);
time_fault time_offset_of_integer(int64_t v, int64_t unit_us, int64_t *us);

// The moment us microseconds after (before, when negative) t.
ncdf_instant time_after(ncdf_instant t, int64_t us);

// The microseconds from `from` to `to`; false when they do not fit 64 bits.
bool time_between(ncdf_instant from, ncdf_instant to, int64_t *us);

// us / unit_us, correctly rounded to the nearest double (half to even).
double time_in_units(int64_t us, int64_t unit_us);

// A moment as a calendar date and time of day.
struct ncdf_datetime {
    int64_t year;
    int month, day, hour, minute, second, microsecond, day_of_year;
};

// The date of t; false when its year is outside NCDF_YEAR_MIN to NCDF_YEAR_MAX.
bool datetime_of(const ncdf_calendar &cal, ncdf_instant t, ncdf_datetime *out);

// The ISO text of a date, YYYY-MM-DDTHH:MM:SS, with .ffffff only when the
// microseconds are not 0; a year before 0 has a minus sign, and more than
// four digits when needed. Returns the length; buf holds at least
// NCDF_ISO_ROOM bytes.
constexpr int NCDF_ISO_ROOM = 40;
int datetime_iso(const ncdf_datetime &dt, char *buf);

// A value in units `from` as the same moment in units `to` (of the same
// calendar: the caller compares them): exact whenever the moment is a whole
// number of microseconds of `to` that a double holds.
time_fault time_convert(double v, const ncdf_time_units &from, const ncdf_time_units &to, double *out);
