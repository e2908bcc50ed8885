// pellamor_art: turns one text-art picture into the .ico, .cur or .bmp file it describes, or
// an icon into a PNG, each pixel drawn as a SCALE x SCALE square (1 to 16, default 1).
//   pellamor_art picture.txt out.ico
//   pellamor_art [--scale SCALE] icon.txt out.png
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "art.h"
#include "image_files.h"

namespace {

// The length test comes first: without it the subtraction would wrap around for a string shorter
// than `tail`.
bool endsWith(const std::string& s, const std::string& tail) {
    return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

const char* extensionOf(art::Kind kind) {
    switch (kind) {
        case art::Kind::Icon:
            return ".ico";
        case art::Kind::Cursor:
            return ".cur";
        case art::Kind::Bitmap:
            return ".bmp";
    }
    return "";
}

// `png` takes precedence over the kind. `scale` matters just for PNG, and main has by then refused
// another scale for the rest.
art::Bytes encode(const art::Picture& p, bool png, int scale) {
    if (png) return art::writePng(p, scale);
    switch (p.kind) {
        case art::Kind::Icon:
            return art::writeIco(p);
        case art::Kind::Cursor:
            return art::writeCur(p);
        case art::Kind::Bitmap:
            return art::writeBmp(p);
    }
    return {};
}

int fail(const std::string& message) {
    std::fprintf(stderr, "pellamor_art: %s\n", message.c_str());
    return 1;
}

}  // namespace

int main(int argc, char** argv) {
    int scale = 1;
    if (argc == 5 && std::string(argv[1]) == "--scale") {
        scale = std::atoi(argv[2]);
        if (scale < 1 || scale > 16) return fail(std::string("bad scale ") + argv[2]);
        // Steps past the option and its value, so that argv[1] and argv[2] are the input and
        // output in both forms of the command.
        argv += 2, argc -= 2;
    }
    if (argc != 3) return fail("usage: pellamor_art [--scale SCALE] picture.txt output");
    const std::string input = argv[1], output = argv[2];
    // Opened in binary so the text arrives unchanged; the parser deals with carriage returns
    // itself.
    std::ifstream in(input, std::ios::binary);
    if (!in) return fail("cannot read " + input);
    std::stringstream text;
    text << in.rdbuf();
    art::Picture picture;
    std::string error;
    if (!art::parse(text.str(), input, picture, error)) return fail(error);
    // An icon is the one kind with a choice of output. A cursor or bitmap with a .png name falls
    // through to the extension check and is refused.
    const bool png = picture.kind == art::Kind::Icon && endsWith(output, ".png");
    if (!png && !endsWith(output, extensionOf(picture.kind))) {
        return fail(input + ": its kind makes a " + extensionOf(picture.kind) + " file");
    }
    if (!png && scale != 1) return fail("only a PNG is drawn at a scale");
    art::Bytes bytes = encode(picture, png, scale);
    // The encoders report failure as an empty result. Checking it before the output is opened
    // keeps an existing file from being truncated for nothing.
    if (bytes.empty()) return fail("cannot encode " + output);
    std::ofstream out(output, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
    // Closing flushes the buffered bytes, so a write that fails this late, on a full disk for
    // example, still shows in the check below.
    out.close();
    if (!out) return fail("cannot write " + output);
    return 0;
}
