// An edit field and another X client sharing text through the CLIPBOARD selection: what the
// field copies another client reads with XConvertSelection, and what another client owns the
// field pastes. The other owner runs in a child process, as the field waits for it
// synchronously.
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/platform.h"
#include "core/settings.h"
#include "unexpected_x_errors.h"
#include "user/message_queue.h"
#include "win16.h"
#include "x11_backend.h"
// clang-format off
#include "session_backend.h"
#include "x_session.h"
#include <X11/Xatom.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>
// clang-format on

namespace {

using win16::Platform;
using win16::Settings;

// Handles whatever the platform has, without waiting.
void pump() {
    // Stops at the first result other than Dispatched, so an empty queue ends the loop. Callers
    // run it inside a polling predicate, as messages may arrive later.
    while (Platform::current().queue().pumpOne(false) == win16::MessageQueue::Pump::Dispatched) {
    }
}

// A process of its own that owns CLIPBOARD and answers UTF8_STRING only, with `text`; or it
// starts an incremental transfer instead, as an owner of a large text does; or, hung, it
// never answers.
class OtherOwner {
  public:
    enum class Answer { Text, Incremental, Never };
    OtherOwner(const std::string& display, const std::string& text, Answer answer = Answer::Text) {
        // The child goes straight into serve, which never returns, so it runs none of the test
        // code after the fork. If fork fails, pid_ stays -1 and there is no owner; the tests find
        // that out when they wait for one.
        pid_ = fork();
        if (pid_ == 0) serve(display, text, answer);
    }
    ~OtherOwner() {
        // kill with a pid of -1 would signal every process this user may signal, so a failed fork
        // must not get past here.
        if (pid_ <= 0) return;
        // serve loops forever, so the child has to be killed; waitpid then reaps it so that no
        // zombie outlives the test.
        kill(pid_, SIGKILL);
        waitpid(pid_, nullptr, 0);
    }

  private:
    [[noreturn]] static void serve(const std::string& name, const std::string& text,
                                   Answer answer) {
        // The child needs its own connection: the one inherited through fork shares its socket
        // with the parent, and two processes using it would mix up the protocol stream.
        Display* d = XOpenDisplay(name.c_str());
        // _exit skips the exit handlers and the stdio buffers copied from the parent, which exit
        // would run and flush a second time.
        if (!d) _exit(1);
        Window w = XCreateSimpleWindow(d, DefaultRootWindow(d), 0, 0, 1, 1, 0, 0, 0);
        Atom clipboard = XInternAtom(d, "CLIPBOARD", False);
        Atom utf8 = XInternAtom(d, "UTF8_STRING", False);
        XSetSelectionOwner(d, clipboard, w, CurrentTime);
        XFlush(d);
        for (;;) {
            XEvent e;
            XNextEvent(d, &e);
            // A hung owner still takes the request off its queue but sends no SelectionNotify, so
            // the requestor hears nothing, not even a refusal.
            if (e.type != SelectionRequest || answer == Answer::Never) continue;
            const XSelectionRequestEvent& r = e.xselectionrequest;
            XEvent reply{};
            reply.xselection.type = SelectionNotify;
            reply.xselection.requestor = r.requestor;
            reply.xselection.selection = r.selection;
            reply.xselection.target = r.target;
            reply.xselection.time = r.time;
            // None tells the requestor that the conversion was refused. It stays so for targets
            // other than UTF8_STRING; the branches below replace it once they have written the
            // property.
            reply.xselection.property = None;
            if (r.target == utf8 && answer == Answer::Incremental) {
                // Xlib takes format 32 data as an array of long, even where long has 64 bits. The
                // value announces 16777216 bytes, but no chunk ever follows: only the opening step
                // of the transfer is played.
                const long size = 1 << 24;
                XChangeProperty(d, r.requestor, r.property, XInternAtom(d, "INCR", False), 32,
                                PropModeReplace, reinterpret_cast<const unsigned char*>(&size), 1);
                reply.xselection.property = r.property;
            } else if (r.target == utf8) {
                XChangeProperty(d, r.requestor, r.property, utf8, 8, PropModeReplace,
                                reinterpret_cast<const unsigned char*>(text.data()),
                                static_cast<int>(text.size()));
                reply.xselection.property = r.property;
            }
            // Sent after the property is written, because the requestor reads the property as soon
            // as this event arrives.
            XSendEvent(d, r.requestor, False, NoEventMask, &reply);
            XFlush(d);
        }
    }

