// CF time units and the arithmetic of moments (time_units.h), in integers.
//
// The units a file gives are "UNIT since DATE". Their words are those users
// write (and cftime reads): "days", "day", "d", "hours", "hrs", "h", ...;
// "months" are 30 days and are accepted in the 360_day calendar only, where
// a month has that length; "common_years" are 365 days, in noleap and
// 365_day only. Years of any other kind have no fixed length anywhere.
#include "time_units.h"

#include <strings.h>

#include <cfloat>
#include <cmath>
#include <cstring>

namespace {

constexpr int64_t us_per_second = 1000000;

// Everything but PLAIN is a unit whose length depends on the calendar. time_units_parse uses the
// kind to refuse it, each with a fault of its own so that the message can say why.
enum unit_kind { PLAIN, MONTHS, COMMON_YEARS, YEARS };

struct unit_word {
    const char *word;
    const char *unit; // the full name
    // Microseconds in one unit, 0 for years. That 0 must never reach ncdf_time_units, because
    // time_in_units divides by it.
    int64_t us;
    unit_kind kind;
};

// clang-format off
const unit_word unit_words[] = {
    {"microseconds", "microseconds", 1,                      PLAIN},
    {"microsecond",  "microseconds", 1,                      PLAIN},
    {"microsecs",    "microseconds", 1,                      PLAIN},
    {"microsec",     "microseconds", 1,                      PLAIN},
    {"milliseconds", "milliseconds", 1000,                   PLAIN},
    {"millisecond",  "milliseconds", 1000,                   PLAIN},
    {"millisecs",    "milliseconds", 1000,                   PLAIN},
    {"millisec",     "milliseconds", 1000,                   PLAIN},
    {"msecs",        "milliseconds", 1000,                   PLAIN},
    {"msec",         "milliseconds", 1000,                   PLAIN},
    {"ms",           "milliseconds", 1000,                   PLAIN},
    {"seconds",      "seconds",      us_per_second,          PLAIN},
    {"second",       "seconds",      us_per_second,          PLAIN},
    {"secs",         "seconds",      us_per_second,          PLAIN},
    {"sec",          "seconds",      us_per_second,          PLAIN},
    {"s",            "seconds",      us_per_second,          PLAIN},
    {"minutes",      "minutes",      60 * us_per_second,     PLAIN},
    {"minute",       "minutes",      60 * us_per_second,     PLAIN},
    {"mins",         "minutes",      60 * us_per_second,     PLAIN},
    {"min",          "minutes",      60 * us_per_second,     PLAIN},
    {"hours",        "hours",        3600 * us_per_second,   PLAIN},
    {"hour",         "hours",        3600 * us_per_second,   PLAIN},
    {"hrs",          "hours",        3600 * us_per_second,   PLAIN},
    {"hr",           "hours",        3600 * us_per_second,   PLAIN},
    {"h",            "hours",        3600 * us_per_second,   PLAIN},
    {"days",         "days",         NCDF_US_PER_DAY,        PLAIN},
    {"day",          "days",         NCDF_US_PER_DAY,        PLAIN},
    {"d",            "days",         NCDF_US_PER_DAY,        PLAIN},
    {"months",       "months",       30 * NCDF_US_PER_DAY,   MONTHS},
    {"month",        "months",       30 * NCDF_US_PER_DAY,   MONTHS},
    {"common_years", "common_years", 365 * NCDF_US_PER_DAY,  COMMON_YEARS},
    {"common_year",  "common_years", 365 * NCDF_US_PER_DAY,  COMMON_YEARS},
    {"years",        "years",        0,                      YEARS},
    {"year",         "years",        0,                      YEARS},
};
// clang-format on

bool is_space(char c) { return c == ' ' || c == '\t'; }
// False for the terminating null as well, so the digit scans below stop at the end of the text
// without a length check.
bool is_digit(char c) { return c >= '0' && c <= '9'; }

// Reads 1 to max_digits digits at *p into *v; false when there is none.
bool read_number(const char *&p, int max_digits, int64_t *v) {
    int n = 0;
    int64_t x = 0;
    // The digit limit also bounds x: the widest field read here is a year of 7 digits, so the sum
    // cannot overflow.
    while (is_digit(*p) && n < max_digits) {
        x = x * 10 + (*p++ - '0');
        n++;
    }
    *v = x;
    // A digit left over means the field was too long. With max_digits 2, "123" is refused instead
    // of being read as 12 with a stray 3.
    return n > 0 && !is_digit(*p);
}

// The word at p (up to a space or the end) against a word, without case.
bool word_is(const char *p, size_t n, const char *word) { return std::strlen(word) == n && strncasecmp(p, word, n) == 0; }

// A time-zone offset at p, in minutes east: Z, UTC, GMT, or a sign and hours
// (one or two digits), then optionally minutes (two digits, after a colon or
// not). Moves p past it; false when p holds none.
bool read_zone(const char *&p, int64_t *minutes) {
    *minutes = 0;
    if (*p == 'Z' || *p == 'z') {
        p++;
        return true;
    }
    if (strncasecmp(p, "UTC", 3) == 0 || strncasecmp(p, "GMT", 3) == 0) {
        p += 3;
        return true;
    }
    // No sign here means there is no numeric offset, and p is still where the caller left it.
    if (*p != '+' && *p != '-') return false;
    const int sign = *p++ == '-' ? -1 : 1;
    int64_t h = 0, m = 0;
    const char *q = p;
    int n = 0;
    while (is_digit(q[n]) && n < 2) n++;
    if (n == 0) return false;
    h = q[0] - '0';
    if (n == 2) h = h * 10 + (q[1] - '0');
    q += n;
    // Minutes are looked for only after a two-digit hour, which keeps the form without a colon
    // unambiguous: "+0530" gives h = 5 and m = 30, so 330 minutes, and "-03:30" gives -210. After
    // a one-digit hour the rest is left to the caller, which refuses "+5:30" for its trailing
    // text.
    if (n == 2) {
        const char *r = *q == ':' ? q + 1 : q;
        if (is_digit(r[0]) && is_digit(r[1]) && !is_digit(r[2])) {
            m = (r[0] - '0') * 10 + (r[1] - '0');
            q = r + 2;
        }
    }
    // A digit still unread means a run that is neither hours nor hours and minutes, such as the 3
    // of "+123".
    if (is_digit(*q)) return false;
    p = q;
    *minutes = sign * (h * 60 + m);
    // The range is checked after p and *minutes are set, so "+24:00" is consumed and still returns
    // false. time_date_parse tells an offset out of range from other text by that movement of p.
    return h < 24 && m < 60;
}

// The bits of a finite nonzero double: |v| = m * 2^e.
void split_double(double v, uint64_t *m, int *e) {
    uint64_t bits;
    std::memcpy(&bits, &v, sizeof bits);
    const int biased = static_cast<int>((bits >> 52) & 0x7ff);
    const uint64_t fraction = bits & ((uint64_t{1} << 52) - 1);
    // A subnormal has no implicit leading bit and shares the exponent of the smallest normal
    // numbers, 1 - 1075 = -1074. A normal one gets bit 52 added: 1.0 has the biased exponent 1023,
    // giving m = 2^52 and e = -52.
    if (biased == 0) {
        *m = fraction;
        *e = -1074;
    } else {
        *m = fraction | (uint64_t{1} << 52);
        *e = biased - 1075;
    }
}

// The position of the highest set bit counted from 1, and 0 for zero: 5 (binary 101) gives 3.
int bit_length(unsigned __int128 x) {
    int n = 0;
    while (x) {
        x >>= 1;
        n++;
    }
    return n;
}

// a / f correctly rounded, both positive: the quotient to 55 or more bits
// and whether anything remains, rounded once to 53 bits.
double exact_quotient(uint64_t a, uint64_t f) {
    // Shifting a until it has 55 more bits than f gives a quotient of 55 or 56 bits. With f of at
    // most 64 bits the shifted value needs at most 119, so it fits in 128. When a is already long
    // enough, s is 0.
    const int s = std::max(0, 55 + bit_length(f) - bit_length(a));
    const unsigned __int128 scaled = static_cast<unsigned __int128>(a) << s;
    const unsigned __int128 q = scaled / f;
    const bool sticky = scaled % f != 0;
    // At least 2, since q has 55 bits or more, so the shift by drop - 1 below is never negative.
    const int drop = bit_length(q) - 53;
    uint64_t mant = static_cast<uint64_t>(q >> drop);
    const unsigned __int128 rest = q & ((static_cast<unsigned __int128>(1) << drop) - 1);
    const unsigned __int128 half = static_cast<unsigned __int128>(1) << (drop - 1);
    // A remainder of the division (sticky) means the true value lies above q, so what looks like a
    // tie is then more than half and rounds up. Only an exact tie goes to the even mantissa. If
    // the increment carries to 2^53, that is still exact as a double.
    if (rest > half || (rest == half && (sticky || (mant & 1)))) mant++;
    return std::ldexp(static_cast<double>(mant), drop - s);
}

// a / f correctly rounded. The 64-bit quotient of the x87 rounds correctly
// once more to 53 bits unless it lies on a midpoint between two doubles (its
// low 11 bits 10000000000), where the exact quotient decides.
double quotient(uint64_t a, uint64_t f) {
    if (a % f == 0) return static_cast<double>(a / f); // the conversion rounds correctly
#if LDBL_MANT_DIG == 64
    // Both conversions are exact, since a 64-bit significand holds any uint64_t, so the division
    // is the only rounding before the one to double.
    const long double q = static_cast<long double>(a) / static_cast<long double>(f);
    uint64_t mant;
    std::memcpy(&mant, &q, sizeof mant); // the explicit 64-bit significand comes first
    if ((mant & 0x7ff) != 0x400) return static_cast<double>(q);
#endif
    return exact_quotient(a, f);
}

// Writes v in decimal, padded with zeros to at least width, and returns the number of characters.
// It adds no terminator, and v must not be negative. Width is a minimum: the year 12345 with width
// 4 takes five characters.
int put_digits(char *p, int64_t v, int width) {
    char tmp[24];
    int n = 0;
    // The body runs once even for 0, which must give a digit. Digits come out lowest first, so
    // they are collected in tmp and copied in reverse.
    do {
        tmp[n++] = static_cast<char>('0' + v % 10);
        v /= 10;
    } while (v);
    while (n < width) tmp[n++] = '0';
    for (int i = 0; i < n; i++) p[i] = tmp[n - 1 - i];
    return n;
}

} // namespace

