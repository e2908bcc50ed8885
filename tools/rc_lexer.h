// The tokens of a resource script: names, numbers, quoted strings and single punctuation
// characters, each with its line. Comments (// and /* */) are skipped.
#pragma once

#include <cstddef>
#include <string>

namespace rc {

enum class TokenKind { Name, Number, String, Punct, End, Bad };

struct Token {
    TokenKind kind = TokenKind::End;
    std::string text;  // a string's text without quotes and with escapes resolved
    int line = 0;
};

class Lexer {
  public:
    explicit Lexer(std::string text) : text_(std::move(text)) {}

    Token next();
    const Token& peek();

  private:
    Token scan();
    void skipSpaceAndComments();
    Token word();
    Token quoted();
    bool more() const { return pos_ < text_.size(); }
    char cur() const { return text_[pos_]; }
    char after() const { return pos_ + 1 < text_.size() ? text_[pos_ + 1] : '\0'; }

    std::string text_;
    std::size_t pos_ = 0;
    int line_ = 1;
    bool peeked_ = false;
    Token ahead_;
};

}  // namespace rc
