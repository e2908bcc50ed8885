// A dialog from a template built in code, run modally on the headless backend by a small
// program (an owner window along the right edge, then the dialog) and driven from the
// test's thread. The dialog procedure records what it hears; the test's `act` runs on the
// loop thread inside it when the test wants the program itself to call something.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "controls/list_box.h"
#include "core/platform.h"
#include "dialog/dialog_manager.h"
#include "dialog_template.h"
#include "headless_run.h"
#include "kernel/kernel.h"
#include "win16.h"

namespace win16::test {

struct DialogScript {
    DialogTemplate tmpl;
    bool loadBwcc = true;
    bool withOwner = true;
    BOOL initResult = TRUE;
    int focusInInit = 0;  // a control the procedure focuses itself in WM_INITDIALOG
    int endOn = 10;       // the command that ends the dialog …
    int endWith = 42;     // … with this result
    bool quitOnTimer = false;
    std::function<void(HWND)> onInit;
    std::function<BOOL(HWND, UINT, WPARAM, LPARAM)> handler;

    // Seen by the program.
    HWND dialog = nullptr;
    HWND owner = nullptr;
    HWND initFocusArg = nullptr;
    std::vector<WPARAM> commands;
    std::vector<LPARAM> commandLParams;
    std::vector<WPARAM> hscrolls;
    std::vector<DRAWITEMSTRUCT> draws;
    int result = 12345;
    bool ownerEnabledAfter = false;
    HWND focusAfter = nullptr;
    bool dialogGoneAfter = false;
    int exitCode = 0;
};

inline DialogScript*& currentScript() {
    static DialogScript* script = nullptr;
    return script;
}

inline BOOL scriptDialogProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    DialogScript& s = *currentScript();
    if (s.handler) {
        if (BOOL r = s.handler(hwnd, msg, wParam, lParam)) return r;
    }
    switch (msg) {
        case WM_INITDIALOG:
            s.dialog = hwnd;
            s.initFocusArg = reinterpret_cast<HWND>(wParam);
            if (s.focusInInit) SetFocus(GetDlgItem(hwnd, s.focusInInit));
            if (s.onInit) s.onInit(hwnd);
            return s.initResult;
        case WM_COMMAND:
            s.commands.push_back(wParam);
            s.commandLParams.push_back(lParam);
            if (static_cast<int>(wParam) == s.endOn) EndDialog(hwnd, s.endWith);
            return TRUE;
        case WM_HSCROLL:
            s.hscrolls.push_back(wParam);
            return TRUE;
        case WM_DRAWITEM:
            s.draws.push_back(*reinterpret_cast<const DRAWITEMSTRUCT*>(lParam));
            return TRUE;
        default:
            return FALSE;
    }
}

inline LRESULT scriptOwnerProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == WM_TIMER) {
        KillTimer(hwnd, 1);
        PostQuitMessage(7);
        return 0;
    }
    return DefWindowProc(hwnd, msg, wParam, lParam);
}

inline int scriptProgram(DialogScript& s) {
    if (s.loadBwcc) LoadLibrary("BWCC.DLL");
    WNDCLASS wc{};
    wc.lpfnWndProc = scriptOwnerProc;
    wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(LTGRAY_BRUSH));
    wc.lpszClassName = "ScriptOwner";
    RegisterClass(&wc);
    if (s.withOwner) {
        s.owner = CreateWindow("ScriptOwner", "Owner", WS_POPUP | WS_VISIBLE | WS_BORDER, 602, 0,
                               40, 482, nullptr, nullptr, nullptr, nullptr);
        SetFocus(s.owner);
        if (s.quitOnTimer) SetTimer(s.owner, 1, 100, nullptr);
    }
    const HINSTANCE instance = fromValue<HINSTANCE>(Platform::current().kernel().programInstance());
    s.result = dialogBoxIndirect(instance, s.tmpl, s.owner, scriptDialogProc);
    s.ownerEnabledAfter = s.owner && IsWindowEnabled(s.owner);
    s.focusAfter = GetFocus();
    s.dialogGoneAfter = !s.dialog || !IsWindow(s.dialog);
    if (!s.quitOnTimer) return 0;
    MSG msg{};
    while (GetMessage(&msg, nullptr, 0, 0)) DispatchMessage(&msg);
    return static_cast<int>(msg.wParam);
}

inline DialogItem item(const char* cls, const char* text, int id, int x, int y, int cx, int cy,
                       LONG style) {
    return DialogItem{cls, text, id, x, y, cx, cy, style | WS_VISIBLE};
}

