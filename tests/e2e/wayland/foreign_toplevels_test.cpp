// The Wayland backend alone against sway: other programs' toplevels found by app_id and title
// and activated through the compositor's foreign-toplevel list.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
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

// WAYLAND_DISPLAY points at this sway while the backend connects, since `display` lives to the end
// of the function. The check is an EXPECT because a function that returns a value cannot use
// ASSERT; a failure therefore returns null, and callers must assert the pointer before they use
// it.
std::unique_ptr<win16::Backend> backendOn(const SwaySession& sway) {
    test_support::ScopedEnv display("WAYLAND_DISPLAY", sway.waylandDisplay().c_str());
    std::string error;
    win16::WaylandFailure failure;
    std::unique_ptr<win16::Backend> backend =
        win16::createWaylandBackend(win16::WaylandOptions{}, error, failure);
    EXPECT_TRUE(backend) << error;
    return backend;
}

// The backend's OtherWindow events until `done` holds of what came, at most `millis`.
std::vector<win16::Event> otherWindowEvents(
    win16::Backend& backend, TestClient& client,
    const std::function<bool(const std::vector<win16::Event>&)>& done, int millis = 5000) {
    // `done` is asked before the first wait and again after each one, so a condition that already
    // holds costs no time. Running out of time is no failure here: what came so far is returned
    // and the caller judges it. Each call starts with an empty list, so events an earlier call
    // took are not seen again.
    std::vector<win16::Event> seen;
    const win16::Millis until = backend.clock().now() + millis;
    while (!done(seen) && backend.clock().now() < until) {
        // The test's client and the backend hold separate connections, both served from this one
        // thread. The roundtrip keeps the client's windows answering sway, and the wait below is
        // cut to 50 ms so that the client gets its turn again soon.
        client.roundtrip();
        std::optional<win16::Event> e = backend.waitEvent(backend.clock().now() + 50, -1);
        // Events of other kinds are taken from the queue and dropped.
        if (e && e->kind == win16::EventKind::OtherWindow) seen.push_back(*e);
    }
    return seen;
}

// Both must match in one event: a Created of this window and an Activated of another do not add
// up.
bool has(const std::vector<win16::Event>& events, std::uint64_t id, win16::ForeignChange change) {
    return std::any_of(events.begin(), events.end(), [&](const win16::Event& e) {
        return e.foreign == id && e.change == change;
    });
}

TEST(ForeignToplevelsOnSway, AnotherProgramsWindowIsFoundByAppIdAndTitleAndActivated) {
    SwaySession sway({.width = 800, .height = 600});
    TestClient client(sway);
    // Notes is opened first so that Paint takes the focus from it. Were Notes active already, its
    // activation through the backend further down would prove nothing.
    TestWindow notes(client, "Notes", "other-app", 0x3060C0);
    TestWindow paint(client, "Paint", "other-app", 0x30C060);
    ASSERT_TRUE(client.dispatchUntil([&] { return paint.activated() && !notes.activated(); }))
        << "sway focuses the newest window";

    // The backend connects only now, with both windows open, so it has to learn of toplevels older
    // than itself.
    std::unique_ptr<win16::Backend> backend = backendOn(sway);
    ASSERT_TRUE(backend);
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

    // As with ShowWindow of Win32, the result tells whether the window was visible before the
    // call, not whether the call succeeded.
    EXPECT_TRUE(others.showWindow(*found, SW_SHOWNORMAL)) << "it was visible";
    EXPECT_TRUE(client.dispatchUntil([&] { return notes.activated(); }))
        << "ShowWindow did not activate Notes";
    // The client has seen the activation, but the backend hears of it on its own connection,
    // perhaps later, so its answer is polled rather than read once.
    EXPECT_TRUE(client.dispatchUntil([&] {
        auto now = others.activeWindow();
        return now && now->id == found->id;
    }));
}

// The backend beside the test's client, on a sway of their own.
class ForeignToplevelsFollowed : public testing::Test {
  protected:
    // A fatal failure in SetUp keeps the test body from running, so the tests may use `backend`
    // without a check.
    void SetUp() override { ASSERT_TRUE(backend); }
    // The order of these members matters: the client and the backend are built from the running
    // sway, and destruction in reverse closes both before sway ends.
    SwaySession sway{{.width = 800, .height = 600}};
    TestClient client{sway};
    std::unique_ptr<win16::Backend> backend = backendOn(sway);
    win16::OtherPrograms& others() { return backend->otherPrograms(); }
};