// Checks a date and time of day against the calendar and joins them into a day number and the
// microseconds within that day. On a fault *out is left alone and *why holds the reason for the
// message.
time_fault time_instant_of(const ncdf_calendar &cal, int64_t year, int64_t month, int64_t day, int64_t hour,
                           int64_t minute, int64_t second, int64_t microsecond, ncdf_instant *out,
                           const char **why) {
    const auto small = [](int64_t v) { return v >= -1000 && v <= 1000; }; // so that int holds it
    int64_t day_number = 0;
    // The fields arrive as 64-bit values a user supplied, and a plain cast could turn a huge month
    // into a valid one: 4294967297 would become 1. Values outside the small range are replaced by
    // month 13 or day 0, which are refused.
    date_fault f = calendar_day(cal, year, small(month) ? static_cast<int>(month) : 13,
                                small(day) ? static_cast<int>(day) : 0, &day_number);
    if (f != DATE_OK) {
        *why = date_fault_text(f);
        // A year out of range is a matter of limits, not of a wrong date, so it gets the fault
        // that callers report as beyond.
        return f == DATE_BAD_YEAR ? TIME_BEYOND : TIME_BAD_DATE;
    }
    if (hour < 0 || hour > 23) *why = "the hour is not 0 to 23";
    else if (minute < 0 || minute > 59) *why = "the minute is not 0 to 59";
    else if (second < 0 || second > 59) *why = "the second is not 0 to 59";
    else if (microsecond < 0 || microsecond > 999999) *why = "the microsecond is not 0 to 999999";
    else {
        out->day = day_number;
        // With the fields checked, this stays from 0 to one microsecond less than a day
        // (23:59:59.999999 gives 86399999999). time_after and datetime_of rely on that range.
        out->us = ((hour * 60 + minute) * 60 + second) * us_per_second + microsecond;
        return TIME_OK;
    }
    return TIME_BAD_DATE;
}