// 200 × 100 units at (10, 10): an edit, a check box, a disabled button, a text, three
// automatic radio buttons, Cancel (11) and the default OK (10).
inline DialogTemplate sampleTemplate() {
    DialogTemplate t;
    t.style = WS_POPUP | WS_CAPTION | WS_VISIBLE | DS_MODALFRAME;
    t.x = 10;
    t.y = 10;
    t.cx = 200;
    t.cy = 100;
    t.caption = "Sample";
    t.items = {
        item("EDIT", "start", 101, 10, 10, 100, 12, WS_BORDER | ES_AUTOHSCROLL | WS_TABSTOP),
        item("BUTTON", "Check", 102, 10, 28, 60, 10, BS_AUTOCHECKBOX | WS_TABSTOP),
        item("BUTTON", "Off", 103, 10, 42, 40, 14, BS_PUSHBUTTON | WS_TABSTOP | WS_DISABLED),
        item("STATIC", "Label", -1, 120, 10, 40, 8, SS_LEFT),
        item("BUTTON", "One", 201, 80, 28, 40, 10, BS_AUTORADIOBUTTON),
        item("BUTTON", "Two", 202, 80, 40, 40, 10, BS_AUTORADIOBUTTON),
        item("BUTTON", "Three", 203, 80, 52, 40, 10, BS_AUTORADIOBUTTON),
        item("BUTTON", "Cancel", 11, 100, 76, 40, 14, BS_PUSHBUTTON | WS_TABSTOP),
        item("BUTTON", "OK", 10, 150, 70, 40, 20, BS_DEFPUSHBUTTON | WS_TABSTOP),
    };
    return t;
}

// One message of a table sent to a control, and the answer it should get. `text`, when given,
// goes as lParam.
struct MessageStep {
    const char* what;
    UINT msg;
    WPARAM wParam;
    const char* text;
    LRESULT expected;
};

// Sends the steps to `control` in order; `after` may look closer once a step is answered.
inline void sendSteps(HWND control, const std::vector<MessageStep>& steps,
                      const std::function<void(const MessageStep&)>& after = {}) {
    for (const MessageStep& s : steps) {
        EXPECT_EQ(SendMessage(control, s.msg, s.wParam, reinterpret_cast<LPARAM>(s.text)),
                  s.expected)
            << s.what;
        if (after) after(s);
    }
}

class DialogRun : public ::testing::Test {
  protected:
    ~DialogRun() override {
        run.reset();
        currentScript() = nullptr;
    }

    void start() {
        currentScript() = &script;
        Settings settings;
        settings.headlessScreen = {640, 480};
        settings.windowsDirectory = ::testing::TempDir();
        run = std::make_unique<HeadlessRun>(settings,
                                            [this](Platform&) { return scriptProgram(script); });
        run->waitIdle();
        ASSERT_NE(script.dialog, nullptr) << "the dialog did not open";
    }

    int finish() {
        const int code = run->join();
        return code;
    }

    HWND control(int id) const { return GetDlgItem(script.dialog, id); }

    Rect screenRect(HWND hwnd) const {
        RECT r{};
        GetWindowRect(hwnd, &r);
        return {r.left, r.top, r.right, r.bottom};
    }
    Point centreOf(int id) const {
        const Rect r = screenRect(control(id));
        return {(r.left + r.right) / 2, (r.top + r.bottom) / 2};
    }
    void clickOn(int id) {
        const Point p = centreOf(id);
        run->click(p.x, p.y);
    }
    // The screen point in the middle of row `row` (counted from the top row shown) of a list:
    // a list box, or a combo box's dropped list.
    Point rowOf(HWND list, int row) const {
        const Rect r = screenRect(list);
        return {r.left + 20, r.top + 1 + row * controls::listItemHeight() + 8};
    }
    // The notification codes the dialog heard from control `id`, in order.
    std::vector<WORD> notificationsFrom(int id) const {
        std::vector<WORD> out;
        for (std::size_t i = 0; i < script.commands.size(); ++i) {
            if (script.commands[i] == static_cast<WPARAM>(id))
                out.push_back(
                    static_cast<WORD>(static_cast<std::uint64_t>(script.commandLParams[i]) >> 32));
        }
        return out;
    }
    // OK, the script's button 10, ends the dialog and then the program with 0.
    void end() {
        clickOn(10);
        EXPECT_EQ(finish(), 0);
    }

    void shiftDown() { keyEvent(EventKind::KeyDown, VK_SHIFT); }
    void shiftUp() { keyEvent(EventKind::KeyUp, VK_SHIFT); }
    void keyEvent(EventKind kind, unsigned key) {
        Event ev;
        ev.kind = kind;
        ev.key = key;
        run->inject(ev);
        run->waitIdle();
    }
    void type(const std::string& text) {
        for (char c : text) {
            const unsigned vk =
                c >= 'a' && c <= 'z' ? static_cast<unsigned>(c - 32) : static_cast<unsigned>(c);
            run->key(vk, std::string(1, c));
        }
    }
    std::string textOf(int id) const {
        char buffer[256];
        GetDlgItemText(script.dialog, id, buffer, sizeof buffer);
        return buffer;
    }

    DialogScript script{sampleTemplate()};
    std::unique_ptr<HeadlessRun> run;
};

}  // namespace win16::test
