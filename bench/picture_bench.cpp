// The costs of icon pictures: shrinking a large icon to 32 x 32 by the mean of the area under
// each pixel, and drawing an SVG picture at 32 x 32 once librsvg is loaded (the load itself,
// paid once by the first SVG of a run, is reported as a counter).
#include <benchmark/benchmark.h>

#include <chrono>
#include <span>
#include <string>

#include "icon_file.h"
#include "resource/rsvg_library.h"
#include "resource/svg_renderer.h"

namespace {

win16::IconImage Picture(int side) {
    win16::IconImage image{win16::Bitmap(side, side),
                           std::vector<std::uint8_t>(static_cast<std::size_t>(side * side)),
                           {}};
    for (int y = 0; y < side; ++y) {
        for (int x = 0; x < side; ++x) {
            image.color.set(x, y, static_cast<win16::Pixel>(x * 0x010203 + y * 0x030201));
            image.mask[static_cast<std::size_t>(y * side + x)] = (x + y) % 7 == 0;
        }
    }
    return image;
}

void BM_ShrinkIcon(benchmark::State& state) {
    const win16::IconImage image = Picture(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        win16::IconImage small = win16::scaleIconImage(image, win16::kIconSide);
        benchmark::DoNotOptimize(small.color.pixels().data());
    }
}
BENCHMARK(BM_ShrinkIcon)->Arg(48)->Arg(256)->Unit(benchmark::kMicrosecond);

// An application icon of the usual kind: shapes, a gradient and a line of text.
constexpr const char kIconSvg[] =
    "<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 48 48\">"
    "<defs><linearGradient id=\"g\" x1=\"0\" y1=\"0\" x2=\"0\" y2=\"1\">"
    "<stop offset=\"0\" stop-color=\"#eeeeec\"/><stop offset=\"1\" stop-color=\"#888a85\"/>"
    "</linearGradient></defs>"
    "<rect x=\"3\" y=\"5\" width=\"42\" height=\"38\" rx=\"3\" fill=\"url(#g)\" "
    "stroke=\"#2e3436\"/>"
    "<rect x=\"6\" y=\"10\" width=\"36\" height=\"28\" fill=\"#000\"/>"
    "<path d=\"M9 14 l6 4 l-6 4\" stroke=\"#8ae234\" stroke-width=\"2\" fill=\"none\"/>"
    "<text x=\"18\" y=\"34\" font-size=\"8\" fill=\"#fff\">TERM</text></svg>";

std::span<const std::uint8_t> iconSvg() {
    return {reinterpret_cast<const std::uint8_t*>(kIconSvg), sizeof kIconSvg - 1};
}

// What the dock pays for one SVG icon: a drawing process started, librsvg loaded in it, the
// picture drawn and its pixels read back.
void BM_RenderSvgIcon(benchmark::State& state) {
    win16::SvgRenderer renderer;
    if (!renderer.render(iconSvg(), win16::kIconSide, "icon.svg")) {
        state.SkipWithError("librsvg is not installed");
        return;
    }
    for (auto _ : state)
        benchmark::DoNotOptimize(renderer.render(iconSvg(), win16::kIconSide, "icon.svg"));
}
BENCHMARK(BM_RenderSvgIcon)->Unit(benchmark::kMicrosecond);

// The drawing alone, as the drawing process does it once librsvg is loaded.
void BM_RenderSvgIconInProcess(benchmark::State& state) {
    win16::RsvgLibrary library;
    std::string problem;
    auto start = std::chrono::steady_clock::now();
    if (!library.load(problem)) {
        state.SkipWithError(problem.c_str());
        return;
    }
    static const double loadMs =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    for (auto _ : state) benchmark::DoNotOptimize(library.render(iconSvg(), win16::kIconSide));
    state.counters["load_ms"] = loadMs;
}
BENCHMARK(BM_RenderSvgIconInProcess)->Unit(benchmark::kMicrosecond);

}  // namespace
