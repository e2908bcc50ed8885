/*
 * Turns JSON text into a tree of Json values by recursive descent. Json::parse hands the text to a
 * JsonParser, whose parseValue calls itself for members and elements while one offset moves
 * forward through the text. The first mistake ends the parse with an exception, so a caller gets a
 * whole tree or none. Lookups in the finished tree are lenient instead: an absent member reads as
 * null.
 */
#include "json.h"

#include <cstdlib>
#include <stdexcept>

namespace e2e {

class JsonParser {
  public:
    explicit JsonParser(std::string_view text) : text_(text) {}

    Json document() {
        Json value = parseValue();
        skipBlanks();
        // Only blanks may follow the value: `{} x` is refused at offset 3.
        if (at_ != text_.size()) fail("text after the value");
        return value;
    }

  private:
    [[noreturn]] void fail(const char* what) const {
        throw std::runtime_error(std::string("JSON: ") + what + " at offset " +
                                 std::to_string(at_));
    }
    void skipBlanks() {
        while (at_ < text_.size() && (text_[at_] == ' ' || text_[at_] == '\n' ||
                                      text_[at_] == '\r' || text_[at_] == '\t'))
            ++at_;
    }
    // Moves on only when the whole word matches, so a failed try leaves the offset for the next
    // alternative.
    bool take(std::string_view word) {
        if (text_.substr(at_, word.size()) != word) return false;
        at_ += word.size();
        return true;
    }
    char next() {
        if (at_ >= text_.size()) fail("unexpected end");
        return text_[at_++];
    }

    Json parseValue() {
        skipBlanks();
        Json v;
        if (at_ >= text_.size()) fail("no value");
        char c = text_[at_];
        if (c == '{') {
            v.kind_ = Json::Kind::Object;
            ++at_;
            skipBlanks();
            if (take("}")) return v;
            do {
                skipBlanks();
                if (next() != '"') fail("a key is not a string");
                std::string key = parseStringBody();
                skipBlanks();
                if (next() != ':') fail("no colon after a key");
                // A key given twice keeps its last value. After a comma the loop demands another
                // key, so `{"a":1,}` fails.
                v.object_[key] = parseValue();
                skipBlanks();
            } while (take(","));
            if (next() != '}') fail("an object does not end");
        } else if (c == '[') {
            v.kind_ = Json::Kind::Array;
            ++at_;
            skipBlanks();
            if (take("]")) return v;
            // The comma operator skips blanks before looking for the separator, so `[1 , 2]` is
            // read as two elements.
            do v.array_.push_back(parseValue());
            while (skipBlanks(), take(","));
            if (next() != ']') fail("an array does not end");
        } else if (c == '"') {
            ++at_;
            v.kind_ = Json::Kind::String;
            v.string_ = parseStringBody();
        } else if (take("true")) {
            v.kind_ = Json::Kind::Boolean;
            v.boolean_ = true;
        } else if (take("false")) {
            // The value and kind of a new Json are false and Null already, so this branch sets
            // just the kind and the one for null sets nothing.
            v.kind_ = Json::Kind::Boolean;
        } else if (take("null")) {
        } else {
            // strtod needs a terminated string, which a string_view does not promise, hence the
            // copy of at most 40 characters. For `800,` it stops at the comma and the offset moves
            // by 3.
            std::string number(text_.substr(at_, 40));
            char* end = nullptr;
            v.number_ = std::strtod(number.c_str(), &end);
            if (end == number.c_str()) fail("not a value");
            v.kind_ = Json::Kind::Number;
            at_ += static_cast<std::size_t>(end - number.c_str());
        }
        return v;
    }

    // After the opening quote; UTF-8 out, \u escapes of the Basic Multilingual Plane.
    std::string parseStringBody() {
        std::string out;
        // A string without its closing quote ends in next(), which throws at the end of the text.
        for (char c; (c = next()) != '"';) {
            if (c != '\\') {
                out += c;
                continue;
            }
            switch (char e = next()) {
                case 'n':
                    out += '\n';
                    break;
                case 't':
                    out += '\t';
                    break;
                case 'r':
                    out += '\r';
                    break;
                case 'b':
                    out += '\b';
                    break;
                case 'f':
                    out += '\f';
                    break;
                case 'u': {
                    if (at_ + 4 > text_.size()) fail("a short \\u escape");
                    unsigned code = std::stoul(std::string(text_.substr(at_, 4)), nullptr, 16);
                    at_ += 4;
                    if (code < 0x80) {
                        out += static_cast<char>(code);
                    } else if (code < 0x800) {
                        out += static_cast<char>(0xC0 | (code >> 6));
                        out += static_cast<char>(0x80 | (code & 0x3F));
                    } else {
                        out += static_cast<char>(0xE0 | (code >> 12));
                        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
                        out += static_cast<char>(0x80 | (code & 0x3F));
                    }
                    break;
                }
                default:
                    // Quote, backslash and slash stand for themselves after a backslash.
                    out += e;
            }
        }
        return out;
    }

    std::string_view text_;
    std::size_t at_ = 0;
};

Json Json::parse(std::string_view text) {
    return JsonParser(text).document();
}

const Json& Json::operator[](const std::string& key) const {
    // One shared null serves each miss, so the reference stays valid and lookups can be chained
    // through absent members. A value that is no object has no members and answers the same way.
    static const Json none;
    auto it = object_.find(key);
    return it == object_.end() ? none : it->second;
}

}  // namespace e2e
