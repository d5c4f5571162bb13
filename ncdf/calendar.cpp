// The CF calendars as day numbers (calendar.h). The Gregorian and Julian
// calendars count Julian day numbers, so that the standard calendar is the
// one on either side of its switch: Julian 1582-10-04 is day 2299160 and
// Gregorian 1582-10-15 the next. The idealized calendars count from their
// own year 0. Every division is a floor division, so that years before 0
// need no case of their own.
#include "calendar.h"

#include <strings.h>

namespace {

// clang-format off
const ncdf_calendar calendars[] = {
    {CAL_STANDARD,            "standard",            false},
    {CAL_STANDARD,            "gregorian",           false},
    {CAL_PROLEPTIC_GREGORIAN, "proleptic_gregorian", true},
    {CAL_JULIAN,              "julian",              false},
    {CAL_NOLEAP,              "noleap",              true},
    {CAL_NOLEAP,              "365_day",             true},
    {CAL_ALL_LEAP,            "all_leap",            true},
    {CAL_ALL_LEAP,            "366_day",             true},
    {CAL_360_DAY,             "360_day",             true},
};

// Days before each month of a common year and of a leap year.
const int days_before[2][13] = {
    {0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334, 365},
    {0, 31, 60, 91, 121, 152, 182, 213, 244, 274, 305, 335, 366},
};
// clang-format on

constexpr int64_t unix_epoch_jdn = 2440588;   // Gregorian 1970-01-01
constexpr int64_t julian_epoch_shift = 1721118; // Julian -4712-01-01 is day 0
constexpr int64_t gregorian_first_jdn = 2299161; // 1582-10-15

int64_t floor_div(int64_t a, int64_t b) {
    int64_t q = a / b;
    return (a % b != 0 && (a < 0) != (b < 0)) ? q - 1 : q;
}

bool gregorian_leap(int64_t y) { return y % 4 == 0 && (y % 100 != 0 || y % 400 == 0); }
bool julian_leap(int64_t y) { return floor_div(y, 4) * 4 == y; }

// The day of a March-based year (March 1 is 0), which puts the leap day last.
int64_t march_day(int month, int day) { return (153 * (month > 2 ? month - 3 : month + 9) + 2) / 5 + day - 1; }

// Month and day of a March-based day of the year.
void from_march_day(int64_t doy, int *month, int *day) {
    const int64_t mp = (5 * doy + 2) / 153;
    *day = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    *month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
}

// Astronomical years (year 0 exists) throughout; H. Hinnant's algorithm.
int64_t gregorian_jdn(int64_t y, int month, int day) {
    y -= month <= 2;
    const int64_t era = floor_div(y, 400);
    const int64_t yoe = y - era * 400;
    const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + march_day(month, day);
    return era * 146097 + doe - 719468 + unix_epoch_jdn;
}

void gregorian_from_jdn(int64_t jdn, int64_t *y, int *month, int *day) {
    const int64_t z = jdn - unix_epoch_jdn + 719468;
    const int64_t era = floor_div(z, 146097);
    const int64_t doe = z - era * 146097;
    const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    from_march_day(doe - (365 * yoe + yoe / 4 - yoe / 100), month, day);
    *y = yoe + era * 400 + (*month <= 2);
}

// The same in four-year cycles of 1461 days.
int64_t julian_jdn(int64_t y, int month, int day) {
    y -= month <= 2;
    const int64_t cycle = floor_div(y, 4);
    const int64_t yoc = y - cycle * 4;
    return cycle * 1461 + yoc * 365 + march_day(month, day) + julian_epoch_shift;
}

void julian_from_jdn(int64_t jdn, int64_t *y, int *month, int *day) {
    const int64_t z = jdn - julian_epoch_shift;
    const int64_t cycle = floor_div(z, 1461);
    const int64_t doc = z - cycle * 1461;
    const int64_t yoc = doc == 1460 ? 3 : doc / 365; // the leap day ends the cycle
    from_march_day(doc - yoc * 365, month, day);
    *y = yoc + cycle * 4 + (*month <= 2);
}

// Whether a date of the standard calendar is Gregorian: from 1582-10-15 on.
bool after_switch(int64_t y, int month, int day) {
    return y > 1582 || (y == 1582 && (month > 10 || (month == 10 && day >= 15)));
}

// Whether the calendar's rule makes astronomical year y a leap year; for
// the standard calendar, the rule in force on (y, month).
bool is_leap(const ncdf_calendar &cal, int64_t y, int month, int day) {
    switch (cal.id) {
    case CAL_PROLEPTIC_GREGORIAN: return gregorian_leap(y);
    case CAL_JULIAN: return julian_leap(y);
    case CAL_STANDARD: return after_switch(y, month, day) ? gregorian_leap(y) : julian_leap(y);
    case CAL_NOLEAP: return false;
    case CAL_ALL_LEAP: return true;
    case CAL_360_DAY: return false;
    }
    return false;
}

int month_length(const ncdf_calendar &cal, int64_t y, int month) {
    if (cal.id == CAL_360_DAY) return 30;
    const int leap = is_leap(cal, y, month, 1) ? 1 : 0;
    return days_before[leap][month] - days_before[leap][month - 1];
}

// Astronomical year of a year as the calendar numbers it, and back.
int64_t astronomical(const ncdf_calendar &cal, int64_t year) { return !cal.year_zero && year < 0 ? year + 1 : year; }
int64_t numbered(const ncdf_calendar &cal, int64_t y) { return !cal.year_zero && y <= 0 ? y - 1 : y; }

// The day of the year of the month and day in the calendar's rule.
int day_of_year(const ncdf_calendar &cal, int64_t y, int month, int day) {
    if (cal.id == CAL_360_DAY) return 30 * (month - 1) + day;
    const int leap = is_leap(cal, y, month, day) ? 1 : 0;
    return days_before[leap][month - 1] + day;
}

} // namespace

