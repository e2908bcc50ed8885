/*
 * Turns script text into tokens on demand. next() hands out what peek() looks at, and both draw on
 * expanded(), which takes raw tokens from scan() and puts a defined name's stored tokens in its
 * place. scan() carries out directives as it meets them, so the defines table changes while tokens
 * are being read and a define reaches only names scanned after it. The lexer merely points at that
 * table, which must outlive it. Failures travel as Bad tokens whose text is the message.
 */
#include "rc_lexer.h"

#include <cctype>

namespace rc {
namespace {
bool isNameChar(char c) {
    return std::isalnum(static_cast<unsigned char>(c)) || c == '_';
}
}  // namespace

// The reference is to ahead_, which the next fetch overwrites, so copy the token to keep it.
// Peeking also runs any directive that stands before the token.
const Token& Lexer::peek() {
    if (!peeked_) {
        ahead_ = expanded();
        peeked_ = true;
    }
    return ahead_;
}

Token Lexer::next() {
    peek();
    peeked_ = false;
    return ahead_;
}

// The next token, a defined name replaced by what it stands for.
Token Lexer::expanded() {
    if (pending_.empty()) {
        Token t = scan();
        if (t.kind != TokenKind::Name || !defines_ || !defines_->count(t.text)) return t;
        std::set<std::string> active;
        std::vector<Token> out;
        expand(t, active, out);
        // Stored back to front so that pop_back() gives the tokens in written order: A | B is kept
        // as B, |, A.
        pending_.assign(out.rbegin(), out.rend());
        // A define without tokens leaves nothing to return, so reading goes on with whatever
        // follows the name.
        if (pending_.empty()) return expanded();
    }
    Token t = pending_.back();
    pending_.pop_back();
    return t;
}

// A name inside its own expansion stands for itself, as in C.
void Lexer::expand(const Token& name, std::set<std::string>& active,
                   std::vector<Token>& out) const {
    auto it = name.kind == TokenKind::Name ? defines_->find(name.text) : defines_->end();
    // active holds the names being expanded right now; with "#define SELF SELF" the inner SELF is
    // found there and goes out as a plain name instead of recursing forever.
    if (it == defines_->end() || active.count(name.text)) {
        out.push_back(name);
        return;
    }
    active.insert(name.text);
    for (Token t : it->second) {
        // The tokens take the line where the name is used, so errors point at the use and not at
        // the define.
        t.line = name.line;
        expand(t, active, out);
    }
    active.erase(name.text);
}

Token Lexer::scan() {
    for (;;) {
        skipSpaceAndComments();
        if (!more()) return {TokenKind::End, "", line_};
        // A # further along a line, or in a lexer without a defines table, falls through to the
        // punctuation case.
        if (cur() == '#' && defines_ && atLineStart()) {
            int line = line_;
            std::string error = directive();
            if (!error.empty()) return {TokenKind::Bad, error, line};
        } else if (headerOnly_) {
            restOfLine();
        } else if (isNameChar(cur())) {
            return word();
        } else if (cur() == '"') {
            return quoted();
        } else {
            return {TokenKind::Punct, std::string(1, text_[pos_++]), line_};
        }
    }
}

bool Lexer::atLineStart() const {
    std::size_t i = pos_;
    while (i > 0 && (text_[i - 1] == ' ' || text_[i - 1] == '\t')) --i;
    return i == 0 || text_[i - 1] == '\n';
}

// The text up to the end of the line, which stays for the line count.
std::string Lexer::restOfLine() {
    std::size_t start = pos_;
    while (more() && cur() != '\n') ++pos_;
    return text_.substr(start, pos_ - start);
}

// A directive line from its #; the error text, empty when it is done.
std::string Lexer::directive() {
    ++pos_;
    // This inner lexer has no defines table, so names in a value are stored as written and expand
    // only at their use.
    Lexer line(restOfLine());
    const Token word = line.next();
    if (word.kind == TokenKind::Name && word.text == "pragma") return "";
    if (word.kind == TokenKind::Name && word.text == "define") {
        const Token name = line.next();
        if (name.kind != TokenKind::Name) return "expected a name after #define";
        // Only a parenthesis touching the name means arguments: F(x) is refused, while F (x)
        // defines F as the tokens ( x ).
        if (line.more() && line.cur() == '(') return "#define " + name.text + " takes arguments";
        std::vector<Token> value;
        for (Token t = line.next(); t.kind != TokenKind::End; t = line.next()) {
            if (t.kind == TokenKind::Bad) return t.text;
            value.push_back(t);
        }
        (*defines_)[name.text] = std::move(value);
        return "";
    }
    if (word.kind == TokenKind::Name && word.text == "include") {
        const Token file = line.next();
        if (file.kind != TokenKind::String || line.next().kind != TokenKind::End)
            return "expected a quoted file name after #include";
        return include_ ? include_(file.text) : "cannot read \"" + file.text + "\"";
    }
    return "unknown directive '#" + word.text + "'";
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

// A word is a Number only if it is all decimal digits; 0x3000 and 0_DOCKICON come out as Names.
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
        // The doubled quote must be tested before the closing one, or "a""b" would end after a.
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
