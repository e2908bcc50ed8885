// ExtractIcon's costs: the icon chooser's opening on a 120-icon library (the count, then
// every icon, each read from the file and decoded: a fresh platform each time, so nothing
// is cached), and a call that the cache answers.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "backend/backend_choice.h"
#include "core/platform.h"
#include "ne_writer.h"
#include "paths/paths.h"
#include "temp_dir.h"
#include "win16.h"

namespace {

// Each benchmark writes a library of generated icons into a temporary directory, makes a headless
// platform whose drive Z: is the Unix root, and translates the library's path to a DOS path for
// ExtractIcon. The first benchmark replaces the platform on every iteration, with the timer
// paused. The second keeps one platform and asks for the same icon again and again.
constexpr int kIcons = 120;

// 32 x 32 at 4 bpp with its AND mask, and 16 x 16: two images per group, as real libraries
// have them.
exe::Bytes iconFile(int seed) {
    exe::Bytes ico;
    // The icon directory header: reserved 0, type 1 for icons, and an image count of 2 that must
    // match the list of sides below.
    exe::put16(ico, 0), exe::put16(ico, 1), exe::put16(ico, 2);
    std::vector<exe::Bytes> images;
    for (int side : {32, 16}) {
        exe::Bytes dib;
        exe::put32(dib, 40), exe::put32(dib, static_cast<std::uint32_t>(side));
        // An icon's DIB header gives twice the real height, since the colour rows and the mask
        // rows are counted together: 64 for the 32-pixel image.
        exe::put32(dib, static_cast<std::uint32_t>(2 * side)), exe::put16(dib, 1),
            exe::put16(dib, 4);
        // The remaining header fields; a zero colours-used field means the full 16-entry palette
        // at 4 bpp.
        for (int i = 0; i < 6; ++i) exe::put32(dib, 0);
        for (int i = 0; i < 16; ++i) exe::put32(dib, static_cast<std::uint32_t>(i * 0x0F0F0F));
        std::size_t colour = static_cast<std::size_t>(side * side / 2);
        // The seed shifts the pixel bytes, so the 120 icons all differ.
        for (std::size_t i = 0; i < colour; ++i) dib.push_back(static_cast<std::uint8_t>(i + seed));
        // Mask rows are padded to 4 bytes, so the 16-pixel image also takes 4 bytes a row, 64 in
        // all.
        std::size_t mask = static_cast<std::size_t>(4 * side);
        for (std::size_t i = 0; i < mask; ++i) dib.push_back(i % 4 ? 0x00 : 0x81);
        images.push_back(dib);
    }
    // Image data follows the 6-byte header and two 16-byte entries: the first image starts at 38
    // and, being 40 + 64 + 512 + 128 = 744 bytes long, puts the second at 782.
    std::uint32_t offset = 6 + 16 * 2;
    for (std::size_t i = 0; i < images.size(); ++i) {
        ico.push_back(i ? 16 : 32), ico.push_back(i ? 16 : 32), ico.push_back(16), ico.push_back(0);
        exe::put16(ico, 1), exe::put16(ico, 4);
        exe::put32(ico, static_cast<std::uint32_t>(images[i].size())), exe::put32(ico, offset);
        offset += static_cast<std::uint32_t>(images[i].size());
    }
    for (const exe::Bytes& image : images) ico.insert(ico.end(), image.begin(), image.end());
    return ico;
}

class Library {
  public:
    Library() {
        exe::NeModule module{"MANY", "120 icons", {}};
        std::string error;
        for (int i = 0; i < kIcons; ++i) exe::addIconGroup(module.resources, iconFile(i), error);
        dir_.write("MANY.ICL", exe::writeNe(module));
    }
    std::string unixPath() const { return dir_.file("MANY.ICL"); }

  private:
    test_support::TempDir dir_{"pellamor-icon-bench"};
};

std::unique_ptr<win16::Platform> makePlatform() {
    win16::Settings settings;
    settings.backend = "headless";
    settings.drives = {{'Z', "/"}};
    std::string error;
    return std::make_unique<win16::Platform>(settings, win16::createBackend(settings, error));
}

void BM_ChooserOpensAllIconsOf120(benchmark::State& state) {
    Library library;
    for (auto _ : state) {
        state.PauseTiming();
        std::unique_ptr<win16::Platform> platform = makePlatform();
        std::string dos = platform->paths().toDos(library.unixPath()).value_or("");
        state.ResumeTiming();
        // Index 0xFFFF asks for the number of icons, returned in place of a handle.
        auto count = reinterpret_cast<std::uintptr_t>(ExtractIcon(nullptr, dos.c_str(), 0xFFFF));
        for (UINT i = 0; i < count; ++i)
            benchmark::DoNotOptimize(ExtractIcon(nullptr, dos.c_str(), i));
        if (count != kIcons) state.SkipWithError("the library lost icons");
        state.PauseTiming();
        // Destroyed while the timer is paused, so teardown is not measured.
        platform.reset();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * kIcons);
}
BENCHMARK(BM_ChooserOpensAllIconsOf120)->Unit(benchmark::kMillisecond);

void BM_CachedExtractIcon(benchmark::State& state) {
    Library library;
    std::unique_ptr<win16::Platform> platform = makePlatform();
    std::string dos = platform->paths().toDos(library.unixPath()).value_or("");
    // This untimed call loads the icon, so that the loop measures only repeats.
    HICON first = ExtractIcon(nullptr, dos.c_str(), 7);
    for (auto _ : state) {
        if (ExtractIcon(nullptr, dos.c_str(), 7) != first) state.SkipWithError("a new handle");
    }
}
BENCHMARK(BM_CachedExtractIcon)->Unit(benchmark::kMicrosecond);

}  // namespace
