// pellamor_rc: the resource compiler. Reads a resource script and the files that it names
// and writes a C++ source holding their bytes and a table of {type, name, bytes}.
//
//   pellamor_rc [-I dir]... [--table symbol] [--depfile file] script.rc output.cpp
//
// Each statement starts with a resource name (a name or a number) and a keyword; the keyword
// picks the statement's handler from one table, so a new kind of statement is one more
// handler. Files are looked up beside the script first, then in each -I folder in turn.
#include <algorithm>
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "rc_lexer.h"

namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<unsigned char>;

struct Resource {
    std::string type;  // the enumerator of win16::ResourceType
    std::string name;  // upper case; empty for a numeric id
    unsigned id = 0;
    Bytes bytes;
};

std::string upper(std::string s) {
    for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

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
    bool add(const rc::Token& name, const std::string& type, Bytes bytes);
    bool readFile(const std::string& file, Bytes& out);
    bool fail(int line, const std::string& message);

    fs::path script_;
    std::vector<fs::path> includes_;
    std::unique_ptr<rc::Lexer> lexer_;
    std::vector<Resource> resources_;
    std::set<std::string> seen_;
    std::vector<fs::path> filesRead_;
    std::string error_;
    const std::map<std::string, Handler> handlers_{
        {"BITMAP", [this](const rc::Token& n) { return fileStatement(n, "Bitmap"); }},
        {"ICON", [this](const rc::Token& n) { return fileStatement(n, "Icon"); }},
        {"CURSOR", [this](const rc::Token& n) { return fileStatement(n, "Cursor"); }},
    };
};

bool Compiler::fail(int line, const std::string& message) {
    error_ = script_.string() + ":" + std::to_string(line) + ": " + message;
    return false;
}

bool Compiler::compile() {
    std::ifstream in(script_, std::ios::binary);
    if (!in) return fail(0, "cannot read the script");
    std::stringstream text;
    text << in.rdbuf();
    lexer_ = std::make_unique<rc::Lexer>(text.str());
    while (lexer_->peek().kind != rc::TokenKind::End) {
        if (!statement()) return false;
    }
    return true;
}

bool Compiler::statement() {
    rc::Token name = lexer_->next();
    if (name.kind == rc::TokenKind::Bad) return fail(name.line, name.text);
    if (name.kind != rc::TokenKind::Name && name.kind != rc::TokenKind::Number) {
        return fail(name.line, "unknown statement '" + name.text + "'");
    }
    rc::Token keyword = lexer_->next();
    auto handler = handlers_.find(upper(keyword.text));
    if (keyword.kind != rc::TokenKind::Name || handler == handlers_.end()) {
        return fail(name.line, "unknown statement '" + name.text + " " + keyword.text + "'");
    }
    return handler->second(name);
}

// NAME KEYWORD [memory options] "file"
bool Compiler::fileStatement(const rc::Token& name, const std::string& type) {
    static const std::set<std::string> options{"PRELOAD",     "LOADONCALL", "FIXED", "MOVEABLE",
                                               "DISCARDABLE", "PURE",       "IMPURE"};
    rc::Token t = lexer_->next();
    while (t.kind == rc::TokenKind::Name && options.count(upper(t.text))) t = lexer_->next();
    if (t.kind != rc::TokenKind::String) return fail(t.line, "expected a quoted file name");
    Bytes bytes;
    if (!readFile(t.text, bytes)) return fail(t.line, "cannot read \"" + t.text + "\"");
    return add(name, type, std::move(bytes));
}

bool Compiler::add(const rc::Token& name, const std::string& type, Bytes bytes) {
    Resource r{type, "", 0, std::move(bytes)};
    if (name.kind == rc::TokenKind::Number) {
        if (name.text.size() > 5 || std::stoul(name.text) > 0xFFFF) {
            return fail(name.line, "id above 65535");
        }
        r.id = static_cast<unsigned>(std::stoul(name.text));
    } else {
        r.name = upper(name.text);
    }
    std::string key = type + ":" + (r.name.empty() ? "#" + std::to_string(r.id) : r.name);
    if (!seen_.insert(key).second) return fail(name.line, "'" + name.text + "' defined twice");
    resources_.push_back(std::move(r));
    return true;
}

