#include "rc_lexer.h"

#include <cctype>

namespace rc {
namespace {
bool isNameChar(char c) {
    return std::isalnum(static_cast<unsigned char>(c)) || c == '_';
}
}  // namespace

const Token& Lexer::peek() {
    if (!peeked_) {
        ahead_ = scan();
        peeked_ = true;
    }
    return ahead_;
}

Token Lexer::next() {
    peek();
    peeked_ = false;
    return ahead_;
}

Token Lexer::scan() {
    skipSpaceAndComments();
    if (!more()) return {TokenKind::End, "", line_};
    if (isNameChar(cur())) return word();
    if (cur() == '"') return quoted();
    return {TokenKind::Punct, std::string(1, text_[pos_++]), line_};
}

void Lexer::skipSpaceAndComments() {
    while (more()) {
        if (cur() == '\n') {
            ++line_, ++pos_;
        } else if (std::isspace(static_cast<unsigned char>(cur()))) {
            ++pos_;
        } else if (cur() == '/' && after() == '/') {
            while (more() && cur() != '\n') ++pos_;
        } else if (cur() == '/' && after() == '*') {
            pos_ += 2;
            while (more() && !(cur() == '*' && after() == '/')) line_ += cur() == '\n', ++pos_;
            pos_ = more() ? pos_ + 2 : pos_;
        } else {
            return;
        }
    }
}

Token Lexer::word() {
    std::size_t start = pos_;
    bool digits = true;
    while (more() && isNameChar(cur()))
        digits = digits && std::isdigit(static_cast<unsigned char>(cur())), ++pos_;
    return {digits ? TokenKind::Number : TokenKind::Name, text_.substr(start, pos_ - start), line_};
}

// A quoted string; "" and \" stand for a quote, \\ for a backslash. It may not span lines.
Token Lexer::quoted() {
    int line = line_;
    std::string out;
    ++pos_;
    while (more() && cur() != '\n') {
        char c = text_[pos_++];
        if (c == '"' && more() && cur() == '"') {
            out += '"', ++pos_;
        } else if (c == '"') {
            return {TokenKind::String, out, line};
        } else if (c == '\\' && more() && (cur() == '"' || cur() == '\\')) {
            out += text_[pos_++];
        } else {
            out += c;
        }
    }
    return {TokenKind::Bad, "unterminated string", line};
}

}  // namespace rc
