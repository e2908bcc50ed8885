// Test-side reading of profile files: a file as its sections, each with its keys in file
// order, so a saved file can be compared with a golden one section by section and key by
// key, whatever the spacing or the order of the sections.
#pragma once

#include <filesystem>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "temp_dir.h"

namespace dock_test {

using KeyList = std::vector<std::pair<std::string, std::string>>;
using IniSections = std::map<std::string, KeyList>;

std::string ReadFileText(const std::filesystem::path& path);
void WriteFileText(const std::filesystem::path& path, const std::string& text);

// Sections by name; keys in the order the file holds them; spaces around '=' and at the
// ends of a line dropped. A section that appears twice is an error (throws).
IniSections ParseIni(const std::string& text);

// The keys of one section as a map, for comparisons that do not depend on key order.
std::map<std::string, std::string> KeyMap(const KeyList& keys);

using TempDir = test_support::TempDir;

}  // namespace dock_test