TEST_F(ForeignToplevelsFollowed, TheListAndItsChangesComeFromTheCompositorsEvents) {
    // Held by pointer so that the test can close this window midway, while `paint` stays open.
    auto notes = std::make_unique<TestWindow>(client, "Notes", "notes-app");
    ASSERT_TRUE(client.dispatchUntil([&] { return notes->activated(); }));
    auto any = [](const std::vector<win16::Event>& seen) { return !seen.empty(); };
    // This call is expected to use up its whole 300 ms: silence can only be shown by waiting.
    // Notes is open and active already, so there would be something to tell.
    EXPECT_TRUE(otherWindowEvents(*backend, client, any, 300).empty())
        << "nothing is told before the platform asks";
    others().watchWindows();

    TestWindow paint(client, "Paint", "paint-app");
    // Collects until the latest event is an activation, which comes after Paint's creation; both
    // are then looked for in `seen`.
    std::vector<win16::Event> seen = otherWindowEvents(*backend, client, [&](const auto& s) {
        return !s.empty() && s.back().change == win16::ForeignChange::Activated;
    });
    std::vector<win16::ForeignWindow> listed = others().topLevelWindows();
    ASSERT_EQ(listed.size(), 2u);
    std::optional<win16::ForeignWindowInfo> top = others().describe(listed[0]);
    ASSERT_TRUE(top);
    EXPECT_EQ(top->title, "Paint") << "the one active last comes first";
    EXPECT_EQ(top->className, "paint-app");
    EXPECT_EQ(top->pid, 0) << "no launch of ours";
    EXPECT_TRUE(top->visible);
    EXPECT_FALSE(top->iconic);
    EXPECT_TRUE(has(seen, listed[0].id, win16::ForeignChange::Created));
    EXPECT_TRUE(has(seen, listed[0].id, win16::ForeignChange::Activated));
    // With two windows listed and Paint first, the second can only be Notes; the steps below use
    // this entry as the handle of Notes.
    EXPECT_EQ(others().describe(listed[1])->title, "Notes");

    // Restored and activated, as the dock brings a window forward.
    others().showWindow(listed[1], SW_RESTORE);
    seen = otherWindowEvents(*backend, client, [&](const auto& s) {
        return has(s, listed[1].id, win16::ForeignChange::Activated);
    });
    EXPECT_TRUE(has(seen, listed[1].id, win16::ForeignChange::Activated));
    // Activation alone moved Notes to the front; no window was opened or closed in between.
    EXPECT_EQ(others().topLevelWindows()[0].id, listed[1].id);

    notes.reset();
    // The handle in `listed` outlives the window, so its id can still be matched against the
    // Destroyed event and then be refused by describe().
    seen = otherWindowEvents(*backend, client, [&](const auto& s) {
        return has(s, listed[1].id, win16::ForeignChange::Destroyed);
    });
    EXPECT_TRUE(has(seen, listed[1].id, win16::ForeignChange::Destroyed));
    EXPECT_FALSE(others().describe(listed[1])) << "a closed window is gone";
    EXPECT_EQ(others().topLevelWindows().size(), 1u);
}

// A launch's first toplevel is taken for its process while it awaits it, whatever its
// app_id (a script started the program); a later one by its app_id.
TEST_F(ForeignToplevelsFollowed, AToplevelIsTakenForTheLaunchThatAwaitsIt) {
    others().watchWindows();
    auto never = [] { return false; };
    // A function rather than a value: each wait gets five seconds from its own start, not from the
    // start of the test.
    auto soon = [&] { return backend->clock().now() + 5000; };
    TestWindow before(client, "Before", "term");
    // Lets the backend read of Before ahead of the first launch. Left unread, it could arrive
    // while that launch waits and be taken for its first window.
    otherWindowEvents(*backend, client, [](const auto& s) { return !s.empty(); });

    constexpr pid_t kLaunched = 4242;  // the test's client stands for the launched program
    // A launch is announced by name and program first; its process id follows with
    // applyStartState. Each launch here keeps that order before its window opens.
    others().beginStartup({.name = "My Term", .program = "/usr/local/bin/myterm.sh"});
    others().applyStartState(kLaunched, SW_SHOWNORMAL);
    // With the deadline at the present moment this only asks, and no window has come yet. The
    // launch goes on waiting afterwards, as First is still taken for it.
    EXPECT_FALSE(others().waitForFirstWindow(kLaunched, backend->clock().now(), never));
    // First has the app_id of Before, and the launched script is called otherwise, so only the
    // moment of its showing can tie it to 4242.
    TestWindow first(client, "First", "term");
    EXPECT_TRUE(others().waitForFirstWindow(kLaunched, soon(), never));
    others().beginStartup(
        {.name = "Calc", .program = "/usr/bin/galculator", .wmClass = "Galculator"});
    others().applyStartState(kLaunched + 1, SW_SHOWNORMAL);
    TestWindow calc(client, "Calculator", "galculator");
    EXPECT_TRUE(others().waitForFirstWindow(kLaunched + 1, soon(), never));
    // Calculator has already answered launch 4243, so this window can get that process id only
    // through its app_id, here in capitals.
    TestWindow again(client, "Again", "GALCULATOR");
    others().beginStartup({.name = "Other", .program = "/usr/local/bin/other.sh"});
    others().applyStartState(kLaunched + 2, SW_SHOWNORMAL);
    // Opened ahead of Other while launch 4244 waits, yet its app_id already belongs to 4243. It
    // must neither end that wait nor take its process id.
    TestWindow meanwhile(client, "Meanwhile", "galculator");
    TestWindow other(client, "Other", "other");
    EXPECT_TRUE(others().waitForFirstWindow(kLaunched + 2, soon(), never));
    // Reads on until all six windows are listed: Before, First, Calculator, Again, Meanwhile and
    // Other.
    otherWindowEvents(*backend, client,
                      [&](const auto&) { return others().topLevelWindows().size() == 6; });

    std::map<std::string, pid_t> pids;
    for (win16::ForeignWindow w : others().topLevelWindows())
        if (auto info = others().describe(w)) pids[info->title] = info->pid;
    // The count has to be checked before the lookups: operator[] adds a missing title with 0,
    // which is just what Before expects.
    EXPECT_EQ(pids.size(), 6u);
    EXPECT_EQ(pids["Before"], 0) << "shown before the launch";
    EXPECT_EQ(pids["First"], kLaunched) << "the first to show while the launch awaited";
    EXPECT_EQ(pids["Calculator"], kLaunched + 1);
    EXPECT_EQ(pids["Again"], kLaunched + 1) << "by its app_id, any case";
    EXPECT_EQ(pids["Meanwhile"], kLaunched + 1) << "another launch's program, not the awaited one";
    EXPECT_EQ(pids["Other"], kLaunched + 2);
}

}  // namespace
}  // namespace e2e
