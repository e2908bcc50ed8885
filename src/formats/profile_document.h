// One profile file in memory: sections of key=value lines, parsed and written back.
//
// Reading is forgiving and never fails: one leading UTF-8 byte-order mark is stripped; lines
// end in LF or CRLF; a line holding a NUL or a stray CR, or longer than kMaxLine bytes, is
// dropped whole (if it begins with "[" the section it opens is dropped with it, so its keys
// never land in the section before); lines without "=" and keys outside any section are
// ignored; lines beginning with ";" are comments and are kept. Names are trimmed and match
// without regard to ASCII case. Duplicates: the first section and the first key win, and
// the later ones are dropped at the load, so the next write of the file is clean.
//
// Values are trimmed; one pair of double quotes around a value is removed. The writer puts
// quotes around a value that would not survive that (leading or trailing blanks, or quotes at
// both ends), so every value that can be stored reads back exactly as it was set.
//
// What can be stored: a section name without "[", "]", CR, LF or NUL; a key without "[",
// "]", "=", CR, LF or NUL and not beginning with ";"; both non-empty after trimming; a line
// of at most kMaxLine bytes. A value holding CR, LF or NUL is refused whole: the key keeps
// its old value, so a value can never create a key or a section.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace win16 {

class ProfileDocument {
  public:
    static constexpr std::size_t kMaxLine = 64 * 1024;

    static ProfileDocument parse(std::string_view text);
    std::string serialise() const;

    // The value of `key` in `section`, or nothing when either is missing.
    std::optional<std::string_view> get(std::string_view section, std::string_view key) const;
    // False (and no change) when a name or the value cannot be stored.
    bool set(std::string_view section, std::string_view key, std::string_view value);
    // True when the section or key existed.
    bool removeSection(std::string_view section);
    bool removeKey(std::string_view section, std::string_view key);

    // The same sections, keys, values and comments in the same order.
    bool operator==(const ProfileDocument&) const = default;

    // Three versions of one file: `base`, the one the other two began from; `ours`, with the
    // program's changes; `theirs`, the file as another hand left it. The result is `theirs`
    // (its order and comments) with every key that `ours` set or removed where `theirs` still
    // holds what `base` held: a key both changed keeps the value of `theirs`. A section that
    // `ours` removed goes once `theirs` has no key left in it.
    static ProfileDocument merge(const ProfileDocument& base, const ProfileDocument& ours,
                                 const ProfileDocument& theirs);
    // The names of the sections whose keys or values differ from those of `other`, as either
    // spells them.
    std::vector<std::string> sectionsDifferingFrom(const ProfileDocument& other) const;

    static bool validSectionName(std::string_view name);
    static bool validKeyName(std::string_view name);
    static bool validValue(std::string_view value);

  private:
    struct Line {
        std::string key;    // empty for a comment
        std::string value;  // the value, or the whole comment line
        bool operator==(const Line&) const = default;
    };
    struct Section {
        std::string name;
        std::vector<Line> lines;
        bool operator==(const Section&) const = default;
    };

    Section* findSection(std::string_view name);
    const Section* findSection(std::string_view name) const;
    struct ParseState;
    void addParsedLine(std::string_view raw, ParseState& state);
    void addHeader(std::string_view line, bool unusable, ParseState& state);
    void addComment(std::string_view line, ParseState& state);
    void addKey(std::string_view line, ParseState& state);

    std::vector<std::string> preamble_;  // comments before the first section
    std::vector<Section> sections_;
};

}  // namespace win16
