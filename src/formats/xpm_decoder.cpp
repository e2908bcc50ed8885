// The decoder first cuts the file into its string literals (skipping C comments and
// everything between literals), stopping as soon as it has as many as the values line
// asks for; then it reads the colour table into a map from key to ARGB, and the rows
// through that map. Every step works on bounded views of the file.
#include "xpm_decoder.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <charconv>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace win16 {
namespace {

constexpr std::string_view kMagic = "/* XPM */";
constexpr std::uint32_t kTransparent = 0x00000000;
constexpr std::uint32_t kOpaque = 0xFF000000;

struct NamedColour {
    std::string_view name;
    std::uint32_t rgb;
};

// The names that icons in the wild use most; lower case, without blanks.
constexpr std::array<NamedColour, 20> kNamedColours{{
    {"black", 0x000000},     {"white", 0xFFFFFF},     {"red", 0xFF0000},
    {"green", 0x00FF00},     {"blue", 0x0000FF},      {"yellow", 0xFFFF00},
    {"cyan", 0x00FFFF},      {"magenta", 0xFF00FF},   {"gray", 0xBEBEBE},
    {"grey", 0xBEBEBE},      {"darkgray", 0xA9A9A9},  {"darkgrey", 0xA9A9A9},
    {"lightgray", 0xD3D3D3}, {"lightgrey", 0xD3D3D3}, {"navy", 0x000080},
    {"maroon", 0xB03060},    {"orange", 0xFFA500},    {"brown", 0xA52A2A},
    {"purple", 0xA020F0},    {"pink", 0xFFC0CB},
}};

// Walks the file once, forwards. at_ stands just behind the last literal returned, so the values
// line, the colour lines and the rows come out in turn when one Cursor is handed from step to
// step.
class Cursor {
  public:
    explicit Cursor(std::string_view text) : text_(text) {}
    bool done() const { return at_ >= text_.size(); }

    // The next string literal's body, or nothing at the end or on a broken literal.
    std::optional<std::string_view> nextString() {
        while (!done()) {
            // Comments are tested before quotes, so a quote inside a comment opens no literal.
            if (text_.compare(at_, 2, "/*") == 0) {
                std::size_t end = text_.find("*/", at_ + 2);
                // at_ stays where it is on a broken comment or literal, so a further call fails
                // again.
                if (end == std::string_view::npos) return std::nullopt;
                at_ = end + 2;
            } else if (text_[at_] == '"') {
                std::size_t end = text_.find('"', at_ + 1);
                if (end == std::string_view::npos) return std::nullopt;
                std::string_view body = text_.substr(at_ + 1, end - at_ - 1);
                at_ = end + 1;
                return body;
            } else {
                ++at_;
            }
        }
        return std::nullopt;
    }

