/*
 * Reads and writes whole files for the tests and splits a profile's text into sections of keys and
 * values. A file that cannot be opened or written, or text that breaks the format, throws
 * std::runtime_error. ParseIni keeps repeated keys in file order, and KeyMap turns such a list
 * into a map for lookup.
 */
#include "ini_text.h"

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace dock_test {

namespace {

std::string Trim(const std::string& s) {
    std::size_t b = s.find_first_not_of(" \t\r");
    if (b == std::string::npos) return "";
    std::size_t e = s.find_last_not_of(" \t\r");
    return s.substr(b, e - b + 1);
}

}  // namespace

std::string ReadFileText(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw std::runtime_error("cannot read " + path.string());
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

void WriteFileText(const std::filesystem::path& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
    // Flushed here because a failure in the destructor would go unnoticed.
    if (!out.flush()) throw std::runtime_error("cannot write " + path.string());
}

IniSections ParseIni(const std::string& text) {
    IniSections sections;
    KeyList* current = nullptr;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) {
        line = Trim(line);
        if (line.empty() || line[0] == ';') continue;
        if (line.front() == '[' && line.back() == ']') {
            std::string name = line.substr(1, line.size() - 2);
            if (sections.count(name)) throw std::runtime_error("section twice: " + name);
            current = &sections[name];
            continue;
        }
        // Only the first equals sign splits, so "a=b=c" gives key "a" and value "b=c".
        std::size_t eq = line.find('=');
        if (!current || eq == std::string::npos) throw std::runtime_error("stray line: " + line);
        current->emplace_back(Trim(line.substr(0, eq)), Trim(line.substr(eq + 1)));
    }
    return sections;
}

std::map<std::string, std::string> KeyMap(const KeyList& keys) {
    std::map<std::string, std::string> map;
    // emplace does not overwrite, so the first of several equal keys wins.
    for (const auto& [key, value] : keys) map.emplace(key, value);
    return map;
}

}  // namespace dock_test