const ncdf_calendar *calendar_named(const char *name) {
    for (const ncdf_calendar &c : calendars)
        if (strcasecmp(name, c.name) == 0) return &c;
    return nullptr;
}

const ncdf_calendar &calendar_default() { return calendars[0]; }

const char *calendar_name_list() {
    return "standard, gregorian, proleptic_gregorian, julian, noleap, 365_day, all_leap, 366_day, 360_day";
}

const char *date_fault_text(date_fault f) {
    switch (f) {
    case DATE_OK: return "";
    case DATE_BAD_MONTH: return "the month is not 1 to 12";
    case DATE_BAD_DAY: return "that month has no such day";
    case DATE_YEAR_ZERO: return "the calendar has no year 0 (year -1 is followed by year 1)";
    case DATE_IN_GAP: return "1582-10-05 to 1582-10-14 were skipped when the Gregorian calendar began";
    case DATE_BAD_YEAR: return "the years supported are -999999 to 999999";
    }
    return "";
}

date_fault calendar_day(const ncdf_calendar &cal, int64_t year, int month, int day, int64_t *day_number) {
    if (year < NCDF_YEAR_MIN || year > NCDF_YEAR_MAX) return DATE_BAD_YEAR;
    if (year == 0 && !cal.year_zero) return DATE_YEAR_ZERO;
    if (month < 1 || month > 12) return DATE_BAD_MONTH;
    const int64_t y = astronomical(cal, year);
    if (day < 1 || day > month_length(cal, y, month)) return DATE_BAD_DAY;
    switch (cal.id) {
    case CAL_STANDARD:
        if (y == 1582 && month == 10 && day > 4 && day < 15) return DATE_IN_GAP;
        *day_number = after_switch(y, month, day) ? gregorian_jdn(y, month, day) : julian_jdn(y, month, day);
        break;
    case CAL_PROLEPTIC_GREGORIAN: *day_number = gregorian_jdn(y, month, day); break;
    case CAL_JULIAN: *day_number = julian_jdn(y, month, day); break;
    case CAL_NOLEAP: *day_number = y * 365 + days_before[0][month - 1] + day - 1; break;
    case CAL_ALL_LEAP: *day_number = y * 366 + days_before[1][month - 1] + day - 1; break;
    case CAL_360_DAY: *day_number = y * 360 + 30 * (month - 1) + day - 1; break;
    }
    return DATE_OK;
}

void calendar_date(const ncdf_calendar &cal, int64_t day_number, ncdf_civil *out) {
    int64_t y = 0;
    int month = 1, day = 1;
    switch (cal.id) {
    case CAL_STANDARD:
        if (day_number >= gregorian_first_jdn)
            gregorian_from_jdn(day_number, &y, &month, &day);
        else
            julian_from_jdn(day_number, &y, &month, &day);
        break;
    case CAL_PROLEPTIC_GREGORIAN: gregorian_from_jdn(day_number, &y, &month, &day); break;
    case CAL_JULIAN: julian_from_jdn(day_number, &y, &month, &day); break;
    case CAL_NOLEAP:
    case CAL_ALL_LEAP: {
        const int leap = cal.id == CAL_ALL_LEAP ? 1 : 0;
        const int64_t length = 365 + leap;
        y = floor_div(day_number, length);
        const int doy = static_cast<int>(day_number - y * length);
        month = 1 + doy / 32; // never past the month that holds doy
        while (days_before[leap][month] <= doy) month++;
        day = doy - days_before[leap][month - 1] + 1;
        break;
    }
    case CAL_360_DAY: {
        y = floor_div(day_number, 360);
        const int doy = static_cast<int>(day_number - y * 360);
        month = doy / 30 + 1;
        day = doy % 30 + 1;
        break;
    }
    }
    out->year = numbered(cal, y);
    out->month = month;
    out->day = day;
    out->day_of_year = day_of_year(cal, y, month, day);
}
