// pellamor_make_progman: makes the icon library PROGMAN.EXE from text-art pictures, one icon
// per picture in the order given, and a C++ source that holds its bytes for the platform.
//   pellamor_make_progman PROGMAN.EXE progman_library.cpp picture.txt...
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include "art.h"
#include "image_files.h"
#include "ne_writer.h"

namespace {

int fail(const std::string& message) {
    std::fprintf(stderr, "pellamor_make_progman: %s\n", message.c_str());
    return 1;
}

// Success is judged by `in`, not by `text`: a file that does not open gives false, while an empty
// one sets failbit on `text` alone and still reads as an empty string.
bool readText(const std::string& path, std::string& out) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    out = text.str();
    return static_cast<bool>(in);
}

bool writeBytes(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // Closing flushes the buffer, so a write that fails only then still shows in the state
    // returned below.
    out.close();
    return static_cast<bool>(out);
}

// A const array at namespace scope has internal linkage in C++, so the generated text declares
// both names extern first; without that other sources could not link to them. Bytes go out in
// decimal, 16 to a line.
std::string asSource(const exe::Bytes& library) {
    std::string s =
        "// Made by pellamor_make_progman: the bytes of PROGMAN.EXE.\n"
        "#include <cstddef>\n#include <cstdint>\n\nnamespace win16 {\n"
        "extern const std::uint8_t kProgmanLibrary[];\n"
        "extern const std::size_t kProgmanLibrarySize;\n"
        "const std::uint8_t kProgmanLibrary[] = {";
    for (std::size_t i = 0; i < library.size(); ++i) {
        s += (i % 16 == 0 ? "\n    " : " ") + std::to_string(library[i]) + ",";
    }
    s += "\n};\nconst std::size_t kProgmanLibrarySize = sizeof kProgmanLibrary;\n}  // namespace "
         "win16\n";
    return s;
}

}  // namespace

int main(int argc, char** argv) {
    // Five arguments are the program name, two outputs and at least one picture.
    if (argc < 5) return fail("usage: pellamor_make_progman PROGMAN.EXE out.cpp picture.txt...");
    exe::NeModule module{"PROGMAN", "Pellamor icon library", {}};
    for (int i = 3; i < argc; ++i) {
        std::string text, error;
        art::Picture picture;
        if (!readText(argv[i], text)) return fail(std::string("cannot read ") + argv[i]);
        if (!art::parse(text, argv[i], picture, error)) return fail(error);
        if (picture.kind != art::Kind::Icon) return fail(std::string(argv[i]) + ": not an icon");
        if (!exe::addIconGroup(module.resources, art::writeIco(picture), error))
            return fail(std::string(argv[i]) + ": " + error);
    }
    // Nothing is written until all the pictures have parsed and the library fits, so a bad picture
    // leaves earlier outputs untouched. A failure on the second output leaves the first one
    // already replaced.
    exe::Bytes library = exe::writeNe(module);
    if (library.empty()) return fail("the icons do not fit an NE file");
    if (!writeBytes(argv[1], std::string(library.begin(), library.end())))
        return fail(std::string("cannot write ") + argv[1]);
    if (!writeBytes(argv[2], asSource(library)))
        return fail(std::string("cannot write ") + argv[2]);
    return 0;
}
