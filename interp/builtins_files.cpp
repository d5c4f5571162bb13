// Text files (see builtins_text.h): lines, and CSV tables as structures of
// columns.
//
//     lines = READ_LINES('stations.txt')        # a STRING vector
//     t = READ_CSV('stations.csv', /HEADER)      # {NAME: [...], LAT: [...], ...}
//     WRITE_CSV, 'series.csv', STRUCT('DAY', d, 'T', t)
//
// Every failure names the file, and the line where one is at fault; a file
// that cannot be opened, read or written gives the system's reason.
#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "builtins_text.h"
#include "call_rule.h"
#include "print.h"

namespace vyr::interp {

using rt::HostError;

namespace {

std::string quoted_path(std::string_view path) { return "'" + std::string(path) + "'"; }

[[noreturn]] void io_error(const char *doing, std::string_view path, int err) {
    rt::raise(HostError::IO,
              prefix() + "cannot " + doing + " " + quoted_path(path) + ": " + std::strerror(err) + ".");
}

struct FileCloser {
    void operator()(std::FILE *f) const {
        if (f) std::fclose(f);
    }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

// The whole of the file at path.
std::string whole_file(std::string_view path) {
    std::string p(path);
    File f(std::fopen(p.c_str(), "rb"));
    if (!f) io_error("read", path, errno);
    std::string text;
    char buf[65536];
    size_t got;
    while ((got = std::fread(buf, 1, sizeof buf, f.get())) > 0) text.append(buf, got);
    if (std::ferror(f.get())) io_error("read", path, errno);
    return text;
}

// Writes text to path (appending or not); closing is part of writing, since
// a full disk may only say so then.
void write_file(std::string_view path, const std::string &text, bool append) {
    std::string p(path);
    std::FILE *f = std::fopen(p.c_str(), append ? "ab" : "wb");
    if (!f) io_error("write", path, errno);
    bool ok = std::fwrite(text.data(), 1, text.size(), f) == text.size();
    int err = errno;
    if (std::fclose(f) != 0 && ok) {
        ok = false;
        err = errno;
    }
    if (!ok) io_error("write", path, err);
}

// The lines of text, line ends (LF or CR LF) dropped; a last line without
// one counts, an empty text has none.
std::vector<std::string_view> lines_of(std::string_view text) {
    std::vector<std::string_view> lines;
    size_t start = 0;
    while (start < text.size()) {
        size_t nl = text.find('\n', start);
        size_t end = nl == std::string_view::npos ? text.size() : nl;
        std::string_view line = text.substr(start, end - start);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        lines.push_back(line);
        start = end + 1;
    }
    return lines;
}

// A string cannot hold a zero byte: a text that has one is not text.
void check_no_zero(std::string_view path, std::string_view text) {
    size_t z = text.find('\0');
    if (z == std::string_view::npos) return;
    size_t line = 1 + size_t(std::count(text.begin(), text.begin() + std::ptrdiff_t(z), '\n'));
    rt::raise(HostError::IO, prefix() + quoted_path(path) + " line " + std::to_string(line) +
                               " holds a zero byte; it is not a text file.");
}

// The text of element i of v, as PRINT writes it.
std::string element_text(const VYR_VARIABLE &v, VYR_MEMINT i) {
    size_t elt = size_t(rt::type_size(v.type));
    const char *p = element_data(v) + size_t(i) * elt;
    if (v.type == VYR_TYP_STRING) return std::string(rt::string_of(*reinterpret_cast<const VYR_STRING *>(p)));
    VYR_ALLTYPES one{};
    std::memcpy(&one, p, elt);
    return rt::scalar_text(v.type, one);
}

} // namespace

// READ_LINES(path): the lines as a STRING vector. An empty file gives one
// empty string, since there are no empty arrays.
void b_read_lines(Session &, const CallArgs &a, VYR_VARIABLE *r) {
    std::string_view path = text(a, 0);
    std::string text = whole_file(path);
    check_no_zero(path, text);
    std::vector<std::string_view> lines = lines_of(text);
    if (lines.empty()) lines.push_back({});
    VYR_STRING *to = string_vector(*r, VYR_MEMINT(lines.size()));
    std::string one;
    for (size_t i = 0; i < lines.size(); i++) {
        one.assign(lines[i]);
        VYR_StrStore(&to[i], one.c_str());
    }
}

// WRITE_LINES, path, lines [, /APPEND]: each element a line, numbers as
// PRINT writes them.
void b_write_lines(Session &, const CallArgs &a, VYR_VARIABLE *) {
    std::string_view path = text(a, 0);
    const VYR_VARIABLE &v = defined(a, 1);
    if (is_struct(v)) arg_error(HostError::CONVERSION, 1, *a.argv[1], "is a structure; WRITE_LINES writes strings or numbers.");
    bool append = flag(a, "APPEND");
    std::string text;
    for (VYR_MEMINT i = 0, n = element_count(v); i < n; i++) {
        text += element_text(v, i);
        text += '\n';
    }
    write_file(path, text, append);
}

// ---- CSV ------------------------------------------------------------------

namespace {

// One record of a CSV text: its fields, the line it starts on. Fields are
// separated by commas; a field in double quotes may hold commas, line ends
// and doubled quotes. Blanks around a field outside quotes are dropped.
struct Record {
    std::vector<std::string> fields;
    size_t line = 0;
};

class CsvReader {
public:
    CsvReader(std::string_view path, std::string_view text) : path_(path), t_(text) {}

