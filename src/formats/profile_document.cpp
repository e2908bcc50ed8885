/*
 * Parses a profile text into sections of lines, edits them in memory and writes them back. Parsing
 * passes line after line through addParsedLine(), with a ParseState that carries the current
 * section and the names already seen. Stored section names and keys are trimmed and unique when
 * ASCII case is ignored, and a line with an empty key is a comment; look-ups and edits rely on
 * this. Merging and comparing go key by key through get().
 */
#include "profile_document.h"

#include <algorithm>
#include <unordered_set>
#include <utility>

#include "ascii.h"

namespace win16 {

namespace {

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

bool isBlank(char c) {
    return c == ' ' || c == '\t';
}

std::string_view trim(std::string_view s) {
    while (!s.empty() && isBlank(s.front())) s.remove_prefix(1);
    while (!s.empty() && isBlank(s.back())) s.remove_suffix(1);
    return s;
}

bool holdsLineBreakOrNul(std::string_view s) {
    // The length is given because a plain literal would end at the NUL.
    return s.find_first_of(std::string_view("\r\n\0", 3)) != std::string_view::npos;
}

bool quoted(std::string_view v) {
    // The length test keeps a lone quote from counting as both ends, which would also make the
    // length in unquote() wrap.
    return v.size() >= 2 && v.front() == '"' && v.back() == '"';
}

std::string_view unquote(std::string_view v) {
    return quoted(v) ? v.substr(1, v.size() - 2) : v;
}

// The value as written after "=": quoted when reading would otherwise change it.
std::string encodeValue(std::string_view v) {
    // A value "a" that includes its quotes is written as ""a"", from which unquote() takes one
    // pair. A quote at one end only is written plain, as it reads back unchanged.
    bool needsQuotes = !v.empty() && (isBlank(v.front()) || isBlank(v.back()) || quoted(v));
    return needsQuotes ? "\"" + std::string(v) + "\"" : std::string(v);
}

}  // namespace

struct ProfileDocument::ParseState {
    std::optional<std::size_t> section;            // index into sections_ of the section being read
    bool skipping = false;                         // inside a dropped or duplicated section
    std::unordered_set<std::string> sectionNames;  // folded names seen so far
    std::unordered_set<std::string> keys;          // folded keys of the current section
};

ProfileDocument ProfileDocument::parse(std::string_view text) {
    if (text.substr(0, kByteOrderMark.size()) == kByteOrderMark) {
        text.remove_prefix(kByteOrderMark.size());
    }
    ProfileDocument doc;
    ParseState state;
    while (!text.empty()) {
        std::size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        text = end == std::string_view::npos ? std::string_view{} : text.substr(end + 1);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        doc.addParsedLine(line, state);
    }
    return doc;
}

void ProfileDocument::addParsedLine(std::string_view raw, ParseState& state) {
    const std::string_view line = trim(raw);
    const bool unusable = raw.size() > kMaxLine || holdsLineBreakOrNul(raw);
    if (!line.empty() && line.front() == '[') return addHeader(line, unusable, state);
    if (unusable || line.empty() || state.skipping) return;
    if (line.front() == ';') return addComment(line, state);
    addKey(line, state);
}

// An unusable header still ends the section before it: its keys are dropped with it.
void ProfileDocument::addHeader(std::string_view line, bool unusable, ParseState& state) {
    // Text after the first "]" is ignored; without a "]" the name is empty and so invalid.
    std::size_t close = line.find(']');
    std::string_view name =
        close == std::string_view::npos ? std::string_view{} : trim(line.substr(1, close - 1));
    // The insert comes last, so that an unusable header does not claim its name and a later good
    // one with that name is still read.
    state.skipping =
        unusable || !validSectionName(name) || !state.sectionNames.insert(upperCase(name)).second;
    // state.section keeps its old value here; the skipping flag is what holds lines back from that
    // section.
    if (state.skipping) return;
    sections_.push_back(Section{std::string(name), {}});
    state.section = sections_.size() - 1;
    state.keys.clear();
}

void ProfileDocument::addComment(std::string_view line, ParseState& state) {
    if (state.section) {
        sections_[*state.section].lines.push_back(Line{{}, std::string(line)});
    } else {
        preamble_.emplace_back(line);
    }
}

void ProfileDocument::addKey(std::string_view line, ParseState& state) {
    // The first "=" divides the line: a=b=c has the key a and the value b=c.
    std::size_t eq = line.find('=');
    if (eq == std::string_view::npos || !state.section) return;
    std::string_view key = trim(line.substr(0, eq));
    std::string_view value = unquote(trim(line.substr(eq + 1)));
    if (key.empty() || !state.keys.insert(upperCase(key)).second) return;
    sections_[*state.section].lines.push_back(Line{std::string(key), std::string(value)});
}

// Writes LF line ends, no byte-order mark, and one blank line before each section unless it opens
// the text. Blank lines are not stored by the parser, so they do not pile up over repeated saves.
std::string ProfileDocument::serialise() const {
    std::string out;
    for (const std::string& comment : preamble_) out += comment + "\n";
    for (const Section& section : sections_) {
        if (!out.empty()) out += "\n";
        out += "[" + section.name + "]\n";
        for (const Line& line : section.lines) {
            out += line.key.empty() ? line.value : line.key + "=" + encodeValue(line.value);
            out += "\n";
        }
    }
    return out;
}

const ProfileDocument::Section* ProfileDocument::findSection(std::string_view name) const {
    name = trim(name);
    auto it = std::find_if(sections_.begin(), sections_.end(),
                           [&](const Section& s) { return equalNoCase(s.name, name); });
    return it == sections_.end() ? nullptr : &*it;
}

ProfileDocument::Section* ProfileDocument::findSection(std::string_view name) {
    return const_cast<Section*>(std::as_const(*this).findSection(name));
}

// The view points into the document, so a later change to it may leave the view dangling. A key
// with an empty value gives "", not nothing.
std::optional<std::string_view> ProfileDocument::get(std::string_view section,
                                                     std::string_view key) const {
    const Section* s = findSection(section);
    if (!s) return std::nullopt;
    key = trim(key);
    for (const Line& line : s->lines) {
        if (!line.key.empty() && equalNoCase(line.key, key)) return std::string_view(line.value);
    }
    return std::nullopt;
}

bool ProfileDocument::set(std::string_view section, std::string_view key, std::string_view value) {
    section = trim(section);
    key = trim(key);
    // The checks come before the first change, so a refusal leaves no empty section behind.
    if (!validSectionName(section) || !validKeyName(key) || !validValue(value)) return false;
    // The line is measured as it will be written, quotes included, or parse() would drop it at the
    // next load. With the key "k", a plain value may have 65536 - 2 = 65534 bytes, one that needs
    // quotes 65532.
    if (key.size() + 1 + encodeValue(value).size() > kMaxLine) return false;
    Section* s = findSection(section);
    if (!s) {
        sections_.push_back(Section{std::string(section), {}});
        s = &sections_.back();
    }
    for (Line& line : s->lines) {
        if (!line.key.empty() && equalNoCase(line.key, key)) {
            line.value = std::string(value);
            return true;
        }
    }
    s->lines.push_back(Line{std::string(key), std::string(value)});
    return true;
}

bool ProfileDocument::removeSection(std::string_view section) {
    const Section* s = findSection(section);
    if (!s) return false;
    sections_.erase(sections_.begin() + (s - sections_.data()));
    return true;
}

// One match is enough, as keys are unique. The section stays, even with no key left.
bool ProfileDocument::removeKey(std::string_view section, std::string_view key) {
    Section* s = findSection(section);
    if (!s) return false;
    key = trim(key);
    auto it = std::find_if(s->lines.begin(), s->lines.end(), [&](const Line& line) {
        return !line.key.empty() && equalNoCase(line.key, key);
    });
    if (it == s->lines.end()) return false;
    s->lines.erase(it);
    return true;
}

namespace {

// Every (section, key) of the documents, each once, in the order they first come.
template <typename Section>
std::vector<std::pair<std::string, std::string>> keysOf(
    std::initializer_list<const std::vector<Section>*> documents) {
    std::vector<std::pair<std::string, std::string>> out;
    std::unordered_set<std::string> seen;
    for (const std::vector<Section>* sections : documents) {
        for (const Section& section : *sections) {
            for (const auto& line : section.lines) {
                if (line.key.empty()) continue;
                // A section name cannot hold "]", so the joined text is unambiguous: "ab" with "c"
                // gives AB]C, "a" with "bc" gives A]BC.
                if (seen.insert(upperCase(section.name) + "]" + upperCase(line.key)).second)
                    out.emplace_back(section.name, line.key);
            }
        }
    }
    return out;
}

}  // namespace

ProfileDocument ProfileDocument::merge(const ProfileDocument& base, const ProfileDocument& ours,
                                       const ProfileDocument& theirs) {
    ProfileDocument out = theirs;
    // Keys from `base` are needed to notice removals, keys from `ours` to notice additions.
    for (const auto& [section, key] : keysOf({&base.sections_, &ours.sections_})) {
        const std::optional<std::string_view> before = base.get(section, key);
        const std::optional<std::string_view> mine = ours.get(section, key);
        // With a=1 in `base` and a=2 in `ours`, a=1 in `theirs` becomes 2, while a=3 stays. A
        // missing key differs from one with an empty value.
        if (mine == before || theirs.get(section, key) != before) continue;
        if (mine)
            out.set(section, key, *mine);
        else
            out.removeKey(section, key);
    }
    // Runs after the keys are settled, as the loop above may take a section's last one. Comments
    // do not hold a section back: they go with it.
    for (const Section& removed : base.sections_) {
        const Section* left = out.findSection(removed.name);
        if (!left || ours.findSection(removed.name)) continue;
        if (std::none_of(left->lines.begin(), left->lines.end(),
                         [](const Line& line) { return !line.key.empty(); }))
            out.removeSection(removed.name);
    }
    return out;
}

// Differences in comments, in order or in the case of names do not count, and neither does a
// section without keys.
std::vector<std::string> ProfileDocument::sectionsDifferingFrom(
    const ProfileDocument& other) const {
    std::vector<std::string> out;
    for (const auto& [section, key] : keysOf({&sections_, &other.sections_})) {
        if (get(section, key) == other.get(section, key)) continue;
        if (std::none_of(out.begin(), out.end(),
                         [&](const std::string& s) { return equalNoCase(s, section); }))
            out.push_back(section);
    }
    return out;
}

bool ProfileDocument::validSectionName(std::string_view name) {
    name = trim(name);
    // Two bytes less than a full line leave room for the brackets.
    return !name.empty() && name.size() <= kMaxLine - 2 && !holdsLineBreakOrNul(name) &&
           name.find_first_of("[]") == std::string_view::npos;
}

bool ProfileDocument::validKeyName(std::string_view name) {
    name = trim(name);
    return !name.empty() && !holdsLineBreakOrNul(name) &&
           name.find_first_of("[]=") == std::string_view::npos && name.front() != ';';
}

bool ProfileDocument::validValue(std::string_view value) {
    return !holdsLineBreakOrNul(value);
}

}  // namespace win16