bool Compiler::readFile(const std::string& file, Bytes& out) {
    std::vector<fs::path> folders{script_.parent_path()};
    folders.insert(folders.end(), includes_.begin(), includes_.end());
    for (const fs::path& folder : folders) {
        fs::path candidate = folder / file;
        std::ifstream in(candidate, std::ios::binary);
        if (!in) continue;
        out.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        filesRead_.push_back(candidate);
        return true;
    }
    return false;
}

void writeBytes(std::ostream& out, const Bytes& bytes) {
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        out << (i % 16 == 0 ? "\n    " : " ") << static_cast<unsigned>(bytes[i]) << ",";
    }
}

std::string cString(const std::string& s) {
    std::string out = "\"";
    for (char c : s) out += (c == '"' || c == '\\') ? std::string("\\") + c : std::string(1, c);
    return out + "\"";
}

void writeSource(std::ostream& out, const std::vector<Resource>& resources,
                 const std::string& table, const std::string& script) {
    out << "// Generated by pellamor_rc from " << script << ". Do not edit.\n"
        << "#include \"resource/resources.h\"\n\nnamespace {\n";
    for (std::size_t i = 0; i < resources.size(); ++i) {
        out << "const unsigned char kData" << i << "[] = {";
        writeBytes(out, resources[i].bytes.empty() ? Bytes{0} : resources[i].bytes);
        out << "\n};\n";
    }
    out << "const win16::ResourceEntry kEntries[] = {\n";
    for (std::size_t i = 0; i < resources.size(); ++i) {
        const Resource& r = resources[i];
        out << "    {win16::ResourceType::" << r.type << ", "
            << (r.name.empty() ? "nullptr" : cString(r.name)) << ", " << r.id << ", kData" << i
            << ", " << r.bytes.size() << "},\n";
    }
    if (resources.empty()) out << "    {win16::ResourceType::Bitmap, nullptr, 0, nullptr, 0},\n";
    out << "};\n}  // namespace\n\nnamespace win16 {\nconst ResourceTable " << table
        << "{kEntries, " << resources.size() << "};\n}  // namespace win16\n";
}

bool writeDepfile(const std::string& path, const std::string& output, const fs::path& script,
                  const std::vector<fs::path>& files) {
    std::ofstream out(path, std::ios::trunc);
    auto escape = [](std::string s) {
        std::string r;
        for (char c : s) r += c == ' ' ? std::string("\\ ") : std::string(1, c);
        return r;
    };
    out << escape(output) << ": " << escape(script.string());
    for (const fs::path& f : files) out << " \\\n  " << escape(f.string());
    out << "\n";
    return static_cast<bool>(out);
}

int fail(const std::string& message) {
    std::fprintf(stderr, "pellamor_rc: %s\n", message.c_str());
    return 1;
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<fs::path> includes;
    std::vector<std::string> positional;
    std::string table = "programResourceTable", depfile;
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        bool hasValue = i + 1 < argc;
        if (arg == "-I" && hasValue)
            includes.emplace_back(argv[++i]);
        else if (arg == "--table" && hasValue)
            table = argv[++i];
        else if (arg == "--depfile" && hasValue)
            depfile = argv[++i];
        else
            positional.push_back(arg);
    }
    if (positional.size() != 2) {
        return fail(
            "usage: pellamor_rc [-I dir]... [--table symbol] [--depfile file] script.rc out.cpp");
    }
    Compiler compiler(positional[0], includes);
    if (!compiler.compile()) return fail(compiler.error());
    std::ostringstream source;
    writeSource(source, compiler.resources(), table, fs::path(positional[0]).filename().string());
    std::ofstream out(positional[1], std::ios::trunc);
    out << source.str();
    out.close();
    if (!out) return fail("cannot write " + positional[1]);
    if (!depfile.empty() &&
        !writeDepfile(depfile, positional[1], positional[0], compiler.filesRead())) {
        return fail("cannot write " + depfile);
    }
    return 0;
}