    // The next record that is not a blank line; false at the end.
    bool next(Record &rec) {
        for (;;) {
            if (pos_ >= t_.size()) return false;
            size_t eol = t_.find('\n', pos_);
            std::string_view rest = t_.substr(pos_, eol == std::string_view::npos ? std::string_view::npos : eol - pos_);
            if (rest.find_first_not_of(" \t\r") != std::string_view::npos) break;
            pos_ = eol == std::string_view::npos ? t_.size() : eol + 1;
            line_++;
        }
        rec.fields.clear();
        rec.line = line_;
        for (;;) {
            rec.fields.push_back(field(rec.line));
            if (pos_ < t_.size() && t_[pos_] == ',') {
                pos_++;
                continue;
            }
            // At a line end or the end of the text.
            if (pos_ < t_.size() && t_[pos_] == '\r') pos_++;
            if (pos_ < t_.size() && t_[pos_] == '\n') pos_++;
            line_++;
            return true;
        }
    }

    size_t line() const { return line_; }

private:
    std::string_view path_;
    std::string_view t_;
    size_t pos_ = 0;
    size_t line_ = 1;

    bool blank(char c) const { return c == ' ' || c == '\t'; }
    bool at_end_of_field() const {
        if (pos_ >= t_.size()) return true;
        char c = t_[pos_];
        return c == ',' || c == '\n' || (c == '\r' && (pos_ + 1 >= t_.size() || t_[pos_ + 1] == '\n'));
    }