    pid_t pid_ = -1;
};

class ClipboardE2e : public e2e::PlatformSuite {
  protected:
    void SetUp() override {
        // A fatal failure in the base SetUp returns only from that function; the macro ends this
        // one too, before it creates a window without a working platform.
        ASSERT_NO_FATAL_FAILURE(PlatformSuite::SetUp());
        edit_ = CreateWindow("EDIT", "copy me", WS_POPUP | WS_VISIBLE | WS_BORDER | ES_AUTOHSCROLL,
                             100, 100, 200, 24, nullptr, nullptr, nullptr, nullptr);
        ASSERT_NE(edit_, nullptr);
        SetFocus(edit_);
        std::vector<Window> found;
        // The window must be viewable before withControl runs, as XSetInputFocus on an unviewable
        // window is a BadMatch error. Requiring exactly one match makes found[0] certain to be
        // this field.
        ASSERT_TRUE(e2e::eventually([&] {
            pump();
            found = e2e::findByClass(x(), "EDIT");
            return found.size() == 1 && e2e::viewable(x(), found[0]);
        }));
        window_ = found[0];
    }
    void TearDown() override {
        // The field goes before the base class tears down the platform it belongs to. It is null
        // when SetUp stopped early.
        if (edit_) DestroyWindow(edit_);
        PlatformSuite::TearDown();
    }
    Atom atom(const char* name) { return XInternAtom(x(), name, False); }

    // A key with Control held, pressed with X keyboard focus on the field's window.
    void withControl(KeySym sym) {
        XSetInputFocus(x(), window_, RevertToParent, CurrentTime);
        KeyCode control = XKeysymToKeycode(x(), XK_Control_L);
        KeyCode code = XKeysymToKeycode(x(), sym);
        // Control goes down first so that the second key arrives with the modifier set. Both keys
        // are released, or the server would hold them down for later input. XSync only makes sure
        // the server has processed the events; the field acts on them when the caller pumps.
        XTestFakeKeyEvent(x(), control, True, CurrentTime);
        XTestFakeKeyEvent(x(), code, True, CurrentTime);
        XTestFakeKeyEvent(x(), code, False, CurrentTime);
        XTestFakeKeyEvent(x(), control, False, CurrentTime);
        XSync(x(), False);
    }

    // Waits until a client other than the field's window owns CLIPBOARD.
    bool anotherClientOwnsTheClipboard() {
        // The child connects at its own pace after the fork, so a paste sent before this succeeds
        // could find no owner.
        return e2e::eventually(
            [&] {
                Window owner = XGetSelectionOwner(x(), atom("CLIPBOARD"));
                return owner != 0 && owner != window_;
            },
            5000);
    }

    std::string text() {
        char buffer[256] = {};
        SendMessage(edit_, WM_GETTEXT, sizeof buffer, reinterpret_cast<LPARAM>(buffer));
        return buffer;
    }

    // Asks CLIPBOARD's owner for `target` as another client would, while the platform runs.
    std::optional<std::pair<Atom, std::string>> request(Window requestor, Atom target) {
        Atom property = atom("E2E_CLIP");
        XConvertSelection(x(), atom("CLIPBOARD"), target, property, requestor, CurrentTime);
        XFlush(x());
        XEvent e;
        bool answered = e2e::eventually(
            [&] {
                // The field being asked lives in this process, so without pumping here its answer
                // would never be sent. The check takes only a SelectionNotify for the requestor
                // and leaves other events queued.
                pump();
                return XCheckTypedWindowEvent(x(), requestor, SelectionNotify, &e) == True;
            },
            3000);
        // A timeout and a refusal both come back as nullopt.
        if (!answered || e.xselection.property == None) return std::nullopt;
        Atom type = None;
        int format = 0;
        unsigned long count = 0, after = 0;
        unsigned char* raw = nullptr;
        // The length counts 32-bit units, so at most 16384 bytes are read. True deletes the
        // property once it is read to the end, leaving it clean for the next request.
        XGetWindowProperty(x(), requestor, property, 0, 4096, True, AnyPropertyType, &type, &format,
                           &count, &after, &raw);
        std::string bytes;
        if (raw) {
            // Format 32 items come back as longs: with 8-byte longs, three atoms take 24 bytes,
            // not 12. For format 8 the size is simply the count.
            const std::size_t size = format == 32 ? count * sizeof(long) : count * (format / 8);
            bytes.assign(reinterpret_cast<const char*>(raw), size);
            XFree(raw);
        }
        return std::make_pair(type, bytes);
    }

