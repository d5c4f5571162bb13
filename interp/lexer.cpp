// The lexer: program text to tokens.
//
// One pass over the bytes. Names are upper-cased, reserved words get their
// own kinds, numbers are read with their suffix and checked against their
// type's range, and quotes are undoubled. Newlines inside brackets and after
// a comma are dropped here, so that the parser sees a statement as one run
// of tokens.
#include "lexer.h"

#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>

#include "call_rule.h"
#include "vyr_host.h"

namespace vyr::interp {

namespace {

// Spellings must be upper-case: name() upper-cases the scanned word before comparing, so a
// lower-case entry would never match.
struct Reserved {
    const char *word;
    Tok kind;
};

// clang-format off
const Reserved reserved_words[] = {
    {"AND",      Tok::And},
    {"BREAK",    Tok::Break},
    {"CATCH",    Tok::Catch},
    {"CONTINUE", Tok::Continue},
    {"DO",       Tok::Do},
    {"ELSE",     Tok::Else},
    {"END",      Tok::End},
    {"FOR",      Tok::For},
    {"FUNCTION", Tok::Function},
    {"IF",       Tok::If},
    {"MOD",      Tok::Mod},
    {"NOT",      Tok::Not},
    {"OR",       Tok::Or},
    {"PRO",      Tok::Pro},
    {"RETURN",   Tok::Return},
    {"THEN",     Tok::Then},
    {"TRY",      Tok::Try},
    {"WHILE",    Tok::While},
};

// Integer suffixes with their type and the largest literal they take (a
// literal has no sign: -5 is unary minus applied to 5).
struct IntSuffix {
    // Upper-case, as number() compares it with the upper-cased suffix; the empty entry is the one
    // a plain literal such as 12 matches.
    const char *suffix;
    int type;
    uint64_t max;
    // Only quoted in the error message, so it has to be changed together with max.
    const char *range;
};

const IntSuffix int_suffixes[] = {
    {"",   VYR_TYP_LONG,  2147483647u,          "0 to 2147483647"},
    {"B",  VYR_TYP_BYTE,  255u,                 "0 to 255"},
    {"S",  VYR_TYP_INT,   32767u,               "0 to 32767"},
    {"L",  VYR_TYP_LONG,  2147483647u,          "0 to 2147483647"},
    {"LL", VYR_TYP_INT64, 9223372036854775807u, "0 to 9223372036854775807"},
};
// clang-format on

bool is_name_start(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_'; }
bool is_digit(char c) { return c >= '0' && c <= '9'; }
// A '$' may continue a name but not start one; a leading '$' reaches punct() and is an error
// there.
bool is_name_char(char c) { return is_name_start(c) || is_digit(c) || c == '$'; }
std::string upper_text(std::string_view s) { return rt::ascii_upper(s); }

// The names used in range errors. VYR_TYP_INT reads SHORT here, and a type without a case falls
// through to DOUBLE.
std::string type_word(int type) {
    switch (type) {
    case VYR_TYP_BYTE: return "BYTE";
    case VYR_TYP_INT: return "SHORT";
    case VYR_TYP_LONG: return "LONG";
    case VYR_TYP_INT64: return "INT64";
    case VYR_TYP_FLOAT: return "FLOAT";
    default: return "DOUBLE";
    }
}

// A single-use scanner: the cursor, the bracket depth and the tokens so far are shared by all the
// scanning methods, and run() gives the token vector away at its end. It only views the source,
// which must outlive it.
class Lexer {
public:
    explicit Lexer(std::string_view src) : src_(src) {}

    // Picks a scanner by the first byte of each token. Every branch either moves pos_ forward or
    // throws, which is what makes the loop end.
    std::vector<Token> run() {
        // Only pos_ moves, so the first visible character still counts as column 1.
        if (src_.substr(0, 3) == "\xEF\xBB\xBF") pos_ = 3; // a UTF-8 byte order mark
        while (pos_ < src_.size()) {
            char c = src_[pos_];
            if (c == ' ' || c == '\t' || c == '\r' || c == '\f' || c == '\v') {
                advance(1);
            } else if (c == '#') {
                while (pos_ < src_.size() && src_[pos_] != '\n') advance(1);
            } else if (c == '\n') {
                newline();
            } else if (is_name_start(c)) {
                // The look-ahead separates .5, a number, from a lone '.', which goes on to punct()
                // and becomes a Dot.
                name();
            } else if (is_digit(c) || (c == '.' && pos_ + 1 < src_.size() && is_digit(src_[pos_ + 1]))) {
                number();
            } else if (c == '\'' || c == '"') {
                string(c);
            } else {
                punct(c);
            }
        }
        Token eof;
        eof.kind = Tok::Eof;
        eof.line = end_line_;
        eof.col = end_col_;
        toks_.push_back(std::move(eof));
        // The explicit move is needed because a member is not moved implicitly on return.
        return std::move(toks_);
    }

private:
    std::string_view src_;
    size_t pos_ = 0;
    int line_ = 1;
    int col_ = 1;
    // One count serves both kinds of bracket; whether they pair up correctly is not checked here.
    int depth_ = 0;     // open ( and [
    int end_line_ = 1;  // just after the last real token: where the program "ends"
    int end_col_ = 1;
    std::vector<Token> toks_;

    // Only for bytes within the current line, since it adds to the column. newline() steps over
    // '\n' itself; the comment and string scanners stop before one.
    void advance(size_t n) {
        pos_ += n;
        col_ += int(n);
    }

    // at_eof keeps its default of false, so the error does not ask the prompt for more lines.
    [[noreturn]] void fail(int line, int col, std::string msg) { throw ParseError{line, col, std::move(msg)}; }

    // Call it after advancing past the token: line and col are the token's start, while its end is
    // read from the cursor for the later Eof. The returned reference holds only until the next
    // push, which may reallocate the vector.
    Token &push(Tok kind, int line, int col) {
        Token t;
        t.kind = kind;
        t.line = line;
        t.col = col;
        toks_.push_back(std::move(t));
        if (kind != Tok::Newline) {
            end_line_ = line_;
            end_col_ = col_;
        }
        return toks_.back();
    }

    void newline() {
        // Looks at the last token, not the last byte, so spaces, comments and blank lines after a
        // comma still continue the statement.
        bool continued = depth_ > 0 || (!toks_.empty() && toks_.back().kind == Tok::Comma);
        // Leading and repeated newlines collapse, so two Newline tokens never stand next to each
        // other. One after a Semi is kept.
        bool redundant = toks_.empty() || toks_.back().kind == Tok::Newline;
        if (!continued && !redundant) push(Tok::Newline, line_, col_);
        pos_++;
        line_++;
        col_ = 1;
    }

    // Takes the longest run of name characters before consulting the table, so ENDING is one Name
    // and not END followed by ING. A reserved word carries no text.
    void name() {
        size_t start = pos_;
        int col = col_;
        while (pos_ < src_.size() && is_name_char(src_[pos_])) advance(1);
        std::string word = upper_text(src_.substr(start, pos_ - start));
        for (const Reserved &r : reserved_words) {
            if (word == r.word) {
                push(r.kind, line_, col);
                return;
            }
        }
        push(Tok::Name, line_, col).text = std::move(word);
    }

    // Scans digits, an optional fraction and exponent, then any trailing name characters as the
    // suffix. For 1.5e3F the digits are "1.5e3" and the suffix is "F"; for 12LL they are "12" and
    // "LL".
    void number() {
        size_t start = pos_;
        int col = col_;
        bool is_float = false;
        while (pos_ < src_.size() && is_digit(src_[pos_])) advance(1);
        if (pos_ < src_.size() && src_[pos_] == '.') {
            is_float = true;
            advance(1);
            while (pos_ < src_.size() && is_digit(src_[pos_])) advance(1);
        }
        if (pos_ < src_.size() && (src_[pos_] == 'e' || src_[pos_] == 'E')) {
            // Looks ahead without consuming: an 'e' counts as an exponent only if a digit follows,
            // after an optional sign. In 1e the 'e' is left to the suffix, and the literal is
            // reported as malformed.
            size_t p = pos_ + 1;
            if (p < src_.size() && (src_[p] == '+' || src_[p] == '-')) p++;
            if (p < src_.size() && is_digit(src_[p])) {
                is_float = true;
                advance(p - pos_);
                while (pos_ < src_.size() && is_digit(src_[pos_])) advance(1);
            }
        }
        // Everything name-like that touches the digits is swallowed, so 12abc is one malformed
        // number rather than a number followed by a name.
        size_t digits_end = pos_;
        while (pos_ < src_.size() && is_name_char(src_[pos_])) advance(1);
        std::string_view digits = src_.substr(start, digits_end - start);
        std::string suffix = upper_text(src_.substr(digits_end, pos_ - digits_end));
        std::string_view whole = src_.substr(start, pos_ - start);

        // F or D makes a float even without a point or exponent: 5F is a FLOAT.
        if (suffix == "F" || suffix == "D") is_float = true;
        if (is_float) {
            // Integer suffixes are refused after a point or exponent, as in 1.5L.
            if (!suffix.empty() && suffix != "F" && suffix != "D")
                fail(line_, col, "malformed number '" + std::string(whole) + "'");
            float_literal(digits, suffix == "F" ? VYR_TYP_FLOAT : VYR_TYP_DOUBLE, whole, col);
            return;
        }
        // The suffix alone decides the type; a large value does not widen it. 3000000000 is an
        // error, 3000000000LL is an INT64.
        const IntSuffix *kind = nullptr;
        for (const IntSuffix &s : int_suffixes)
            if (suffix == s.suffix) kind = &s;
        if (!kind) fail(line_, col, "malformed number '" + std::string(whole) + "'");
        uint64_t value = 0;
        auto r = std::from_chars(digits.data(), digits.data() + digits.size(), value);
        // Two separate limits: from_chars fails when the digits exceed 64 bits, and max catches
        // smaller excesses such as 256B, whose value of 256 is above 255.
        if (r.ec != std::errc() || value > kind->max)
            fail(line_, col,
                 "the literal " + std::string(whole) + " does not fit in " + type_word(kind->type) + " (" +
                     kind->range + ")");
        Token &t = push(Tok::Int, line_, col);
        t.type = kind->type;
        t.i = value;
    }

    // Converts only the digits, while whole, with its suffix, is for messages. Overflow is an
    // error, but underflow is accepted: 1e39F is rejected, 1e-60F becomes 0.
    void float_literal(std::string_view digits, int type, std::string_view whole, int col) {
        double value = 0;
        // A copy, because strtof and strtod need a terminating null that the view does not have.
        std::string text(digits);
        if (type == VYR_TYP_FLOAT) {
            // Parsed straight to float, so the value is rounded once and not first to double.
            float f = 0;
            auto r = std::from_chars(text.data(), text.data() + text.size(), f);
            // from_chars reports overflow and underflow alike and leaves f unchanged. strtof tells
            // them apart: infinity for too large, zero or a tiny value for too small.
            if (r.ec == std::errc::result_out_of_range) f = std::strtof(text.c_str(), nullptr);
            else if (r.ec != std::errc()) fail(line_, col, "malformed number '" + std::string(whole) + "'");
            if (std::isinf(f))
                fail(line_, col, "the literal " + std::string(whole) + " does not fit in FLOAT");
            value = f;
        } else {
            auto r = std::from_chars(text.data(), text.data() + text.size(), value);
            if (r.ec == std::errc::result_out_of_range) value = std::strtod(text.c_str(), nullptr);
            else if (r.ec != std::errc()) fail(line_, col, "malformed number '" + std::string(whole) + "'");
            if (std::isinf(value))
                fail(line_, col, "the literal " + std::string(whole) + " does not fit in DOUBLE");
        }
        Token &t = push(Tok::Float, line_, col);
        t.type = type;
        t.d = value;
    }

    // The other kind of quote is ordinary text inside. 'it''s' yields it's, and '' yields an empty
    // string, since its second quote has no third after it.
    void string(char quote) {
        int col = col_;
        std::string text;
        advance(1);
        for (;;) {
            // A string cannot span lines, even inside brackets. The error points at the opening
            // quote, whose column was saved before advancing.
            if (pos_ >= src_.size() || src_[pos_] == '\n')
                fail(line_, col, "unterminated string: no closing " + std::string(1, quote));
            char c = src_[pos_];
            if (c == quote) {
                if (pos_ + 1 < src_.size() && src_[pos_ + 1] == quote) {
                    text += quote;
                    advance(2);
                    continue;
                }
                advance(1);
                break;
            }
            text += c;
            advance(1);
        }
        push(Tok::String, line_, col).text = std::move(text);
    }

    void punct(char c) {
        // At the end of the source the null stands for "no next character" and matches none of the
        // two-character operators.
        char next = pos_ + 1 < src_.size() ? src_[pos_ + 1] : '\0';
        int col = col_;
        Tok kind;
        size_t len = 1;
        switch (c) {
        case '+': kind = Tok::Plus; break;
        case '-': kind = Tok::Minus; break;
        case '*': kind = Tok::Star; break;
        case '/': kind = Tok::Slash; break;
        case '^': kind = Tok::Caret; break;
        case ',': kind = Tok::Comma; break;
        case ':': kind = Tok::Colon; break;
        case '.': kind = Tok::Dot; break;
        case ';': kind = Tok::Semi; break;
        case '(': kind = Tok::LParen; depth_++; break;
        case '[': kind = Tok::LBracket; depth_++; break;
        // Stopping at zero keeps a stray closing bracket from cancelling a later opening one,
        // inside which newlines must still be dropped.
        case ')': kind = Tok::RParen; if (depth_ > 0) depth_--; break;
        case ']': kind = Tok::RBracket; if (depth_ > 0) depth_--; break;
        case '=':
            kind = next == '=' ? Tok::Eq : Tok::Assign;
            len = next == '=' ? 2 : 1;
            break;
        case '<':
            kind = next == '=' ? Tok::Le : Tok::Lt;
            len = next == '=' ? 2 : 1;
            break;
        case '>':
            kind = next == '=' ? Tok::Ge : Tok::Gt;
            len = next == '=' ? 2 : 1;
            break;
        case '!':
            if (next != '=') fail(line_, col, "unexpected character '!' (not-equal is !=, negation NOT)");
            kind = Tok::Ne;
            len = 2;
            break;
        default: {
            // Where char is signed, bytes from 0x80 up would be negative; the cast lets the range
            // test work and prints 0xC3 as C3.
            unsigned char u = static_cast<unsigned char>(c);
            char buf[32];
            if (u >= 0x20 && u < 0x7f) std::snprintf(buf, sizeof buf, "'%c'", c);
            else std::snprintf(buf, sizeof buf, "byte 0x%02X", u);
            fail(line_, col, std::string("unexpected character ") + buf);
        }
        }
        // Must come before push, which records the cursor as the end of the token.
        advance(len);
        push(kind, line_, col);
    }
};

} // namespace

// Int and Float share one wording. The switch has no default, so a compiler can warn when a new
// Tok lacks a case; "?" covers values outside the enumeration.
std::string_view token_name(Tok kind) {
    switch (kind) {
    case Tok::Eof: return "the end of the program";
    case Tok::Newline: return "the end of the line";
    case Tok::Semi: return "';'";
    case Tok::Name: return "a name";
    case Tok::Int: return "a number";
    case Tok::Float: return "a number";
    case Tok::String: return "a string";
    case Tok::Plus: return "'+'";
    case Tok::Minus: return "'-'";
    case Tok::Star: return "'*'";
    case Tok::Slash: return "'/'";
    case Tok::Caret: return "'^'";
    case Tok::Assign: return "'='";
    case Tok::Eq: return "'=='";
    case Tok::Ne: return "'!='";
    case Tok::Lt: return "'<'";
    case Tok::Le: return "'<='";
    case Tok::Gt: return "'>'";
    case Tok::Ge: return "'>='";
    case Tok::LParen: return "'('";
    case Tok::RParen: return "')'";
    case Tok::LBracket: return "'['";
    case Tok::RBracket: return "']'";
    case Tok::Comma: return "','";
    case Tok::Colon: return "':'";
    case Tok::Dot: return "'.'";
    case Tok::If: return "IF";
    case Tok::Then: return "THEN";
    case Tok::Else: return "ELSE";
    case Tok::For: return "FOR";
    case Tok::Do: return "DO";
    case Tok::While: return "WHILE";
    case Tok::End: return "END";
    case Tok::Break: return "BREAK";
    case Tok::Continue: return "CONTINUE";
    case Tok::Try: return "TRY";
    case Tok::Catch: return "CATCH";
    case Tok::And: return "AND";
    case Tok::Or: return "OR";
    case Tok::Not: return "NOT";
    case Tok::Mod: return "MOD";
    case Tok::Pro: return "PRO";
    case Tok::Function: return "FUNCTION";
    case Tok::Return: return "RETURN";
    }
    return "?";
}

// The source is needed only during the call, as tokens own copies of their text. The result always
// ends with an Eof token, even for empty source.
std::vector<Token> lex(std::string_view source) { return Lexer(source).run(); }

} // namespace vyr::interp