// Reads a date, an optional time of day and an optional zone offset, then moves the result to UTC.
// TIME_BAD_TEXT means the form is wrong; TIME_BAD_DATE means the form is right but a value is not,
// and then *why is set.
time_fault time_date_parse(const char *text, const ncdf_calendar &cal, ncdf_instant *out, const char **why) {
    const char *p = text;
    while (is_space(*p)) p++;
    int sign = 1;
    // The sign is taken apart from the digits because read_number accepts digits only, and because
    // the year's own minus must not be confused with the separators.
    if (*p == '+' || *p == '-') sign = *p++ == '-' ? -1 : 1;
    int64_t year, month, day, hour = 0, minute = 0, second = 0, us = 0, zone = 0;
    if (!read_number(p, 7, &year) || *p++ != '-') return TIME_BAD_TEXT;
    if (!read_number(p, 2, &month) || *p++ != '-') return TIME_BAD_TEXT;
    if (!read_number(p, 2, &day)) return TIME_BAD_TEXT;
    year *= sign;

    // The time of day, after a T or spaces.
    const char *q = p;
    if (*q == 'T' || *q == 't') q++;
    else
        while (is_space(*q)) q++;
    // p moves on only when a time really follows. In "2000-01-01 UTC" it stays at the space, so
    // the zone step below sees the same text.
    if (q != p && is_digit(*q)) {
        // Hours need a colon and minutes; seconds are optional. "2000-01-01 12" is therefore
        // refused, and "2000-01-01 12:30" is accepted.
        if (!read_number(q, 2, &hour) || *q++ != ':') return TIME_BAD_TEXT;
        if (!read_number(q, 2, &minute)) return TIME_BAD_TEXT;
        if (*q == ':') {
            q++;
            if (!read_number(q, 2, &second)) return TIME_BAD_TEXT;
            if (*q == '.') { // digits past the sixth are dropped, as cftime drops them
                q++;
                // n counts all the digits, while only six enter us. The second loop pads shorter
                // fractions: ".5" gives 5, then five zeros, so 500000.
                int n = 0;
                for (; is_digit(*q); q++, n++)
                    if (n < 6) us = us * 10 + (*q - '0');
                for (; n < 6; n++) us *= 10;
            }
        }
        p = q;
    }

    // The time-zone offset, after spaces or none.
    q = p;
    while (is_space(*q)) q++;
    const char *zone_at = q;
    if (*q && !read_zone(q, &zone)) {
        if (q == zone_at) return TIME_BAD_TEXT; // read_zone moves past an offset only when it is one
        *why = "the time-zone offset is not -23:59 to +23:59";
        return TIME_BAD_DATE;
    }
    while (is_space(*q)) q++;
    if (*q) return TIME_BAD_TEXT;

    // The fields are checked as written, before the offset is taken off, since the shift may
    // change the day: 00:30 at +01:00 is 23:30 UTC on the day before.
    ncdf_instant local;
    time_fault f = time_instant_of(cal, year, month, day, hour, minute, second, us, &local, why);
    if (f != TIME_OK) return f;
    *out = time_after(local, -zone * 60 * us_per_second);
    return TIME_OK;
}

