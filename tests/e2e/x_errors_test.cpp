// The backend's X error traps on a real server: an error belongs to the trap whose requests
// made it, even when it arrives after the trap closed; any other error is counted and told;
// the errors of a display the backend does not watch go to the handler that was there before.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "x11_backend.h"
#include "x11_errors.h"
// clang-format off
#include "x_session.h"
#include <X11/Xatom.h>
// clang-format on

namespace {

using win16::x11::ErrorTrap;
using win16::x11::ErrorWatch;

// What the process writes on stderr while it lives.
class StderrCapture {
  public:
    StderrCapture() : file_(std::tmpfile()), saved_(dup(2)) {
        std::fflush(stderr);
        dup2(fileno(file_), 2);
    }
    ~StderrCapture() {
        restore();
        std::fclose(file_);
    }
    StderrCapture(const StderrCapture&) = delete;
    StderrCapture& operator=(const StderrCapture&) = delete;

    std::vector<std::string> lines() {
        restore();
        std::rewind(file_);
        std::vector<std::string> out;
        std::string line;
        for (int c; (c = std::fgetc(file_)) != EOF;) {
            if (c != '\n') {
                line += static_cast<char>(c);
                continue;
            }
            out.push_back(line);
            line.clear();
        }
        return out;
    }

  private:
    void restore() {
        if (saved_ < 0) return;
        std::fflush(stderr);
        dup2(saved_, 2);
        close(saved_);
        saved_ = -1;
    }

    std::FILE* file_;
    int saved_;
};

class XErrorsTest : public ::testing::Test {
  protected:
    static void SetUpTestSuite() { session_.start({.windowManager = false}); }
    static void TearDownTestSuite() { session_.reset(); }
    void SetUp() override {
        SESSION_OR_FAIL(session_);
        display_ = XOpenDisplay(session_->name().c_str());
        ASSERT_NE(display_, nullptr);
        watch_ = std::make_unique<ErrorWatch>(display_);
    }
    void TearDown() override {
        if (display_) XCloseDisplay(display_);
        watch_.reset();
    }

    // A window id no window has any more: another client's window that went away.
    Window goneWindow() {
        Display* other = session_->display();
        Window w = XCreateSimpleWindow(other, DefaultRootWindow(other), 0, 0, 10, 10, 0, 0, 0);
        XDestroyWindow(other, w);
        XSync(other, False);
        return w;
    }
    // A request that fails with BadWindow, answered only when the display is next read.
    void writeTo(Window w) {
        const long value = 1;
        XChangeProperty(display_, w, XA_CARDINAL, XA_CARDINAL, 32, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(&value), 1);
    }
    // A request of our own that is plainly wrong: BadValue (no property has format 7).
    void badRequest() {
        XChangeProperty(display_, DefaultRootWindow(display_), XA_CARDINAL, XA_CARDINAL, 7,
                        PropModeReplace, nullptr, 0);
    }

    static e2e::SuiteSession session_;
    Display* display_ = nullptr;
    std::unique_ptr<ErrorWatch> watch_;
};

e2e::SuiteSession XErrorsTest::session_;

// First: it counts from the start of the process.
TEST_F(XErrorsTest, UntrappedErrorsAreCountedAndToldUpToACap) {
    ASSERT_EQ(win16::unexpectedX11Errors(), 0u) << "the first untrapped errors of the process";
    StderrCapture captured;
    for (int i = 0; i < 30; ++i) badRequest();
    XSync(display_, False);
    EXPECT_EQ(win16::unexpectedX11Errors(), 30u);
    std::vector<std::string> lines = captured.lines();
    ASSERT_EQ(lines.size(), 21u);
    EXPECT_EQ(lines.front().rfind("win16: unexpected X error 2 (BadValue", 0), 0u) << lines.front();
    EXPECT_NE(lines.front().find("for request 18 (X_ChangeProperty), minor 0, value 0x7"),
              std::string::npos)
        << lines.front();
    EXPECT_EQ(lines.back(), "win16: further unexpected X errors are counted, not told");
}

TEST_F(XErrorsTest, AnErrorArrivingAfterItsTrapClosedIsStillTheTraps) {
    const std::uint64_t before = win16::unexpectedX11Errors();
    const Window gone = goneWindow();
    {
        ErrorTrap trap(display_);
        writeTo(gone);
    }
    XSync(display_, False);  // the error arrives only now
    EXPECT_EQ(win16::unexpectedX11Errors(), before);
    badRequest();  // right after the trap: not the trap's
    XSync(display_, False);
    EXPECT_EQ(win16::unexpectedX11Errors(), before + 1);
}

TEST_F(XErrorsTest, ATrapSaysWhetherItsOwnRequestsFailed) {
    const Window gone = goneWindow();
    ErrorTrap outer(display_);
    writeTo(DefaultRootWindow(display_));
    {
        ErrorTrap inner(display_);
        writeTo(gone);
        EXPECT_TRUE(inner.failed());
    }
    EXPECT_FALSE(outer.failed()) << "the inner trap took the error";
    writeTo(gone);
    EXPECT_TRUE(outer.failed());
}

int g_othersErrors = 0;
int countOthersError(Display*, XErrorEvent*) {
    ++g_othersErrors;
    return 0;
}

TEST_F(XErrorsTest, AnotherDisplaysErrorsGoToTheHandlerBefore) {
    watch_.reset();  // the last watch: the handler from before is back
    const XErrorHandler harness = XSetErrorHandler(countOthersError);
    watch_ = std::make_unique<ErrorWatch>(display_);
    const std::uint64_t before = win16::unexpectedX11Errors();
    Display* other = session_->display();
    XChangeProperty(other, DefaultRootWindow(other), XA_CARDINAL, XA_CARDINAL, 7, PropModeReplace,
                    nullptr, 0);
    XSync(other, False);
    EXPECT_EQ(g_othersErrors, 1);
    EXPECT_EQ(win16::unexpectedX11Errors(), before);
    watch_.reset();
    EXPECT_EQ(XSetErrorHandler(harness), countOthersError) << "put back with the last watch";
}

}  // namespace