  private:
    std::string_view text_;
    std::size_t at_ = 0;
};

// The words are views into `line`. Runs of blanks give no empty words, and the casts are needed
// because isspace is undefined for negative char values.
std::vector<std::string_view> words(std::string_view line) {
    std::vector<std::string_view> out;
    std::size_t at = 0;
    while (at < line.size()) {
        while (at < line.size() && std::isspace(static_cast<unsigned char>(line[at]))) ++at;
        std::size_t start = at;
        while (at < line.size() && !std::isspace(static_cast<unsigned char>(line[at]))) ++at;
        if (at > start) out.push_back(line.substr(start, at - start));
    }
    return out;
}

std::optional<int> number(std::string_view word) {
    int v = 0;
    auto [end, ec] = std::from_chars(word.data(), word.data() + word.size(), v);
    // from_chars stops at the first character it cannot use, so the end test is what refuses
    // "12x". A minus sign does pass, which leaves the range checks to the callers.
    if (ec != std::errc() || end != word.data() + word.size()) return std::nullopt;
    return v;
}

struct Values {
    int width = 0;
    int height = 0;
    int colours = 0;
    int cpp = 0;
};

std::optional<Values> readValues(std::string_view line, int maxSide) {
    std::vector<std::string_view> w = words(line);
    // With six words the last two, the hotspot, are accepted but not read.
    if (w.size() != 4 && w.size() != 6) return std::nullopt;
    Values v;
    auto width = number(w[0]), height = number(w[1]), colours = number(w[2]), cpp = number(w[3]);
    if (!width || !height || !colours || !cpp) return std::nullopt;
    v = {*width, *height, *colours, *cpp};
    // These bounds also limit the memory that readRows reserves.
    if (v.width < 1 || v.height < 1 || v.width > maxSide || v.height > maxSide) return std::nullopt;
    // Four characters are the most that fit the 32-bit key of keyOf.
    if (v.cpp < 1 || v.cpp > 4) return std::nullopt;
    if (v.colours < 1 || static_cast<std::size_t>(v.colours) > kMaxXpmColours) return std::nullopt;
    return v;
}

std::optional<std::uint32_t> hexDigits(std::string_view hex) {
    std::uint32_t v = 0;
    // from_chars takes no sign for an unsigned type and no "0x" in base 16, so nothing but digits
    // gets through.
    auto [end, ec] = std::from_chars(hex.data(), hex.data() + hex.size(), v, 16);
    if (ec != std::errc() || end != hex.data() + hex.size()) return std::nullopt;
    return v;
}

// #RGB, #RRGGBB or #RRRRGGGGBBBB: each channel keeps its top eight bits.
std::optional<std::uint32_t> hexColour(std::string_view text) {
    // colourValue has seen the "#", so the text is not empty and the subtraction cannot wrap.
    std::size_t digits = text.size() - 1;
    if (digits != 3 && digits != 6 && digits != 12) return std::nullopt;
    std::size_t n = digits / 3;
    std::uint32_t rgb = 0;
    for (std::size_t c = 0; c < 3; ++c) {
        auto channel = hexDigits(text.substr(1 + c * n, n));
        if (!channel) return std::nullopt;
        // One digit is doubled: F becomes 15 * 0x11 = 255. Two digits are shifted by 0, four by 8,
        // so FFA0 becomes FF.
        std::uint32_t v = n == 1 ? *channel * 0x11 : *channel >> (4 * (n - 2));
        rgb = rgb << 8 | v;
    }
    return rgb;
}

// X's "gray0" to "gray100" (or "grey"), from black to white in percent.
std::optional<std::uint32_t> greyLevel(std::string_view name) {
    if (!name.starts_with("gray") && !name.starts_with("grey")) return std::nullopt;
    std::string_view digits = name.substr(4);
    auto percent = number(digits);
    // Plain "gray" has no digits left and falls through to the name table. The minus sign is
    // refused here because a negative number would pass the test against 100.
    if (digits.empty() || digits[0] == '-' || !percent || *percent > 100) return std::nullopt;
    // Adding 50 rounds to the nearest level: for 50 percent, (12750 + 50) / 100 = 128.
    return static_cast<std::uint32_t>((*percent * 255 + 50) / 100);
}

std::optional<std::uint32_t> colourValue(std::string_view text) {
    if (text.empty()) return std::nullopt;
    if (text[0] == '#') {
        auto rgb = hexColour(text);
        if (!rgb) return std::nullopt;
        return kOpaque | *rgb;
    }
    std::string name;
    for (char ch : text) {
        // Folding case and dropping blanks lets "Light Grey" match the table's "lightgrey".
        if (ch != ' ') name += static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    }
    if (name == "none") return kTransparent;
    // The factor copies the level into all three channels: 128 gives 0x808080.
    if (auto level = greyLevel(name)) return kOpaque | *level * 0x010101u;
    for (const NamedColour& c : kNamedColours) {
        if (c.name == name) return kOpaque | c.rgb;
    }
    return std::nullopt;
}

// The place in the list is the rank, lower being better: colour, grey, four-level grey, mono. -1
// means the word is no context.
int contextRank(std::string_view key) {
    constexpr std::array<std::string_view, 4> kPreferred{"c", "g", "g4", "m"};
    auto it = std::find(kPreferred.begin(), kPreferred.end(), key);
    return it == kPreferred.end() ? -1 : static_cast<int>(it - kPreferred.begin());
}

// The colour of one colour line's context/colour pairs (after its key); a colour name may
// be several words ("light grey").
std::optional<std::uint32_t> lineColour(std::string_view pairs) {
    // 99 lies above every rank in use, including the 98 given to "s", a symbolic name and no
    // colour. For "s bg m white c light grey" the best goes from bg (98) to white (3) to "light
    // grey" (0), and the result is 0xFFD3D3D3.
    int bestRank = 99;
    std::string best;
    int rank = -1;
    std::string value;
    auto finish = [&] {
        // Closes the pair read so far. The strict comparison lets the first of two equal contexts
        // win.
        if (rank >= 0 && rank < bestRank) bestRank = rank, best = value;
    };
    for (std::string_view w : words(pairs)) {
        bool isContext = contextRank(w) >= 0 || w == "s";
        // If other text comes before the first context, no later word counts as one: rank stays -1
        // and the line gives no colour.
        if (isContext && (rank != -1 || value.empty())) {
            finish();
            rank = w == "s" ? 98 : contextRank(w);
            value.clear();
        } else {
            if (!value.empty()) value += ' ';
            value += w;
        }
    }
    finish();
    // 99 means no context was found and 98 that there was just a symbolic name.
    if (bestRank >= 98) return std::nullopt;
    return colourValue(best);
}

std::uint32_t keyOf(std::string_view chars) {
    std::uint32_t key = 0;
    // "ab" becomes 0x6162. The keys of one file have the same length, so different keys give
    // different numbers. The unsigned cast stops bytes above 0x7F from spilling ones into the
    // higher bits.
    for (char ch : chars) key = key << 8 | static_cast<unsigned char>(ch);
    return key;
}

using ColourTable = std::unordered_map<std::uint32_t, std::uint32_t>;

std::optional<ColourTable> readColours(Cursor& cursor, const Values& v) {
    ColourTable table;
    for (int i = 0; i < v.colours; ++i) {
        auto line = cursor.nextString();
        if (!line || line->size() < static_cast<std::size_t>(v.cpp)) return std::nullopt;
        // The key is cut off by length and not by words, because a blank may itself be a key
        // character.
        auto colour = lineColour(line->substr(static_cast<std::size_t>(v.cpp)));
        if (!colour) return std::nullopt;
        // emplace leaves an existing entry alone, so the first of two lines with the same key
        // wins.
        table.emplace(keyOf(line->substr(0, static_cast<std::size_t>(v.cpp))), *colour);
    }
    return table;
}

std::optional<RgbaPicture> readRows(Cursor& cursor, const Values& v, const ColourTable& table) {
    RgbaPicture out{v.width, v.height, {}};
    out.pixels.reserve(static_cast<std::size_t>(v.width) * static_cast<std::size_t>(v.height));
    std::size_t cpp = static_cast<std::size_t>(v.cpp);
    for (int y = 0; y < v.height; ++y) {
        auto row = cursor.nextString();
        // The exact length makes the steps of cpp below land on whole keys: 16 pixels of 2
        // characters need 32.
        if (!row || row->size() != static_cast<std::size_t>(v.width) * cpp) return std::nullopt;
        for (std::size_t at = 0; at < row->size(); at += cpp) {
            auto it = table.find(keyOf(row->substr(at, cpp)));
            // A key missing from the table refuses the whole picture.
            if (it == table.end()) return std::nullopt;
            out.pixels.push_back(it->second);
        }
    }
    return out;
}

// The view shares the bytes of `data`, so what the decoder cuts from it is valid only while they
// are.
std::string_view textOf(std::span<const std::uint8_t> data) {
    return {reinterpret_cast<const char*>(data.data()), data.size()};
}

}  // namespace

bool isXpm(std::span<const std::uint8_t> data) {
    std::string_view text = textOf(data);
    std::size_t start = text.find_first_not_of(" \t\r\n");
    // Blanks and line ends may come before the magic comment, which must otherwise match to the
    // letter.
    return start != std::string_view::npos && text.compare(start, kMagic.size(), kMagic) == 0;
}

std::optional<RgbaPicture> decodeXpm(std::span<const std::uint8_t> data, int maxSide) {
    // The size limit comes first, before any of the text is scanned.
    if (data.size() > kMaxXpmBytes || !isXpm(data)) return std::nullopt;
    Cursor cursor(textOf(data));
    auto valuesLine = cursor.nextString();
    if (!valuesLine) return std::nullopt;
    auto values = readValues(*valuesLine, maxSide);
    if (!values) return std::nullopt;
    // Colours must be read before rows: both take their strings from the same cursor, and the rows
    // need the finished table.
    auto table = readColours(cursor, *values);
    if (!table) return std::nullopt;
    return readRows(cursor, *values, *table);
}

}  // namespace win16
