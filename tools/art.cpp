/*
 * Turns text art into a Picture of palette indexes. parse() clears the result and hands the text
 * to a Parser, which goes through it once, line by line: header lines first, then, after `pixels`,
 * the picture rows, translated through the legend. Checks that depend on several header lines wait
 * for the end, because those lines may come in different orders. The first error stops the run,
 * and the Picture may then be partly filled.
 */
#include "art.h"

#include <array>
#include <map>
#include <sstream>
#include <string_view>

namespace art {
namespace {

struct NamedColour {
    std::string_view name;
    Rgb rgb;
};

// The order matters: a colour's position is the index stored in the pixels and used in the written
// files. The cursor check also counts on black being 0 and white 15.
constexpr std::array<NamedColour, 16> kPalette{{
    {"black", {0, 0, 0}},
    {"maroon", {128, 0, 0}},
    {"green", {0, 128, 0}},
    {"olive", {128, 128, 0}},
    {"navy", {0, 0, 128}},
    {"purple", {128, 0, 128}},
    {"teal", {0, 128, 128}},
    {"silver", {192, 192, 192}},
    {"grey", {128, 128, 128}},
    {"red", {255, 0, 0}},
    {"lime", {0, 255, 0}},
    {"yellow", {255, 255, 0}},
    {"blue", {0, 0, 255}},
    {"fuchsia", {255, 0, 255}},
    {"aqua", {0, 255, 255}},
    {"white", {255, 255, 255}},
}};

// Gives the palette index, one of the two special values, or -1 for an unknown name. The match is
// exact, so "Black" is unknown.
int colourByName(const std::string& name) {
    for (std::size_t i = 0; i < kPalette.size(); ++i) {
        if (kPalette[i].name == name) return static_cast<int>(i);
    }
    if (name == "transparent") return kTransparent;
    if (name == "inverted") return kInverted;
    return -1;
}

// Reads the header and legend line by line, then the picture rows.
class Parser {
  public:
    Parser(const std::string& file, Picture& out, std::string& error)
        : file_(file), out_(out), error_(error) {}

    bool run(const std::string& text) {
        std::istringstream in(text);
        std::string line;
        while (std::getline(in, line)) {
            ++lineNo_;
            // getline leaves the carriage return of a CRLF file in place; in a picture row it
            // would count as one character too many.
            if (!line.empty() && line.back() == '\r') line.pop_back();
            if (!(inPixels_ ? pixelRow(line) : headerLine(line))) return false;
        }
        return finish();
    }

  private:
    bool fail(const std::string& message) {
        error_ = file_ + ":" + std::to_string(lineNo_) + ": " + message;
        return false;
    }

    // Blank lines and lines whose first word starts with '#' are skipped. This holds for the
    // header alone: after `pixels`, '#' can be a legend character.
    bool headerLine(const std::string& line) {
        std::istringstream words(line);
        std::string key;
        if (!(words >> key) || key[0] == '#') return true;
        if (key == "kind") return kind(words);
        if (key == "size") return pair(words, out_.width, out_.height, 1, 256);
        if (key == "hotspot") return pair(words, out_.hotX, out_.hotY, 0, 255);
        if (key == "colour") return colour(words);
        if (key == "pixels") return startPixels();
        return fail("unknown line '" + key + "'");
    }

    bool kind(std::istringstream& words) {
        static const std::map<std::string, Kind> kinds{
            {"icon", Kind::Icon}, {"cursor", Kind::Cursor}, {"bitmap", Kind::Bitmap}};
        std::string name;
        words >> name;
        auto it = kinds.find(name);
        if (it == kinds.end()) return fail("unknown kind '" + name + "'");
        out_.kind = it->second;
        return true;
    }

    // Both numbers must lie within low and high, inclusive. They are read straight into the
    // Picture, so it may hold rejected values after a failure.
    bool pair(std::istringstream& words, int& a, int& b, int low, int high) {
        if (!(words >> a >> b) || a < low || b < low || a > high || b > high) {
            return fail("expected two numbers from " + std::to_string(low) + " to " +
                        std::to_string(high));
        }
        return true;
    }

    bool colour(std::istringstream& words) {
        std::string symbol, name;
        // Reading with >> skips white space, so a space can't be a legend character.
        if (!(words >> symbol >> name) || symbol.size() != 1) {
            return fail("expected 'colour <character> <name>'");
        }
        int index = colourByName(name);
        if (index < 0) return fail("unknown colour '" + name + "'");
        // emplace doesn't overwrite, so a repeated character is caught here. Two characters may
        // share one colour.
        if (!legend_.emplace(symbol[0], index).second) {
            return fail("character '" + symbol + "' given twice");
        }
        return true;
    }

    bool startPixels() {
        // Width stays 0 until a valid `size` line, whose lowest value is 1, so 0 means no size was
        // given.
        if (out_.width == 0) return fail("'pixels' before 'size'");
        inPixels_ = true;
        return true;
    }

    bool pixelRow(const std::string& line) {
        // Once the last row is in, blank lines at the end of the file are allowed. Before that, an
        // empty line fails the width check.
        if (rows_ == out_.height) {
            return line.empty() ? true : fail("more rows than the size gives");
        }
        if (static_cast<int>(line.size()) != out_.width) {
            return fail("row of " + std::to_string(line.size()) + " characters, expected " +
                        std::to_string(out_.width));
        }
        for (char c : line) {
            auto it = legend_.find(c);
            if (it == legend_.end())
                return fail(std::string("character '") + c + "' not in the legend");
            out_.pixels.push_back(it->second);
        }
        ++rows_;
        return true;
    }

    bool finish() {
        if (!inPixels_ || rows_ != out_.height) return fail("fewer rows than the size gives");
        // Left until now because `hotspot` may come before `kind` or `size`. A hot spot of 0 0
        // looks the same as none, so it passes for the other kinds too.
        if (out_.kind != Kind::Cursor && (out_.hotX != 0 || out_.hotY != 0)) {
            return fail("only cursors have a hot spot");
        }
        // Coordinates start at 0, so in a 32-pixel width 31 is the last valid column.
        if (out_.hotX >= out_.width || out_.hotY >= out_.height) {
            return fail("hot spot outside the picture");
        }
        return checkColours();
    }

    // Keeps pixels to what the kind's file format can hold: a bitmap has no mask, and a cursor has
    // a two-colour palette plus the mask. The writers rely on this and don't check again.
    bool checkColours() {
        for (int p : out_.pixels) {
            bool special = p == kTransparent || p == kInverted;
            if (out_.kind == Kind::Bitmap && special) return fail("a bitmap has no transparency");
            if (out_.kind == Kind::Icon && p == kInverted) return fail("icons cannot invert");
            if (out_.kind == Kind::Cursor && !special && p != 0 && p != 15) {
                return fail("a cursor is black, white, transparent or inverted");
            }
        }
        return true;
    }

    // These refer to the caller's objects, so a Parser must not outlive the call that made it.
    const std::string& file_;
    Picture& out_;
    std::string& error_;
    std::map<char, int> legend_;
    int lineNo_ = 0;
    int rows_ = 0;
    bool inPixels_ = false;
};

}  // namespace

// The index must be 0 to 15; the two special values are no palette entries, so callers sort them
// out first.
const Rgb& standardColour(int index) {
    return kPalette[static_cast<std::size_t>(index)].rgb;
}

bool parse(const std::string& text, const std::string& file, Picture& out, std::string& error) {
    out = Picture{};
    return Parser(file, out, error).run(text);
}

}  // namespace art
