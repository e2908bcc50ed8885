// A platform on the headless backend, driven from the test's own thread (the clock stands
// still; pump() takes messages without waiting), and a window class whose procedure records
// every message and can be given a handler per test.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <vector>

#include "backend/backend_choice.h"
#include "core/platform.h"
#include "headless_backend.h"
#include "user/message_queue.h"
#include "user/window_manager.h"
#include "win16.h"

namespace win16::test {

// One call of the window procedure, kept as it arrived; a pointer in lParam may be stale by the
// time a test reads it.
struct Seen {
    HWND hwnd;
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
};

class UserTest : public ::testing::Test {
  protected:
    // The platform takes ownership of the backend, so the plain pointer in `headless` must be
    // taken before the move and is good only while `platform` holds a value.
    explicit UserTest(const Settings& settings = {}) {
        std::string error;
        std::unique_ptr<HeadlessBackend> backend =
            HeadlessBackend::create(headlessOptions(settings), error);
        backend->attachDriver();
        headless = backend.get();
        platform.emplace(settings, std::move(backend));
        current() = this;
    }
    // The platform goes first, while current() still names this fixture: recordingProc uses that
    // pointer unchecked, so a message sent during teardown would otherwise meet a null one.
    ~UserTest() override {
        platform.reset();
        current() = nullptr;
    }

    // A window procedure gets no pointer to its test, so it finds the fixture here; this allows
    // one live fixture at a time.
    static UserTest*& current() {
        static UserTest* test = nullptr;
        return test;
    }

    static LRESULT recordingProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
        UserTest* t = current();
        // Recorded before the handler runs, so `seen` also holds messages the handler answers, and
        // nested calls follow the message that caused them.
        t->seen.push_back({hwnd, message, wParam, lParam});
        if (t->handler) {
            // A value is the final answer, even 0; nullopt passes the message on to DefWindowProc.
            if (std::optional<LRESULT> r = t->handler(hwnd, message, wParam, lParam)) return *r;
        }
        return DefWindowProc(hwnd, message, wParam, lParam);
    }

    WORD registerClass(LPCSTR name, UINT style = 0, HBRUSH brush = nullptr,
                       HCURSOR cursor = nullptr) {
        WNDCLASS wc{};
        wc.hCursor = cursor;
        wc.style = style;
        wc.lpfnWndProc = &UserTest::recordingProc;
        wc.hbrBackground = brush;
        wc.lpszClassName = name;
        return RegisterClass(&wc);
    }

    HWND popup(LPCSTR cls, int x, int y, int w, int h, LONG extra = WS_VISIBLE) {
        return CreateWindow(cls, "test", WS_POPUP | WS_BORDER | extra, x, y, w, h, nullptr, nullptr,
                            nullptr, nullptr);
    }

    std::vector<UINT> messagesTo(HWND hwnd) const {
        std::vector<UINT> out;
        for (const Seen& s : seen)
            if (s.hwnd == hwnd) out.push_back(s.message);
        return out;
    }

    // Takes and dispatches every message until the loop would wait.
    std::vector<MSG> pump() {
        // Holds only messages taken from the queue; those sent straight to a window show up in
        // `seen` alone.
        std::vector<MSG> out;
        MSG msg;
        while (platform->queue().next(msg, false, false)) {
            out.push_back(msg);
            TranslateMessage(&msg);
            DispatchMessage(&msg);
        }
        return out;
    }

    void pointer(EventKind kind, int x, int y, int button = 0) {
        Event ev;
        ev.kind = kind;
        ev.point = {x, y};
        ev.button = button;
        headless->inject(ev);
    }

    // What the display knows of a window.
    SurfaceInfo surface(HWND hwnd) const {
        for (const SurfaceInfo& s : headless->surfaces())
            if (s.id == toValue(hwnd)) return s;
        // A handle without a surface yields a default SurfaceInfo, not a failure.
        return {};
    }
    std::vector<SurfaceId> stacking() const {
        std::vector<SurfaceId> out;
        for (const SurfaceInfo& s : headless->surfaces()) out.push_back(s.id);
        return out;
    }

    std::optional<Platform> platform;
    // Owned by `platform`.
    HeadlessBackend* headless = nullptr;
    std::vector<Seen> seen;
    std::function<std::optional<LRESULT>(HWND, UINT, WPARAM, LPARAM)> handler;
};

}  // namespace win16::test