// Splits the text into unit, "since" and date, and fills *out only when all three are accepted.
// The unit is judged before the date, so a text wrong in both is reported for its unit.
time_fault time_units_parse(const char *text, const ncdf_calendar &cal, ncdf_time_units *out, const char **why) {
    const char *p = text;
    while (is_space(*p)) p++;
    const char *word = p;
    while (*p && !is_space(*p)) p++;
    const size_t word_len = static_cast<size_t>(p - word);
    while (is_space(*p)) p++;
    const char *since = p;
    while (*p && !is_space(*p)) p++;
    if (!word_is(since, static_cast<size_t>(p - since), "since")) return TIME_NOT_SINCE;
    while (is_space(*p)) p++;
    if (!*p || word_len == 0) return TIME_NOT_SINCE;

    const unit_word *u = nullptr;
    // Whole words are compared, so "min" does not match "mins", and the order of the table has no
    // effect.
    for (const unit_word &w : unit_words)
        if (word_is(word, word_len, w.word)) u = &w;
    if (!u) return TIME_UNKNOWN_UNIT;
    // Refused in every calendar, which also keeps the zero length of this entry out of unit_us.
    if (u->kind == YEARS) return TIME_YEARS;
    if (u->kind == MONTHS && cal.id != CAL_360_DAY) return TIME_MONTHS;
    if (u->kind == COMMON_YEARS && cal.id != CAL_NOLEAP) return TIME_COMMON_YEARS;

    ncdf_instant ref;
    time_fault f = time_date_parse(p, cal, &ref, why);
    if (f != TIME_OK) return f;
    // Only the address is kept, so the calendar must outlive the units.
    out->cal = &cal;
    out->unit = u->unit;
    out->unit_us = u->us;
    out->reference = ref;
    return TIME_OK;
}

