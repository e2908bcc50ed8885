/*
 * Turns the text of a desktop entry into a struct, and its Exec value into an argument vector.
 * Parsing goes line by line into a key map, from which the known keys are copied. Expansion works
 * in two passes: the line is first split into unquoted tokens, then each token's field codes are
 * replaced. Because replacement comes after splitting, blanks or quotes in a file name cannot
 * create further arguments. A refusal in either pass refuses the whole line.
 */
#include "desktop_entry.h"

#include <map>
#include <sstream>

namespace win16 {

namespace {

// The result is a view into the caller's characters, which must outlive it. A carriage return is
// dropped at the end only, which lets files with CRLF line ends parse.
std::string_view trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r'))
        s.remove_suffix(1);
    return s;
}

std::string unescapeValue(std::string_view v) {
    std::string out;
    for (std::size_t i = 0; i < v.size(); ++i) {
        // A lone backslash at the very end has nothing to escape and is kept as it is.
        if (v[i] != '\\' || i + 1 == v.size()) {
            out += v[i];
            continue;
        }
        switch (v[++i]) {
            case 's':
                out += ' ';
                break;
            case 'n':
                out += '\n';
                break;
            case 't':
                out += '\t';
                break;
            case 'r':
                out += '\r';
                break;
            case '\\':
                out += '\\';
                break;
            default:
                // Exec values pass through two layers of escapes. The pair \" keeps its backslash
                // here and is resolved by tokenizeExec, while four backslashes become two here and
                // one inside quotes there.
                out += '\\';
                out += v[i];
                break;  // left for the Exec parser
        }
    }
    return out;
}

std::vector<std::string> splitList(const std::string& v) {
    std::vector<std::string> out;
    std::stringstream in(v);
    for (std::string item; std::getline(in, item, ';');)
        if (!item.empty()) out.push_back(item);
    return out;
}

// The keys of the [Desktop Entry] group; nothing when there is none or a line is too long.
std::optional<std::map<std::string, std::string>> entryGroup(const std::string& text) {
    std::map<std::string, std::string> keys;
    bool inEntry = false, found = false;
    std::stringstream in(text);
    for (std::string raw; std::getline(in, raw);) {
        // The raw line is measured, so surrounding blanks and a carriage return count towards the
        // limit.
        if (raw.size() > kMaxDesktopLine) return std::nullopt;
        std::string_view line = trim(raw);
        if (line.empty() || line.front() == '#') continue;
        if (line.front() == '[') {
            // Any other group header switches collecting off, so its keys cannot mix with the
            // entry's; `found` stays set.
            inEntry = line == "[Desktop Entry]";
            found = found || inEntry;
            continue;
        }
        std::size_t eq = line.find('=');
        if (!inEntry || eq == std::string_view::npos) continue;
        std::string key(trim(line.substr(0, eq)));
        keys.emplace(key, unescapeValue(trim(line.substr(eq + 1))));  // the first one wins
    }
    if (!found) return std::nullopt;
    return keys;
}

// `quoted` is set when quotes occur anywhere in the argument. It is what tells an argument written
// as "" from one that expands to nothing.
struct ExecToken {
    std::string text;
    bool quoted = false;
};

// Splits an Exec value into its arguments; nothing for an unbalanced quote, a bad escape or
// a field code inside quotes.
std::optional<std::vector<ExecToken>> tokenizeExec(std::string_view exec) {
    std::vector<ExecToken> out;
    std::size_t i = 0;
    while (i < exec.size()) {
        if (exec[i] == ' ' || exec[i] == '\t') {
            ++i;
            continue;
        }
        ExecToken token;
        // Quoted and bare stretches that touch form one argument: a"b c"d gives the single token
        // ab cd.
        while (i < exec.size() && exec[i] != ' ' && exec[i] != '\t') {
            if (exec[i] != '"') {
                token.text += exec[i++];
                continue;
            }
            token.quoted = true;
            for (++i;; ++i) {
                if (i >= exec.size()) return std::nullopt;
                char c = exec[i];
                if (c == '"') break;
                // A field code inside quotes would put a file name into a string that the
                // program may hand to a shell; only the literal percent sign may stand there.
                if (c == '%') {
                    if (i + 1 >= exec.size() || exec[i + 1] != '%') return std::nullopt;
                    // Both signs are kept because expandToken still has to reduce the pair to one;
                    // a single sign would be taken there as the start of a field code.
                    token.text += "%%";
                    ++i;
                    continue;
                }
                if (c == '\\') {
                    if (i + 1 >= exec.size()) return std::nullopt;
                    char next = exec[++i];
                    if (next != '"' && next != '`' && next != '$' && next != '\\')
                        return std::nullopt;
                    c = next;
                }
                token.text += c;
            }
            ++i;  // the closing quote
        }
        out.push_back(std::move(token));
    }
    return out;
}

// Holds references to expandExec's own arguments, so it must not outlive that call. `usedFiles`
// gathers over all tokens and decides at the end whether the files still have to be appended.
struct Expansion {
    const DesktopEntry& entry;
    const std::vector<std::string>& files;
    const std::string& location;
    bool usedFiles = false;
};

// Expands the field codes of one unquoted-and-unescaped argument into `out`; false when the
// argument holds an unknown code or a list code inside other text.
bool expandToken(const ExecToken& token, Expansion& x, std::vector<std::string>& out) {
    const std::string& t = token.text;
    // With no files this adds no argument at all, not an empty one.
    if (t == "%F" || t == "%U") {
        out.insert(out.end(), x.files.begin(), x.files.end());
        x.usedFiles = true;
        return true;
    }
    if (t == "%i") {
        if (!x.entry.icon.empty()) out.insert(out.end(), {"--icon", x.entry.icon});
        return true;
    }
    std::string arg;
    // `produced` separates an empty argument from none: %f without files leaves it false and adds
    // nothing, while %c with an empty name still adds an empty argument.
    bool produced = token.quoted && t.empty();  // "" is an empty argument
    for (std::size_t i = 0; i < t.size(); ++i) {
        if (t[i] != '%') {
            arg += t[i];
            produced = true;
            continue;
        }
        if (i + 1 >= t.size()) return false;
        switch (t[++i]) {
            case '%':
                arg += '%';
                break;
            case 'f':
            case 'u':
                x.usedFiles = true;
                // This `continue` belongs to the for loop, not the switch, so it skips the
                // `produced = true` below; a `break` would leave an empty argument behind.
                if (x.files.empty()) continue;  // no file: the code stands for nothing
                arg += x.files.front();
                break;
            case 'c':
                arg += x.entry.name;
                break;
            case 'k':
                arg += x.location;
                break;
            case 'd':
            case 'D':
            case 'n':
            case 'N':
            case 'v':
            case 'm':
                continue;  // deprecated: dropped
            default:
                return false;  // %F %U %i inside other text, or an unknown code
        }
        produced = true;
    }
    if (produced) out.push_back(std::move(arg));
    return true;
}

}  // namespace

