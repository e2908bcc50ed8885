// The Wayland backend alone against sway: other programs' toplevels found by app_id and title
// and activated through the compositor's foreign-toplevel list.
#include <gtest/gtest.h>
// The backend's headers come before the Xlib macros that the harness brings.
// clang-format off
#include "wayland_backend.h"
#include "win16_codes.h"
#include "scoped_env.h"
#include "sway_session.h"
#include "test_client.h"
// clang-format on

namespace e2e {
namespace {

TEST(ForeignToplevelsOnSway, AnotherProgramsWindowIsFoundByAppIdAndTitleAndActivated) {
    SwaySession sway({.width = 800, .height = 600});
    TestClient client(sway);
    TestWindow notes(client, "Notes", "other-app", 0x3060C0);
    TestWindow paint(client, "Paint", "other-app", 0x30C060);
    ASSERT_TRUE(client.dispatchUntil([&] { return paint.activated() && !notes.activated(); }))
        << "sway focuses the newest window";

    test_support::ScopedEnv display("WAYLAND_DISPLAY", sway.waylandDisplay().c_str());
    std::string error;
    win16::WaylandFailure failure;
    std::unique_ptr<win16::Backend> backend =
        win16::createWaylandBackend(win16::WaylandOptions{}, error, failure);
    ASSERT_TRUE(backend) << error;
    EXPECT_TRUE(backend->capabilities().otherWindows);
    EXPECT_FALSE(backend->capabilities().placeOtherWindows) << "Wayland hides where they lie";
    EXPECT_FALSE(backend->capabilities().globalHotKeys);

    win16::OtherPrograms& others = backend->otherPrograms();
    std::optional<win16::ForeignWindow> found = others.findWindow("OTHER-APP", "Notes");
    ASSERT_TRUE(found) << "the class matches the app_id in any case, the title exactly";
    EXPECT_FALSE(others.findWindow("other-app", "notes"));
    EXPECT_FALSE(others.findWindow("another-app", nullptr));
    std::optional<win16::ForeignWindow> active = others.activeWindow();
    ASSERT_TRUE(active);
    EXPECT_NE(active->id, found->id) << "Paint is the active one";
    EXPECT_FALSE(others.windowRect(*found)) << "no rectangle of another program's window";

    EXPECT_TRUE(others.showWindow(*found, SW_SHOWNORMAL)) << "it was visible";
    EXPECT_TRUE(client.dispatchUntil([&] { return notes.activated(); }))
        << "ShowWindow did not activate Notes";
    EXPECT_TRUE(client.dispatchUntil([&] {
        auto now = others.activeWindow();
        return now && now->id == found->id;
    }));
}

}  // namespace
}  // namespace e2e