// Multiplies the exact binary value of v by the unit in 128 bits and rounds once, half to even.
// With a unit of 1, 0.5 gives 0, 1.5 gives 2 and 2.5 gives 2. unit_us must be positive.
time_fault time_offset_of_double(double v, int64_t unit_us, int64_t *us) {
    if (!std::isfinite(v)) return TIME_NOT_FINITE;
    *us = 0;
    if (v == 0) return TIME_OK;
    uint64_t m;
    int e;
    split_double(v, &m, &e);
    const unsigned __int128 p = static_cast<unsigned __int128>(m) * static_cast<uint64_t>(unit_us); // < 2^98
    unsigned __int128 q;
    if (e >= 0) {
        // More than 64 bits is past any int64_t, and the test also keeps the shift from losing
        // high bits.
        if (bit_length(p) + e > 64) return TIME_BEYOND;
        q = p << e;
    } else {
        const int s = -e;
        // p is below 2^98, so the result is under 1/8 here and rounds to 0. The return also keeps
        // the shifts below within the width of the type.
        if (s > 100) return TIME_OK; // below half a microsecond
        q = p >> s;
        const unsigned __int128 rest = p & ((static_cast<unsigned __int128>(1) << s) - 1);
        const unsigned __int128 half = static_cast<unsigned __int128>(1) << (s - 1);
        if (rest > half || (rest == half && (q & 1))) q++;
    }
    // The negative range reaches one further: a magnitude of 2^63 is allowed for INT64_MIN only.
    const unsigned __int128 limit = static_cast<unsigned __int128>(INT64_MAX) + (v < 0 ? 1 : 0);
    if (q > limit) return TIME_BEYOND;
    *us = v < 0 ? static_cast<int64_t>(-static_cast<__int128>(q)) : static_cast<int64_t>(q);
    return TIME_OK;
}

time_fault time_offset_of_integer(int64_t v, int64_t unit_us, int64_t *us) {
    // The wrapped product is stored even on overflow, so *us means something only with TIME_OK. In
    // days, 106751991 still fits and 106751992 does not.
    return __builtin_mul_overflow(v, unit_us, us) ? TIME_BEYOND : TIME_OK;
}

// Adds a signed number of microseconds and keeps us within one day, which the t passed in must
// already satisfy.
ncdf_instant time_after(ncdf_instant t, int64_t us) {
    int64_t days = us / NCDF_US_PER_DAY;
    int64_t rest = us % NCDF_US_PER_DAY;
    // Division truncates toward zero, so a negative remainder borrows a day: -1 gives days = -1
    // and rest one microsecond short of a full day.
    if (rest < 0) {
        rest += NCDF_US_PER_DAY;
        days--;
    }
    t.us += rest;
    // Both parts are less than a day, so one carry is enough.
    if (t.us >= NCDF_US_PER_DAY) {
        t.us -= NCDF_US_PER_DAY;
        days++;
    }
    t.day += days;
    return t;
}

