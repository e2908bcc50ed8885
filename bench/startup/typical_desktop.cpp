// typical_desktop DIR [EXTRA]: writes the "typical 8" desktop of the start-up benchmark into DIR:
// eight programs (stubs in DIR/bin) with their desktop entries (DIR/share/applications) and
// their icons in the hicolor theme (DIR/share/icons/hicolor), found as a real desktop finds
// them, through the system's own hicolor index: four SVG (xterm's own, which holds text, and
// three drawings with gradients), three 48 x 48 PNG, and one that no theme has. The profile
// DIR/home/.config/pellamor/pellamor.ini puts the eight programs on the dock as a drop
// does, each slot's icon the program itself. DIR/empty/.config/pellamor/pellamor.ini is the
// empty profile. With EXTRA, DIR/extra/applications holds that many more entries, of other
// programs, for a desktop with many installed.
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>

#include "image_fixtures.h"

namespace {

namespace fs = std::filesystem;

struct Program {
    const char* name;
    const char* icon;
    enum Kind { XtermSvg, Svg, Png, Missing } kind;
    std::uint32_t colour;
};

constexpr Program kPrograms[] = {
    {"xterm", "xterm-color", Program::XtermSvg, 0},
    {"pcmanfm", "system-file-manager", Program::Svg, 0x3465a4},
    {"mousepad", "org.xfce.mousepad", Program::Svg, 0x73d216},
    {"galculator", "accessories-calculator", Program::Svg, 0xcc0000},
    {"lxterminal", "lxterminal", Program::Png, 0x2e3436},
    {"xarchiver", "xarchiver", Program::Png, 0xc4a000},
    {"gpicview", "gpicview", Program::Png, 0x75507b},
    {"htop", "htop", Program::Missing, 0},
};

void write(const fs::path& path, const std::string& text, fs::perms perms = fs::perms(0644)) {
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << text;
    fs::permissions(path, perms);
}

std::string hex(std::uint32_t rgb) {
    char text[8];
    std::snprintf(text, sizeof text, "#%06x", rgb & 0xFFFFFF);
    return text;
}

std::string drawing(std::uint32_t colour) {
    return "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"48\" height=\"48\">"
           "<defs><linearGradient id=\"g\" x1=\"0\" y1=\"0\" x2=\"0\" y2=\"1\">"
           "<stop offset=\"0\" stop-color=\"#eeeeec\"/><stop offset=\"1\" stop-color=\"" +
           hex(colour) +
           "\"/></linearGradient></defs>"
           "<rect x=\"3\" y=\"5\" width=\"42\" height=\"38\" rx=\"4\" fill=\"url(#g)\" "
           "stroke=\"#2e3436\"/><circle cx=\"24\" cy=\"24\" r=\"9\" fill=\"" +
           hex(colour) + "\" opacity=\"0.8\"/></svg>";
}

std::string xtermSvg() {
    std::ifstream in("/usr/share/icons/hicolor/scalable/apps/xterm-color.svg", std::ios::binary);
    std::string text((std::istreambuf_iterator<char>(in)), {});
    if (!text.empty()) return text;
    return "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"48\" height=\"48\">"
           "<rect width=\"48\" height=\"48\" fill=\"#000\"/>"
           "<text x=\"4\" y=\"30\" font-size=\"12\" fill=\"#fff\">X</text></svg>";
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2 && argc != 3) {
        std::cerr << "usage: typical_desktop DIR [EXTRA]\n";
        return 2;
    }
    const fs::path dir = fs::absolute(argv[1]);
    const fs::path icons = dir / "share/icons/hicolor";
    std::string ini = "[Main Options]\nPosition=Bottom\n";
    int slot = 1;
    for (const Program& p : kPrograms) {
        const fs::path program = dir / "bin" / p.name;
        write(program, "#!/bin/sh\nexec sleep 1\n", fs::perms(0755));
        write(dir / "share/applications" / (std::string(p.name) + ".desktop"),
              "[Desktop Entry]\nType=Application\nName=" + std::string(p.name) +
                  "\nExec=" + p.name + " %F\nIcon=" + p.icon + "\n");
        switch (p.kind) {
            case Program::XtermSvg:
                write(icons / "scalable/apps" / (std::string(p.icon) + ".svg"), xtermSvg());
                break;
            case Program::Svg:
                write(icons / "scalable/apps" / (std::string(p.icon) + ".svg"), drawing(p.colour));
                break;
            case Program::Png: {
                fixtures::Bytes png = fixtures::pngFile(48, 48, [&](int x, int y) {
                    bool edge = x < 2 || y < 2 || x > 45 || y > 45;
                    return 0xFF000000u | (edge ? 0x000000u : p.colour + (x + y) % 16);
                });
                write(icons / "48x48/apps" / (std::string(p.icon) + ".png"),
                      std::string(png.begin(), png.end()));
                break;
            }
            case Program::Missing:
                break;
        }
        // The DOS path of the program on drive Z:, the root.
        std::string dos = "Z:" + program.string();
        for (char& c : dos) c = c == '/' ? '\\' : c;
        std::string n = std::to_string(slot++);
        ini += "[Slot " + n + "]\nAppName=" + dos +
               "\nRunTimeDir=Z:\\\nStartState=2\nIconFile=" + dos + "\nIconPos=0\n";
    }
    write(dir / "home/.config/pellamor/pellamor.ini", ini);
    const int extra = argc == 3 ? std::atoi(argv[2]) : 0;
    for (int i = 0; i < extra; ++i) {
        std::string name = "extra-program-" + std::to_string(i);
        write(dir / "extra/applications" / (name + ".desktop"),
              "[Desktop Entry]\nType=Application\nName=" + name + "\nExec=" + name +
                  " %U\nIcon=" + name + "\nCategories=Utility;\n");
    }
    write(dir / "empty/.config/pellamor/pellamor.ini", "[Main Options]\nPosition=Bottom\n");
    return 0;
}
