// The tokens of a resource script: names, numbers, quoted strings and single punctuation
// characters, each with its line. Comments (// and /* */) are skipped.
//
// Lines that start with # are directives, as in C: "#define NAME tokens" makes NAME stand
// for the tokens from then on, "#include "file"" reads the defines of a file through the
// lexer's include function, "#pragma" is ignored. Nothing else is a directive. A lexer over
// a header reads its directives only and passes over the rest, so a header of identifiers is
// shared by the script and the program's C++.
#pragma once

#include <cstddef>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace rc {

enum class TokenKind { Name, Number, String, Punct, End, Bad };

struct Token {
    TokenKind kind = TokenKind::End;
    std::string text;  // a string's text without quotes and with escapes resolved
    int line = 0;
};

using Defines = std::map<std::string, std::vector<Token>>;
// Reads the defines of `file` into the same table; the error text, empty on success.
using IncludeFile = std::function<std::string(const std::string& file)>;

class Lexer {
  public:
    explicit Lexer(std::string text) : text_(std::move(text)) {}
    Lexer(std::string text, Defines& defines, IncludeFile include, bool headerOnly = false)
        : text_(std::move(text)),
          defines_(&defines),
          include_(std::move(include)),
          headerOnly_(headerOnly) {}

    Token next();
    const Token& peek();

  private:
    Token scan();
    Token expanded();
    void expand(const Token& name, std::set<std::string>& active, std::vector<Token>& out) const;
    void skipSpaceAndComments();
    bool atLineStart() const;
    std::string restOfLine();
    std::string directive();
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
    Defines* defines_ = nullptr;
    IncludeFile include_;
    bool headerOnly_ = false;
    std::vector<Token> pending_;  // the rest of an expansion, last token first
};

}  // namespace rc
