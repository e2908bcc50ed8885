// The program's running copy as the X11 backend names it for another copy
// (OtherPrograms::announceCopy): found with the same few requests however many windows the
// desktop has, and only from the announcement that the instance lock's note names.
// gtest and the platform first: Xlib's macros (None, Bool, Expose) would break them.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "win16.h"
// clang-format off
#include "backend_harness.h"
#include "x11_connection.h"
#include "x11_copy_announcement.h"
#include "x_session.h"
#include <X11/Xatom.h>
#include <X11/Xlib-xcb.h>
#include <xcb/xcb.h>
// clang-format on

namespace e2e {
namespace {

using namespace win16;

class RunningCopyTest : public BackendTest {
  protected:
    void SetUp() override {
        BackendTest::SetUp();
        if (HasFatalFailure()) return;
        setenv("DISPLAY", session_->name().c_str(), 1);
        std::string error;
        reader_ = x11::Connection::open(error);  // another copy's connection
        ASSERT_TRUE(reader_) << error;
    }

    // What the reading copy finds, and how many requests it took.
    std::optional<std::vector<CopyWindow>> read(const std::string& note, unsigned* requests) {
        xcb_connection_t* c = XGetXCBConnection(reader_->display());
        unsigned before = xcb_no_operation(c).sequence;
        std::optional<std::vector<CopyWindow>> found = x11::copyWindows(*reader_, name_, note);
        *requests = xcb_no_operation(c).sequence - before - 1;
        return found;
    }

    const std::string name_ = "TEST_" + std::to_string(::getpid());
    std::unique_ptr<x11::Connection> reader_;
};

// Fifty framed windows more cost the reading copy no request more.
TEST_F(RunningCopyTest, TheRunningCopysWindowsAreFoundWithoutWalkingTheDesktop) {
    Harness running(*session_);
    Window dock = showSurface(running, 31,
                              surfaceRequest(Rect::fromSize(300, 50, 40, 40), "Copy", "Copy Dock"));
    const std::string note = running.backend().otherPrograms().announceCopy(name_);
    ASSERT_FALSE(note.empty());
    running.pump(50);
    EXPECT_TRUE(x11::copyAnnounced(*reader_, name_));

    unsigned alone = 0;
    std::optional<std::vector<CopyWindow>> found = read(note, &alone);
    ASSERT_TRUE(found.has_value()) << "the announcement stands";
    ASSERT_EQ(found->size(), 1u);
    EXPECT_EQ(static_cast<Window>(found->front().window.id), dock);
    EXPECT_EQ(found->front().className, "Copy");
    EXPECT_EQ(found->front().title, "Copy Dock");

    std::vector<std::unique_ptr<OtherWindow>> others;
    for (int i = 0; i < 50; ++i)
        others.push_back(std::make_unique<OtherWindow>(x(), "Crowd", "crowd",
                                                       Geometry{10 + i * 5, 10 + i * 3, 60, 40}));
    ASSERT_TRUE(eventually([&] {
        for (const auto& w : others)
            if (!w->managed()) return false;
        return true;
    })) << "openbox framed them all";
    unsigned crowded = 0;
    found = read(note, &crowded);
    ASSERT_TRUE(found.has_value());
    EXPECT_EQ(found->size(), 1u);
    EXPECT_EQ(crowded, alone) << "requests with 50 more windows open";
}

// A note that names another window, a list that another client rewrote and an announcement
// whose copy has gone are none to trust.
TEST_F(RunningCopyTest, OnlyTheAnnouncementTheNoteNamesIsTrusted) {
    std::string note;
    Window dock = None;
    {
        Harness running(*session_);
        dock = showSurface(running, 32,
                           surfaceRequest(Rect::fromSize(300, 50, 40, 40), "Copy", "Copy Dock"));
        note = running.backend().otherPrograms().announceCopy(name_);
        running.pump(50);
        unsigned requests = 0;
        EXPECT_FALSE(read("0x1", &requests)) << "another window named";
        EXPECT_FALSE(read("dock", &requests)) << "no window named";

        // Another client lists a window of its own first, with the platform's class.
        Window decoy = XCreateSimpleWindow(x(), session_->root(), 0, 0, 10, 10, 0, 0, 0);
        const char cls[] = "Copy";
        XChangeProperty(x(), decoy, XInternAtom(x(), "_WIN16_WINDOW_CLASS", False),
                        XInternAtom(x(), "UTF8_STRING", False), 8, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(cls), sizeof cls - 1);
        long list[] = {static_cast<long>(decoy), static_cast<long>(dock)};
        Window owner = static_cast<Window>(std::stoul(note, nullptr, 16));
        XChangeProperty(x(), owner, XInternAtom(x(), "_WIN16_TOP_LEVELS", False), XA_WINDOW, 32,
                        PropModeReplace, reinterpret_cast<const unsigned char*>(list), 2);
        XSync(x(), False);
        std::optional<std::vector<CopyWindow>> found = read(note, &requests);
        ASSERT_TRUE(found.has_value());
        ASSERT_EQ(found->size(), 1u) << "only the copy's own windows";
        EXPECT_EQ(static_cast<Window>(found->front().window.id), dock);
        XDestroyWindow(x(), decoy);
        XSync(x(), False);
    }
    // The copy's connection is closed: the server dropped its selection.
    unsigned requests = 0;
    EXPECT_FALSE(read(note, &requests)) << "the copy has gone";
    EXPECT_FALSE(x11::copyAnnounced(*reader_, name_));
}

}  // namespace
}  // namespace e2e