// The signed distance from one instant to the other, negative when to is earlier. It is formed in
// 128 bits because an int64_t of microseconds covers only about 292,000 years either way; beyond
// that it returns false and leaves *us alone.
bool time_between(ncdf_instant from, ncdf_instant to, int64_t *us) {
    const __int128 d = static_cast<__int128>(to.day - from.day) * NCDF_US_PER_DAY + (to.us - from.us);
    if (d > INT64_MAX || d < INT64_MIN) return false;
    *us = static_cast<int64_t>(d);
    return true;
}

double time_in_units(int64_t us, int64_t unit_us) {
    if (us == 0) return 0;
    // Negated as unsigned, since the magnitude of INT64_MIN does not fit in int64_t. Rounding half
    // to even is symmetric, so working on the magnitude and restoring the sign gives the correctly
    // rounded result.
    const uint64_t a = us < 0 ? 0 - static_cast<uint64_t>(us) : static_cast<uint64_t>(us);
    const double q = quotient(a, static_cast<uint64_t>(unit_us));
    return us < 0 ? -q : q;
}

// The reverse of time_instant_of. It returns false, with *out untouched, when the year falls
// outside the supported range, which adding an offset to a valid reference can cause.
bool datetime_of(const ncdf_calendar &cal, ncdf_instant t, ncdf_datetime *out) {
    ncdf_civil c;
    calendar_date(cal, t.day, &c);
    if (c.year < NCDF_YEAR_MIN || c.year > NCDF_YEAR_MAX) return false;
    out->year = c.year;
    out->month = c.month;
    out->day = c.day;
    out->day_of_year = c.day_of_year;
    // t.us is never negative and less than a day, so plain division gives valid fields:
    // 45000500000 is 45000 seconds and 500000 microseconds, so 12:30:00.5.
    const int64_t seconds = t.us / us_per_second;
    out->microsecond = static_cast<int>(t.us % us_per_second);
    out->second = static_cast<int>(seconds % 60);
    out->minute = static_cast<int>(seconds / 60 % 60);
    out->hour = static_cast<int>(seconds / 3600);
    return true;
}

// Writes the date with its terminator into buf, which needs NCDF_ISO_ROOM bytes, and returns the
// length without the terminator.
int datetime_iso(const ncdf_datetime &dt, char *buf) {
    char *p = buf;
    if (dt.year < 0) *p++ = '-';
    // The sign is already written, and put_digits needs a value that is not negative: the year -44
    // becomes "-0044".
    p += put_digits(p, dt.year < 0 ? -dt.year : dt.year, 4);
    *p++ = '-';
    p += put_digits(p, dt.month, 2);
    *p++ = '-';
    p += put_digits(p, dt.day, 2);
    *p++ = 'T';
    p += put_digits(p, dt.hour, 2);
    *p++ = ':';
    p += put_digits(p, dt.minute, 2);
    *p++ = ':';
    p += put_digits(p, dt.second, 2);
    // The fraction appears only when there is one, and then with all six digits, so 500000 gives
    // ".500000".
    if (dt.microsecond) {
        *p++ = '.';
        p += put_digits(p, dt.microsecond, 6);
    }
    *p = '\0';
    return static_cast<int>(p - buf);
}

// Goes through a whole number of microseconds: 1 in days since 2000-01-02 is 48 in hours since
// 2000-01-01. Day numbers are subtracted as they stand, so both units must be in the same
// calendar. *out is set only with TIME_OK.
time_fault time_convert(double v, const ncdf_time_units &from, const ncdf_time_units &to, double *out) {
    int64_t us;
    time_fault f = time_offset_of_double(v, from.unit_us, &us);
    if (f != TIME_OK) return f;
    const ncdf_instant t = time_after(from.reference, us);
    int64_t since;
    if (!time_between(to.reference, t, &since)) return TIME_BEYOND;
    *out = time_in_units(since, to.unit_us);
    return TIME_OK;
}
