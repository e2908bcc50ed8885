// Painting the X11 backend's surfaces: presented pixels read back from the server at both
// depths, and what other windows uncovered arrives as Expose.
// gtest and the platform first: Xlib's macros (None, Bool, Expose) would break them.
#include <gtest/gtest.h>

#include <cstddef>
#include <string>
#include <vector>

#include "win16.h"
// clang-format off
#include "backend_harness.h"
#include "x_session.h"
// clang-format on
#undef Expose  // the X event's name; the tests mean EventKind::Expose

namespace e2e {
namespace {

using namespace win16;

struct PresentCase {
    const char* name;
    int depth;
};

class PresentTest : public ::testing::TestWithParam<PresentCase> {};

// Presenting only a dirty rectangle changes exactly that rectangle, at its own place.
TEST_P(PresentTest, PresentedPixelsReadBack) {
    e2e::XSession session({.depth = GetParam().depth, .windowManager = false});
    Harness h(session);
    Rect frame = Rect::fromSize(10, 20, 60, 50);
    h.backend().createSurface(7, surfaceRequest(frame, "Presenter"));
    h.backend().showSurface(7, true);
    std::vector<Window> found;
    ASSERT_TRUE(e2e::eventually([&] {
        h.pump(10);
        found = e2e::findByClass(session.display(), "Presenter");
        return !found.empty() && e2e::viewable(session.display(), found[0]);
    }));
    Bitmap fb(60, 50, rgb(255, 255, 255));
    h.backend().present(7, fb, fb.bounds());
    for (int y = 0; y < 50; ++y)
        for (int x = 0; x < 60; ++x) fb.set(x, y, rgb(x * 4, y * 5, 128));
    Rect dirty = Rect::fromSize(5, 7, 20, 11);
    h.backend().present(7, fb, dirty);
    h.pump(20);

    std::vector<unsigned long> pixels = e2e::readPixels(session.display(), found[0], 0, 0, 60, 50);
    ASSERT_EQ(pixels.size(), 60u * 50u);
    Visual* visual = DefaultVisual(session.display(), 0);
    auto expected = [&](Pixel p) -> unsigned long {
        if (GetParam().depth == 24) return p;
        unsigned r = (p >> 16) & 0xFF, g = (p >> 8) & 0xFF, b = p & 0xFF;
        EXPECT_EQ(visual->red_mask, 0xF800u);
        return (((r * 31 + 127) / 255) << 11) | (((g * 63 + 127) / 255) << 5) |
               ((b * 31 + 127) / 255);
    };
    int wrong = 0;
    for (int y = 0; y < 50; ++y) {
        for (int x = 0; x < 60; ++x) {
            Pixel want = dirty.contains({x, y}) ? fb.at(x, y) : rgb(255, 255, 255);
            if (pixels[static_cast<std::size_t>(y * 60 + x)] != expected(want) && wrong++ < 5)
                ADD_FAILURE() << "pixel " << x << "," << y;
        }
    }
    EXPECT_EQ(wrong, 0);
}

INSTANTIATE_TEST_SUITE_P(Depths, PresentTest,
                         ::testing::Values(PresentCase{"TrueColor24", 24},
                                           PresentCase{"TrueColor16", 16}),
                         [](const auto& info) { return std::string(info.param.name); });

// Windows of other programs come and go over ours; what they uncovered must be shown again.
TEST_F(BackendTest, UncoveredPartArrivesAsExpose) {
    Harness h(*session_);
    Window w = showSurface(h, 11, surfaceRequest(Rect::fromSize(100, 100, 100, 100), "Exposed"));
    ASSERT_NE(w, None);
    Window cover = XCreateSimpleWindow(x(), session_->root(), 130, 140, 20, 10, 0, 0, 0);
    XSetWindowAttributes noManager{};
    noManager.override_redirect = True;
    XChangeWindowAttributes(x(), cover, CWOverrideRedirect, &noManager);
    XMapRaised(x(), cover);
    XSync(x(), False);
    h.pump(50);
    XDestroyWindow(x(), cover);
    XSync(x(), False);
    std::optional<Event> e = h.next(EventKind::Expose);
    ASSERT_TRUE(e.has_value());
    EXPECT_EQ(e->surface, 11u);
    EXPECT_EQ(e->rect, Rect::fromSize(30, 40, 20, 10));
}

}  // namespace
}  // namespace e2e
