// fuzz_seeds: writes a seed corpus of one fuzz target, made from our own pictures.
//   fuzz_seeds NAME DIR
// NAME: ico, ne, pe, desktop_entry, xpm, icon_theme, profile, uri_list, icon_cache or
// gtk_icon_cache.
// Icons: each picture of resources/art as .ico or .cur, and small icons at 1, 8, 24 and 32
// bits per pixel and as PNG. Programs: NE and PE libraries holding those icons. The desktop's
// text formats: a few files written out below. The icon cache: a few records, one of each
// answer. GTK's icon cache: the system's hicolor one.
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>

#include "art.h"
#include "icon_cache.h"
#include "image_files.h"
#include "ne_writer.h"
#include "pe_writer.h"

namespace {

namespace fs = std::filesystem;
using exe::Bytes;

// An icon file of one `side` x `side` image at `bpp`, a pattern of colours and mask bits.
Bytes dibIcon(int side, int bpp) {
    // Builds the image as an icon directory refers to it, without the 14-byte header of a .bmp
    // file: info header, palette, colour rows, then mask rows.
    Bytes dib;
    exe::put32(dib, 40), exe::put32(dib, static_cast<std::uint32_t>(side));
    // An icon's DIB states the height of its colour rows and mask rows together, so a 32 x 32
    // image says 64 here.
    exe::put32(dib, static_cast<std::uint32_t>(2 * side));
    exe::put16(dib, 1), exe::put16(dib, static_cast<unsigned>(bpp));
    // Six zero fields bring the 16 bytes written so far to the 40 announced first. Among them,
    // zero compression means plain pixels, and zero colours used means a full palette, as the loop
    // below writes: 2 entries at 1 bit, 256 at 8.
    for (int i = 0; i < 6; ++i) exe::put32(dib, 0);
    if (bpp <= 8) {
        for (int i = 0; i < (1 << bpp); ++i)
            exe::put32(dib, static_cast<std::uint32_t>(i * 0x010203));
    }
    // Rows are padded to whole 4-byte units: 16 pixels at 1 bit need 2 bytes but take 4, and 24
    // pixels at 24 bits take (576 + 31) / 32 * 4 = 72.
    std::size_t stride = static_cast<std::size_t>((side * bpp + 31) / 32 * 4);
    for (std::size_t i = 0; i < stride * static_cast<std::size_t>(side); ++i)
        dib.push_back(static_cast<std::uint8_t>(i * 7));
    // The mask has one bit per pixel whatever `bpp` is, padded in the same way. Each third byte is
    // 0xF0, which marks a run of four pixels as transparent.
    std::size_t maskStride = static_cast<std::size_t>((side + 31) / 32 * 4);
    for (std::size_t i = 0; i < maskStride * static_cast<std::size_t>(side); ++i)
        dib.push_back(static_cast<std::uint8_t>(i % 3 ? 0x00 : 0xF0));
    return dib;
}

// Gives a bare PNG, which icoOf can hold beside DIB images. The byte pattern runs through alpha
// too, so the pixels differ in opacity.
Bytes pngPicture(int side) {
    std::vector<std::uint8_t> rgba(static_cast<std::size_t>(side * side * 4));
    for (std::size_t i = 0; i < rgba.size(); ++i) rgba[i] = static_cast<std::uint8_t>(i * 13);
    return art::encodePng(side, side, rgba);
}

// An icon file of the given images, each stated as `side` x `side` at `bpp`.
Bytes icoOf(const std::vector<std::pair<int, Bytes>>& images) {
    Bytes b;
    exe::put16(b, 0), exe::put16(b, 1), exe::put16(b, static_cast<unsigned>(images.size()));
    // Image data starts after the 6-byte header and one 16-byte entry per image: at 38 for two
    // images.
    std::uint32_t offset = static_cast<std::uint32_t>(6 + 16 * images.size());
    for (const auto& [side, image] : images) {
        // Width and height are one byte each, so `side` must stay below 256, or be 256 itself,
        // which is stored as 0 and means 256 in this format.
        b.push_back(static_cast<std::uint8_t>(side)), b.push_back(static_cast<std::uint8_t>(side));
        // The entry says 32 bits for each image, the 1-bit one included; a DIB's true depth stands
        // in its own header.
        b.push_back(0), b.push_back(0), exe::put16(b, 1), exe::put16(b, 32);
        exe::put32(b, static_cast<std::uint32_t>(image.size())), exe::put32(b, offset);
        offset += static_cast<std::uint32_t>(image.size());
    }
    // The images must follow in the order of their entries, since the offsets above were summed in
    // that order.
    for (const auto& image : images) b.insert(b.end(), image.second.begin(), image.second.end());
    return b;
}

// The order matters: main puts the first three files into its `few` libraries, which thus get all
// four DIB depths and one PNG.
std::vector<Bytes> smallIcons() {
    return {icoOf({{16, dibIcon(16, 1)}, {32, dibIcon(32, 8)}}), icoOf({{24, dibIcon(24, 24)}}),
            icoOf({{32, dibIcon(32, 32)}, {48, pngPicture(48)}}), icoOf({{16, pngPicture(16)}})};
}

// Files that art::parse refuses are passed over and their error text dropped. Directory order is
// unspecified, so the numbers main gives to art seeds may differ between machines.
std::vector<art::Picture> pictures(const fs::path& artDir) {
    std::vector<art::Picture> out;
    for (const auto& entry : fs::directory_iterator(artDir)) {
        std::ifstream in(entry.path());
        std::stringstream text;
        text << in.rdbuf();
        art::Picture p;
        std::string error;
        if (art::parse(text.str(), entry.path().string(), p, error)) out.push_back(p);
    }
    return out;
}

// `dir` must exist already, as opening a stream creates no folders. A seed of the same name is
// replaced.
void put(const fs::path& dir, const std::string& name, const Bytes& bytes) {
    std::ofstream out(dir / name, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
}

// The text formats of the desktop: a few files of each, one per feature they use.
const std::map<std::string, std::vector<std::string>> kTextSeeds{
    {"desktop_entry",
     {"[Desktop Entry]\nType=Application\nName=Writer\nExec=writer --new \"%f\" %U %i %c %k\n"
      "TryExec=writer\nIcon=writer\nMimeType=text/plain;text/x-c;\n",
      "# comment\n[Desktop Entry]\nName[de]=Schreiber\nExec=\"/opt/my app/run\" \\\\$HOME %% %d\n"
      "Path=/tmp\nHidden=true\n[Desktop Action new]\nExec=other\n",
      "[Desktop Entry]\nType=Link\nName=A\\sB\\n\nURL=file:///tmp\n"}},
    {"xpm",
     {"/* XPM */\nstatic char * face[] = {\n/* values */\n\"4 2 4 2\",\n\"   c None\",\n"
      "\"r. c #F00\",\n\"gg s green c #00FF00 m white\",\n\"bb c gray50\",\n"
      "/* pixels */\n\"  r.ggbb\",\n\"bbggr.  \"};\n",
      "/* XPM */\n\"2 2 2 1 0 0\",\"a c Light Grey\",\"b c #000000000000\",\"ab\",\"ba\"\n"}},
    {"icon_theme",
     {"[Icon Theme]\nName=Mine\nInherits=Base,hicolor\nDirectories=32x32/apps,scalable/apps,"
      "16x16@2/apps,t\n[32x32/apps]\nSize=32\nType=Fixed\n[scalable/apps]\nSize=48\n"
      "Type=Scalable\nMinSize=8\nMaxSize=512\n[16x16@2/apps]\nSize=16\nScale=2\n"
      "[t]\nSize=22\nThreshold=3\n"}},
    {"profile",
     {"[Main Options]\nPosition=Left\nMaxView=No\nMailPath=c:\\mail.box\nMailFreq=10\n\n"
      "[Slot 1]\nAppName=C:\\TOOLS\\EDIT.EXE\nCmdLine=\nRunTimeDir=C:\\TOOLS\nWinX=-4\n",
      "\xEF\xBB\xBF; preamble\r\n[ a ]\r\nk = \"  spaced  \"\r\n; note\r\n[A]\r\nk=dropped\r\n"
      "[b]x\nk=\"\"\"\"\nK=second\nno equals\n=empty key\n[c\n[d]\nv=a\x01b\n"}},
    {"uri_list",
     {"file:///home/me/notes.txt\r\nfile://localhost/tmp/a%20b%2Fc\r\n",
      "# a comment\nfile:///x\nhttp://example.org/y\nfile://other/z\nfile:relative\n"
      "file:///bad%zzescape\nfile:///nul%00here\nfile:///%E2%82%AC\n\n"}},
};

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) return 2;
    const std::string name = argv[1];
    const fs::path dir = argv[2];
    // Text seeds are settled first, so these targets never read the art folder.
    if (auto seeds = kTextSeeds.find(name); seeds != kTextSeeds.end()) {
        for (std::size_t i = 0; i < seeds->second.size(); ++i)
            put(dir, "seed" + std::to_string(i),
                Bytes(seeds->second[i].begin(), seeds->second[i].end()));
        return 0;
    }
    if (name == "gtk_icon_cache") {
        // Where the system has no such cache, `bytes` stays empty and the seed is an empty file.
        std::ifstream in("/usr/share/icons/hicolor/icon-theme.cache", std::ios::binary);
        std::string bytes((std::istreambuf_iterator<char>(in)), {});
        put(dir, "hicolor", Bytes(bytes.begin(), bytes.end()));
        return 0;
    }
    if (name == "icon_cache") {
        win16::IconCacheRecord icon;
        icon.source = {"/usr/share/icons/hicolor/scalable/apps/xterm.svg", 1234, 5678, 9};
        icon.side = 4;
        icon.image.color = win16::Bitmap(4, 4, 0x123456);
        // Colour and mask must both match `side`: 4 x 4 gives 16 mask entries. The icon cache
        // target aborts on an accepted Icon record whose sizes disagree.
        icon.image.mask.assign(16, 0);
        icon.image.mask[3] = 1;
        win16::IconCacheRecord entry;
        entry.source = {"/usr/share/applications/xterm.desktop", 300, 1, 2};
        entry.folders = 0xFEEDFACE;
        entry.picture = icon.source;
        entry.lastUsedDay = 20000;
        entry.answer = win16::IconCacheRecord::Answer::NoIcon;
        // Differs from `entry` in its answer alone; neither carries an image.
        win16::IconCacheRecord none = entry;
        none.answer = win16::IconCacheRecord::Answer::NotAnIconFile;
        put(dir, "empty", win16::serializeIconCache({}));
        put(dir, "three", win16::serializeIconCache(std::vector{icon, entry, none}));
        return 0;
    }
    // The small icons go in ahead of the art, so indexes 0 to 3 are the same on each run.
    std::vector<Bytes> icons = smallIcons();
    std::vector<Bytes> cursors;
    for (const art::Picture& p : pictures(PELLAMOR_ART_DIR)) {
        if (p.kind == art::Kind::Icon) icons.push_back(art::writeIco(p));
        if (p.kind == art::Kind::Cursor) cursors.push_back(art::writeCur(p));
    }
    if (name == "ico") {
        for (std::size_t i = 0; i < icons.size(); ++i)
            put(dir, "icon" + std::to_string(i) + ".ico", icons[i]);
        for (std::size_t i = 0; i < cursors.size(); ++i)
            put(dir, "cursor" + std::to_string(i) + ".cur", cursors[i]);
        return 0;
    }
    // Cursors are left out of the libraries; they serve the ico target alone.
    exe::IconResources few, all;
    std::string error;
    for (std::size_t i = 0; i < icons.size(); ++i) {
        exe::addIconGroup(all, icons[i], error);
        if (i < 3) exe::addIconGroup(few, icons[i], error);
    }
    if (name == "ne") {
        put(dir, "few.dll", exe::writeNe({"FEW", "A few icons", few}));
        put(dir, "all.dll", exe::writeNe({"ALL", "All our icons", all}));
        // A program without icons gives the reader a file with nothing to find.
        put(dir, "none.exe", exe::writeNe({"NONE", "", {}}));
        return 0;
    }
    if (name == "pe") {
        // The same icons in both widths, as PE32 and PE32+ lay out their optional headers
        // differently.
        put(dir, "few32.dll", exe::writePe(few, exe::PeKind::Pe32));
        put(dir, "few64.dll", exe::writePe(few, exe::PeKind::Pe32Plus));
        put(dir, "all64.dll", exe::writePe(all, exe::PeKind::Pe32Plus));
        put(dir, "none32.dll", exe::writePe({}, exe::PeKind::Pe32));
        return 0;
    }
    // A name that matched no branch ends here with the status of a wrong argument count, and
    // nothing written.
    return 2;
}
