// Internal to the interpreter: the lexer, which turns program text into a
// vector of tokens for the parser.
//
// Newlines end statements except inside ( ) and [ ] and after a comma, so
// the lexer drops those; a ';' gives a Semi token that the parser treats as
// a newline. Names are upper-cased here (the language is case-insensitive),
// literals carry their value and host type code, and a literal that does not
// fit its type is a syntax error.
//
//     std::vector<Token> toks = lex(source);   // may throw ParseError
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace vyr::interp {

enum class Tok : uint8_t {
    Eof,
    Newline,
    Semi,
    Name,
    Int,
    Float,
    String,
    // operators and punctuation
    Plus,
    Minus,
    Star,
    Slash,
    Caret,
    Assign,
    Eq,
    Ne,
    Lt,
    Le,
    Gt,
    Ge,
    LParen,
    RParen,
    LBracket,
    RBracket,
    Comma,
    Colon,
    Dot,
    // reserved words
    If,
    Then,
    Else,
    For,
    Do,
    While,
    End,
    Break,
    Continue,
    Try,
    Catch,
    And,
    Or,
    Not,
    Mod,
    Pro,
    Function,
    Return,
};

struct Token {
    Tok kind;
    int line;         // 1-based
    int col;          // 1-based, in bytes
    int type = 0;     // host type code of an Int or Float literal
    std::string text; // a Name upper-cased, a String's contents
    union {
        uint64_t i; // Int: the literal's value (checked against its type)
        double d;   // Float: the value, already rounded to FLOAT for F
    };
    Token() : i(0) {}
};

// A syntax error: where and what. at_eof is set when the program simply
// ended too early (an open block, bracket or trailing comma), which the
// interactive prompt takes as a request for more lines.
struct ParseError {
    int line;
    int col;
    std::string message;
    bool at_eof = false;
};

// A short name of a token kind for messages: "THEN", "')'", "a name".
std::string_view token_name(Tok kind);

std::vector<Token> lex(std::string_view source);

} // namespace vyr::interp