    std::string field(size_t record_line) {
        while (pos_ < t_.size() && blank(t_[pos_])) pos_++;
        std::string out;
        if (pos_ < t_.size() && t_[pos_] == '"') {
            pos_++;
            for (;;) {
                if (pos_ >= t_.size())
                    rt::raise(HostError::IO, prefix() + quoted_path(path_) + " line " + std::to_string(record_line) +
                                                " has a quoted field that never ends.");
                char c = t_[pos_++];
                if (c == '"') {
                    if (pos_ < t_.size() && t_[pos_] == '"') {
                        out += '"';
                        pos_++;
                        continue;
                    }
                    break;
                }
                if (c == '\n') line_++;
                out += c;
            }
            while (pos_ < t_.size() && blank(t_[pos_])) pos_++;
            if (!at_end_of_field())
                rt::raise(HostError::IO, prefix() + quoted_path(path_) + " line " + std::to_string(line_) +
                                            " has text after the closing quote of a field.");
            return out;
        }
        size_t start = pos_;
        while (!at_end_of_field()) pos_++;
        std::string_view f = t_.substr(start, pos_ - start);
        while (!f.empty() && (blank(f.back()) || f.back() == '\r')) f.remove_suffix(1);
        return std::string(f);
    }
};

// A field read as a number, as a string converts to one (blanks aside, an
// optional sign, nan and inf included).
bool number_of(const std::string &s, double *d) {
    std::string_view b = s;
    if (!b.empty() && b[0] == '+') {
        b.remove_prefix(1);
        if (!b.empty() && b[0] == '-') return false;
    }
    if (b.empty()) return false;
    auto res = std::from_chars(b.data(), b.data() + b.size(), *d);
    if (res.ptr != b.data() + b.size()) return false;
    if (res.ec == std::errc::result_out_of_range) *d = std::strtod(std::string(b).c_str(), nullptr);
    else if (res.ec != std::errc()) return false;
    return true;
}

// A header cell as a field name: upper case, each character that cannot be
// in a name made '_', '_' put before a leading digit; an empty one is Cn.
std::string field_name(const std::string &cell, size_t column) {
    std::string n;
    for (char c : cell) {
        bool ok = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' || c == '$';
        n += ok ? rt::ascii_upper(c) : '_';
    }
    if (n.empty()) return "C" + std::to_string(column + 1);
    if ((n[0] >= '0' && n[0] <= '9') || n[0] == '$') n.insert(n.begin(), '_');
    return n;
}

} // namespace

// READ_CSV(path [, /HEADER]): a structure with a field per column, named by
// the header row or C1, C2, ...; a column whose every cell is a number or
// empty is DOUBLE (NaN where empty, as long as one cell is a number), any
// other a STRING vector.
void b_read_csv(Session &, const CallArgs &a, VYR_VARIABLE *r) {
    std::string_view path = text(a, 0);
    bool header = flag(a, "HEADER");
    std::string text = whole_file(path);
    check_no_zero(path, text);
    CsvReader csv(path, text);

    Record rec;
    std::vector<std::string> names;
    if (header) {
        if (!csv.next(rec)) rt::raise(HostError::IO, prefix() + quoted_path(path) + " is empty; it has no header row.");
        for (size_t c = 0; c < rec.fields.size(); c++) {
            std::string n = field_name(rec.fields[c], c);
            for (const std::string &m : names)
                if (m == n)
                    rt::raise(HostError::IO, prefix() + quoted_path(path) + " line " + std::to_string(rec.line) +
                                               " names two columns " + n + ".");
            names.push_back(n);
        }
    }
    std::vector<std::vector<std::string>> columns(names.size());
    size_t first_line = 0, rows = 0;
    while (csv.next(rec)) {
        if (rows == 0 && !header) {
            for (size_t c = 0; c < rec.fields.size(); c++) names.push_back("C" + std::to_string(c + 1));
            columns.resize(names.size());
            first_line = rec.line;
        }
        if (rec.fields.size() != names.size()) {
            std::string what = header ? "the header has " + std::to_string(names.size())
                                      : "line " + std::to_string(first_line) + " has " + std::to_string(names.size());
            rt::raise(HostError::IO, prefix() + quoted_path(path) + " line " + std::to_string(rec.line) + " has " +
                                       std::to_string(rec.fields.size()) + (rec.fields.size() == 1 ? " field" : " fields") +
                                       "; " + what + ".");
        }
        for (size_t c = 0; c < names.size(); c++) columns[c].push_back(std::move(rec.fields[c]));
        rows++;
    }
    if (rows == 0) rt::raise(HostError::IO, prefix() + quoted_path(path) + " has no rows of data.");

    size_t n = names.size();
    struct Values {
        std::vector<VYR_VARIABLE> v;
        explicit Values(size_t n) : v(n) {}
        ~Values() {
            for (VYR_VARIABLE &x : v) empty_value(x);
        }
    } values(n);
    VYR_MEMINT len = VYR_MEMINT(rows);
    for (size_t c = 0; c < n; c++) {
        std::vector<double> d(rows);
        bool numbers = false, strings = false;
        for (size_t i = 0; i < rows && !strings; i++) {
            if (columns[c][i].empty()) d[i] = std::nan("");
            else if (number_of(columns[c][i], &d[i])) numbers = true;
            else strings = true;
        }
        if (numbers && !strings) {
            auto *p = reinterpret_cast<double *>(rt::make_array(values.v[c], VYR_TYP_DOUBLE, 1, &len, VYR_ARR_INI_NOP));
            std::copy(d.begin(), d.end(), p);
        } else {
            VYR_STRING *s = string_vector(values.v[c], len);
            for (size_t i = 0; i < rows; i++) VYR_StrStore(&s[i], columns[c][i].c_str());
        }
    }
    rt::make_struct(*r, names.data(), values.v.data(), int(n));
}

namespace {

// A CSV field for text: in quotes when it holds a comma, a quote, a line
// end or blanks at either end, which a reader would otherwise take apart.
std::string csv_field(const std::string &s) {
    bool quote = s.find_first_of(",\"\r\n") != std::string::npos ||
                 (!s.empty() && (s.front() == ' ' || s.front() == '\t' || s.back() == ' ' || s.back() == '\t'));
    if (!quote) return s;
    std::string out = "\"";
    for (char c : s) {
        if (c == '"') out += '"';
        out += c;
    }
    return out + '"';
}

} // namespace

// WRITE_CSV, path, s: a header of s's field names, then one row per
// element of its fields, which must all hold as many elements (a scalar
// field is one row).
void b_write_csv(Session &, const CallArgs &a, VYR_VARIABLE *) {
    std::string_view path = text(a, 0);
    const VYR_VARIABLE &s = defined(a, 1);
    if (!is_struct(s)) arg_error(HostError::CONVERSION, 1, *a.argv[1], "must be a structure, a field per column.");
    if (element_count(s) != 1) arg_error(HostError::CONVERSION, 1, s, "must be a structure of one element.");
    VYR_StructDefPtr d = s.value.s.sdef;
    int n = std::max(rt::struct_field_count(d), 1); // a structure has a field
    auto fields = std::make_unique<Scratch[]>(size_t(n));
    std::string text;
    VYR_MEMINT rows = 0;
    for (int i = 0; i < n; i++) {
        rt::struct_get_field(fields[size_t(i)].v, s, i);
        VYR_MEMINT count = element_count(fields[size_t(i)].v);
        if (i == 0) rows = count;
        else if (count != rows)
            rt::raise(HostError::SHAPE, prefix() + "field " + std::string(rt::struct_field_name(d, i)) + " holds " +
                                          std::to_string(count) + " elements and field " +
                                          std::string(rt::struct_field_name(d, 0)) + " " + std::to_string(rows) +
                                          "; every column needs as many.");
        if (i) text += ',';
        text += csv_field(std::string(rt::struct_field_name(d, i)));
    }
    text += '\n';
    for (VYR_MEMINT row = 0; row < rows; row++) {
        for (int i = 0; i < n; i++) {
            if (i) text += ',';
            const VYR_VARIABLE &f = fields[size_t(i)].v;
            std::string cell = element_text(f, row);
            text += f.type == VYR_TYP_STRING ? csv_field(cell) : cell;
        }
        text += '\n';
    }
    write_file(path, text, false);
}

} // namespace vyr::interp