    HWND edit_ = nullptr;
    Window window_ = 0;
};

TEST_F(ClipboardE2e, TextCopiedInTheFieldIsReadByAnotherClient) {
    SendMessage(edit_, WM_SETTEXT, 0,
                reinterpret_cast<LPARAM>("gr\xC3\xBC\xC3\x9F \xE2\x82\xAC"));  // "grüß €"
    // Packs start 0 and end 0xFFFF, an end far past this short text, so that all of it is
    // selected.
    SendMessage(edit_, EM_SETSEL, 0, MAKELPARAM(0, 0xFFFF));
    withControl(XK_c);
    ASSERT_TRUE(e2e::eventually(
        [&] {
            pump();
            return XGetSelectionOwner(x(), atom("CLIPBOARD")) != 0;
        },
        3000))
        << "the field never took the clipboard";

    Window requestor = XCreateSimpleWindow(x(), session_->root(), 0, 0, 1, 1, 0, 0, 0);
    auto utf8 = request(requestor, atom("UTF8_STRING"));
    ASSERT_TRUE(utf8.has_value());
    EXPECT_EQ(utf8->first, atom("UTF8_STRING"));
    EXPECT_EQ(utf8->second, "gr\xC3\xBC\xC3\x9F \xE2\x82\xAC");
    auto latin1 = request(requestor, XA_STRING);
    ASSERT_TRUE(latin1.has_value());
    EXPECT_EQ(latin1->first, XA_STRING);
    // The two-byte UTF-8 letters become the single bytes FC and DF, and the three-byte euro sign
    // becomes one question mark: 10 bytes shrink to 6.
    EXPECT_EQ(latin1->second, "gr\xFC\xDF ?") << "Latin-1, with what it lacks replaced";
    auto targets = request(requestor, atom("TARGETS"));
    ASSERT_TRUE(targets.has_value());
    EXPECT_EQ(targets->first, XA_ATOM);
    // request returns the atom list as raw bytes of longs, so the number of atoms is the size
    // divided by sizeof(long).
    std::vector<Atom> offered(targets->second.size() / sizeof(long));
    for (std::size_t i = 0; i < offered.size(); ++i)
        offered[i] = static_cast<Atom>(reinterpret_cast<const long*>(targets->second.data())[i]);
    EXPECT_NE(std::find(offered.begin(), offered.end(), atom("UTF8_STRING")), offered.end());
    EXPECT_FALSE(request(requestor, atom("image/png")).has_value()) << "no such target";
    XDestroyWindow(x(), requestor);
}

TEST_F(ClipboardE2e, TextOwnedByAnotherClientIsPastedIntoTheField) {
    // The literal is split because a hex escape takes in all the hex digits after it: joined up,
    // "b" and "e" would become part of \xBC.
    OtherOwner other(session_->name(),
                     "\xC3\xBC"
                     "ber\nline two");
    SendMessage(edit_, WM_SETTEXT, 0, reinterpret_cast<LPARAM>("say "));
    // Puts the caret after the four characters of "say ", so the paste appends to them.
    SendMessage(edit_, EM_SETSEL, 4, MAKELPARAM(4, 4));
    ASSERT_TRUE(anotherClientOwnsTheClipboard()) << "the other client never owned it";
    withControl(XK_v);
    EXPECT_TRUE(e2e::eventually(
        [&] {
            pump();
            // Only the first line is expected: the field is single-line, and the newline and "line
            // two" must not show up.
            return text() ==
                   "say \xC3\xBC"
                   "ber";
        },
        3000))
        << text();
}

TEST_F(ClipboardE2e, AnIncrementalTransferIsRefusedAndTheFieldKeepsItsText) {
    OtherOwner other(session_->name(), "", OtherOwner::Answer::Incremental);
    SendMessage(edit_, WM_SETTEXT, 0, reinterpret_cast<LPARAM>("kept"));
    ASSERT_TRUE(anotherClientOwnsTheClipboard()) << "the other client never owned it";
    withControl(XK_v);
    // The predicate never succeeds, so this pumps for the whole second and gives an unwanted paste
    // time to appear before the text is checked.
    e2e::eventually(
        [&] {
            pump();
            return false;
        },
        1000);
    EXPECT_EQ(text(), "kept");
    EXPECT_EQ(Platform::current().backend().clipboardText({}), std::nullopt);
}

// An owner that never answers holds the read no longer than its caller lets it: the read asks
// whether to give up as it waits, and stops the first time the answer is yes.
TEST_F(ClipboardE2e, AReadOfAHungOwnerStopsWhenItsCallerGivesUp) {
    OtherOwner other(session_->name(), "", OtherOwner::Answer::Never);
    ASSERT_TRUE(anotherClientOwnsTheClipboard()) << "the other client never owned it";
    int asked = 0;
    // The callback answers no, no, then yes, so the count shows both that the read kept asking and
    // that it stopped at once.
    EXPECT_EQ(Platform::current().backend().clipboardText([&] { return ++asked == 3; }),
              std::nullopt);
    EXPECT_EQ(asked, 3) << "asked until the third answer gave up, and no more";
}

}  // namespace
