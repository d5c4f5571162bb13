// Internal to the module: the CF calendars (calendar.cpp), as whole days.
// A date of a calendar maps to a day number and back; day numbers of one
// calendar count consecutive days, so the time between two dates is the
// difference of their day numbers. Nothing here calls the host or the
// netCDF library: it is plain arithmetic on integers, shared by the time
// routines and by whatever converts time values between files.
//
//     const ncdf_calendar *cal = calendar_named("noleap");
//     int64_t day;
//     if (calendar_day(*cal, 2001, 2, 28, &day) == DATE_OK) calendar_date(*cal, day + 1, &d); // 2001-03-01
#pragma once

#include <cstdint>

enum ncdf_calendar_id {
    CAL_STANDARD,            // Julian to 1582-10-04, Gregorian from 1582-10-15
    CAL_PROLEPTIC_GREGORIAN, // Gregorian throughout
    CAL_JULIAN,              // Julian throughout
    CAL_NOLEAP,              // every year 365 days
    CAL_ALL_LEAP,            // every year 366 days
    CAL_360_DAY,             // twelve months of 30 days
};

struct ncdf_calendar {
    ncdf_calendar_id id;
    const char *name;  // the calendar's own name, as messages give it
    bool year_zero;    // whether year 0 exists; else year -1 is followed by year 1
};

// The calendar of a CF name (any case; "gregorian", "365_day" and "366_day"
// are other names of standard, noleap and all_leap); null for "none" and
// every unknown name.
const ncdf_calendar *calendar_named(const char *name);

// The calendar of no calendar attribute: standard.
const ncdf_calendar &calendar_default();

// The accepted names, joined by ", ", for messages.
const char *calendar_name_list();

// Why a date is not a date of a calendar.
enum date_fault {
    DATE_OK,
    DATE_BAD_MONTH,  // month not in 1..12
    DATE_BAD_DAY,    // no such day in that month of that year
    DATE_YEAR_ZERO,  // year 0 of a calendar without it
    DATE_IN_GAP,     // 1582-10-05 to 1582-10-14 of the standard calendar
    DATE_BAD_YEAR,   // beyond NCDF_YEAR_MIN to NCDF_YEAR_MAX
};

// The years supported, in every calendar.
constexpr int64_t NCDF_YEAR_MIN = -999999;
constexpr int64_t NCDF_YEAR_MAX = 999999;

// Why a fault means what it means, in a few words for a message ("February
// 29 is no day of that year").
const char *date_fault_text(date_fault f);

// The day number of year-month-day (years as the calendar numbers them).
date_fault calendar_day(const ncdf_calendar &cal, int64_t year, int month, int day, int64_t *day_number);

struct ncdf_civil {
    int64_t year; // as the calendar numbers it
    int month, day;
    int day_of_year; // 1 for January 1
};

// The date of a day number. Any day number is some date (years outside the
// supported range included: the caller checks them).
void calendar_date(const ncdf_calendar &cal, int64_t day_number, ncdf_civil *out);
