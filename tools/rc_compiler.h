// The resource compiler: a resource script and the files that it names in, a table of
// resources out, written as a C++ source.
//
// Each statement starts with a resource name (a name or a number) and a keyword; the keyword
// picks the statement's handler from one table, so a new kind of statement is one more
// handler. Files are looked up beside the script first, then in each include folder in turn.
// "#include" reads only the directives of a header (its #defines), and each header once.
// Errors name the script and line: "pellamor.rc:3: unknown statement 'FOO BAR'".
#pragma once

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "rc_lexer.h"

namespace rc {

namespace fs = std::filesystem;
using Bytes = std::vector<unsigned char>;

struct Resource {
    std::string type;  // the enumerator of win16::ResourceType
    std::string name;  // upper case; empty for a numeric id
    unsigned id = 0;
    Bytes bytes;
};

class Compiler {
  public:
    Compiler(fs::path script, std::vector<fs::path> includes)
        : script_(std::move(script)), includes_(std::move(includes)) {}

    bool compile();
    const std::vector<Resource>& resources() const { return resources_; }
    const std::vector<fs::path>& filesRead() const { return filesRead_; }
    const std::string& error() const { return error_; }

  private:
    using Handler = std::function<bool(const rc::Token& name)>;

    bool statement();
    bool fileStatement(const rc::Token& name, const std::string& type);
    bool dialogStatement(const rc::Token& name);  // rc_dialog.cpp
    bool add(const rc::Token& name, const std::string& type, Bytes bytes);
    bool readFile(const std::string& file, Bytes& out, fs::path* found = nullptr);
    std::string includeHeader(const std::string& file);
    bool fail(int line, const std::string& message);

    fs::path script_;
    std::vector<fs::path> includes_;
    std::unique_ptr<rc::Lexer> lexer_;
    std::vector<Resource> resources_;
    std::set<std::string> seen_;
    std::vector<fs::path> filesRead_;
    rc::Defines defines_;
    std::set<fs::path> headers_;
    std::string error_;
    const std::map<std::string, Handler> handlers_{
        {"BITMAP", [this](const rc::Token& n) { return fileStatement(n, "Bitmap"); }},
        {"ICON", [this](const rc::Token& n) { return fileStatement(n, "Icon"); }},
        {"CURSOR", [this](const rc::Token& n) { return fileStatement(n, "Cursor"); }},
        {"DIALOG", [this](const rc::Token& n) { return dialogStatement(n); }},
    };
};

// The C++ source defining `table` (a win16::ResourceTable) over `resources`.
void writeSource(std::ostream& out, const std::vector<Resource>& resources,
                 const std::string& table, const std::string& script);

// A make-style dependency file: `output` depends on the script and every file read.
bool writeDepfile(const std::string& path, const std::string& output, const fs::path& script,
                  const std::vector<fs::path>& files);

}  // namespace rc