std::optional<DesktopEntry> parseDesktopEntry(const std::string& text) {
    if (text.size() > kMaxDesktopFileSize) return std::nullopt;
    auto keys = entryGroup(text);
    if (!keys) return std::nullopt;
    // A missing key reads the same as an empty one, so no key is required here and callers must
    // check for the ones they need.
    auto value = [&](const char* key) {
        auto it = keys->find(key);
        return it == keys->end() ? std::string() : it->second;
    };
    DesktopEntry e;
    e.type = value("Type");
    e.name = value("Name");
    e.exec = value("Exec");
    e.tryExec = value("TryExec");
    e.icon = value("Icon");
    e.path = value("Path");
    // Only the exact lower-case word counts; any other spelling leaves the flag false.
    e.hidden = value("Hidden") == "true";
    e.terminal = value("Terminal") == "true";
    e.startupWMClass = value("StartupWMClass");
    e.mimeTypes = splitList(value("MimeType"));
    return e;
}

std::optional<std::vector<std::string>> expandExec(const DesktopEntry& entry,
                                                   const std::vector<std::string>& files,
                                                   const std::string& location) {
    auto tokens = tokenizeExec(entry.exec);
    if (!tokens || tokens->empty()) return std::nullopt;
    Expansion x{entry, files, location};
    std::vector<std::string> argv;
    // For the line: view -t %c %f, with the name My App and the file /a b, the result is four
    // arguments: view, -t, My App, /a b.
    for (const ExecToken& token : *tokens) {
        if (!expandToken(token, x, argv)) return std::nullopt;
    }
    // This check must come before the files are appended. For a line holding only %d, the first
    // file would otherwise become the program to run.
    if (argv.empty() || argv.front().empty()) return std::nullopt;
    if (!x.usedFiles) argv.insert(argv.end(), files.begin(), files.end());
    return argv;
}

// Scans the raw Exec text without checking that it is well formed. Stepping over the character
// after each percent sign makes %%f a literal percent and an f, not a file code.
bool execTakesOneFile(const DesktopEntry& entry) {
    bool one = false;
    const std::string& e = entry.exec;
    for (std::size_t i = 0; i + 1 < e.size(); ++i) {
        if (e[i] != '%') continue;
        char code = e[++i];
        if (code == 'F' || code == 'U') return false;
        one = one || code == 'f' || code == 'u';
    }
    return one;
}

}  // namespace win16
