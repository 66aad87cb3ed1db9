#pragma once

// C text as tokens: identifiers, numbers, single characters and whole
// preprocessor lines, with the line each begins on; comments and blanks
// skipped, a comment left open noted.

#include "decode/text_lines.h"
#include "decode/text_reader.h"

#include <array>
#include <cstddef>
#include <string>
#include <string_view>

// A token of C text: an identifier, a number (anything from a digit up to the
// next character that cannot be part of one), or a single other character.
// Comments and blanks are skipped; a preprocessor line is kept whole, so that
// the source's #include and the header's #define are told apart from code.
struct c_token {
    std::array<char, kMaxTokenChars> kept{};  // the start of the token, `length` characters
    std::size_t length = 0;
    std::size_t line = 0;
    bool directive = false;  // a whole "#..." line, up to its end or a comment
    bool cut = false;        // longer than the text kept

    std::string_view text() const { return {kept.data(), length}; }
};

bool word_char(int c);

bool identifier(const c_token& t);

struct c_scanner {
    char_stream chars;
    std::size_t line = 1;
    bool line_start = true;
    std::size_t unterminated_comment_line = 0;

    explicit c_scanner(const text_reader& reader) : chars(reader) {}

    void keep(c_token& token, int c)
    {
        if (token.length < kMaxTokenChars) {
            token.kept[token.length++] = static_cast<char>(c);
        } else {
            token.cut = true;
        }
    }

    // The next token; false at the end of the text or of a comment left open.
    bool next(c_token& token)
    {
        for (;;) {
            const int c = chars.peek();
            if (c < 0 || unterminated_comment_line != 0) return false;
            if (c == '\n') {
                ++line;
                chars.get();
                line_start = true;
            } else if (c == ' ' || c == '\t' || c == '\r' || c == '\f' || c == '\v') {
                chars.get();
            } else if (c == '/' && chars.peek(1) == '/') {
                while (chars.peek() >= 0 && chars.peek() != '\n') chars.get();
            } else if (c == '/' && chars.peek(1) == '*') {
                skip_comment();
            } else {
                token.length = 0;
                token.line = line;
                token.cut = false;
                token.directive = c == '#' && line_start;
                line_start = false;
                if (token.directive) {
                    // The directive's text up to the line end or a comment.
                    for (int d = chars.peek();
                         d >= 0 && d != '\n' && !(d == '/' && (chars.peek(1) == '/' || chars.peek(1) == '*'));
                         d = chars.peek()) {
                        keep(token, chars.get());
                    }
                } else {
                    keep(token, chars.get());
                    if (word_char(c)) {
                        while (word_char(chars.peek())) keep(token, chars.get());
                    }
                }
                return true;
            }
        }
    }

    void skip_comment()
    {
        const std::size_t start = line;
        chars.get();
        chars.get();
        for (;;) {
            const int c = chars.get();
            if (c < 0) {
                unterminated_comment_line = start;
                return;
            }
            if (c == '\n') ++line;
            if (c == '*' && chars.peek() == '/') {
                chars.get();
                return;
            }
        }
    }

    // Reads to the end, so that a comment left open anywhere is found.
    void skip_rest()
    {
        c_token ignored;
        while (next(ignored)) {
        }
    }
};

// The next few tokens, looked at before they are taken.
struct token_window {
    c_scanner& scanner;
    std::array<c_token, 3> tokens{};
    std::size_t first = 0;
    std::size_t count = 0;

    const c_token* peek(std::size_t ahead)
    {
        while (count <= ahead) {
            c_token& slot = tokens[(first + count) % tokens.size()];
            if (!scanner.next(slot)) return nullptr;
            ++count;
        }
        return &tokens[(first + ahead) % tokens.size()];
    }

    void pop()
    {
        if (count == 0 && peek(0) == nullptr) return;
        first = (first + 1) % tokens.size();
        --count;
    }

    bool is(std::size_t ahead, std::string_view text)
    {
        const c_token* t = peek(ahead);
        return t != nullptr && !t->directive && !t->cut && t->text() == text;
    }
};

std::string upper(std::string_view name);
