// The dialogs of the dock's own slot and of the built-in slots, opened by their clicks and
// driven with the mouse and keys: Main Options, Mail Check Options, Window Exit Options,
// Clock Options and the about box.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "dock_run.h"
#include "png_file.h"
#include "profile/profile_service.h"

namespace dock_test {
namespace {

constexpr win16::Millis kMinute = 60000;

// A right dock with slot 1 Exit Windows, 2 Clock, 3 Mail and 4 an application.
std::string BuiltInsIni(const std::string& more = "") {
    return "[Main Options]\nPosition=Right\nWinExitActive=Yes\nClockActive=Yes\nMailActive=Yes\n"
           "MailPath=C:\\mail.box\n" +
           more + "[Slot 1]\nAppName=C:\\EDIT.EXE\nStartState=2\n";
}

// The visible windows from top to bottom.
std::vector<std::string> Stack(DockRun& dock) {
    std::vector<std::string> titles;
    for (const win16::SurfaceInfo& info : dock.run().surfaces()) {
        if (info.visible) titles.push_back(info.title + (info.topmost ? " (topmost)" : ""));
    }
    return titles;
}

win16::Rect Frame(int x, int y, int cx, int cy) {
    return win16::Rect::fromSize(x, y, cx, cy);
}

// The Cancel button, Escape and the desktop's close request (Alt+F4).
enum class Dismiss { CancelButton, Escape, CloseRequest };
constexpr Dismiss kEveryDismiss[] = {Dismiss::CancelButton, Dismiss::Escape, Dismiss::CloseRequest};

class OptionsDialogs : public testing::Test {
  protected:
    void Start(const std::string& ini) {
        DockSetup setup;
        setup.ini = ini;
        dock_ = std::make_unique<DockRun>(setup);
        iniBefore_ = dock_->IniText();
        commitsBefore_ = Commits();
    }

    DockRun& dock() { return *dock_; }

    // The centre of slot i on the screen, wherever the dock lies now.
    win16::Point SlotCentre(int i) {
        RECT r{};
        GetWindowRect(hwndDock, &r);
        bool bRow = DockOptions.Position == DOCK_TOP || DockOptions.Position == DOCK_BOTTOM;
        int along = 1 + SLOT_SIZE * i + SLOT_SIZE / 2;
        return bRow ? win16::Point{r.left + along, r.top + 20}
                    : win16::Point{r.left + 20, r.top + along};
    }

    HWND RightClickSlot(int i, const char* caption) {
        win16::Point p = SlotCentre(i);
        dock().run().click(p.x, p.y, 3);
        return Dialog(caption);
    }

    HWND Dialog(const char* caption) { return FindWindow("BorDlg", caption); }

    bool MessageBoxShown() {
        return FindWindow(nullptr, "Pellamor") != nullptr && !Dialog("Pellamor");
    }

    void ClickItem(HWND hDlg, int id) {
        RECT r{};
        GetWindowRect(GetDlgItem(hDlg, id), &r);
        dock().run().click((r.left + r.right) / 2, (r.top + r.bottom) / 2);
    }

    // Letters and digits on their own keys, anything else on a key that means nothing to an
    // edit field (the codes of '-' and '.' are Insert and Delete).
    void Type(const std::string& text) {
        for (char c : text) {
            unsigned vk = 0xDF;
            if (c >= 'a' && c <= 'z') vk = static_cast<unsigned>(c - 'a' + 'A');
            if ((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) vk = static_cast<unsigned>(c);
            dock().run().key(vk, std::string(1, c));
        }
    }

    // Tab to an edit field (which selects its whole text), clear it and type.
    void TabAndType(int tabs, const std::string& text) {
        for (int i = 0; i < tabs; i++) dock().run().key(VK_TAB);
        dock().run().key(VK_DELETE);
        Type(text);
    }

    std::string TextOf(HWND hDlg, int id) {
        char buffer[256];
        GetDlgItemText(hDlg, id, buffer, sizeof buffer);
        return buffer;
    }

    std::optional<win16::SurfaceInfo> DockInfo() { return dock().DockSurfaceInfo(); }

    // The profile commits so far: each is one durable write of the file.
    std::size_t Commits() {
        std::size_t n = 0;
        dock().OnLoop([&] { n = dock().run().platform().profiles().commitCount(); });
        return n;
    }

    void CancelBy(Dismiss way, HWND hDlg, const char* caption) {
        switch (way) {
            case Dismiss::CancelButton:
                ClickItem(hDlg, 11);
                break;
            case Dismiss::Escape:
                dock().run().key(VK_ESCAPE);
                break;
            case Dismiss::CloseRequest:
                dock().run().close(*dock().run().findSurface(caption));
                break;
        }
    }

    std::unique_ptr<DockRun> dock_;
    std::string iniBefore_;
    std::size_t commitsBefore_ = 0;
};

// --- Main Options ---------------------------------------------------------------------------

struct PlacementCase {
    const char* name;
    const char* start;  // the stored edge
    int radio;          // the button clicked, 0 for none
    short position;
    win16::Rect frame;
};

class MainOptionsPlacement : public OptionsDialogs,
                             public testing::WithParamInterface<PlacementCase> {};

// The band is 40 pixels thick and exactly as long as the screen, 2 pixels shorter than at
// start-up.
TEST_P(MainOptionsPlacement, OkMovesTheDockAtOnceAndSavesIt) {
    const PlacementCase& c = GetParam();
    Start(std::string("[Main Options]\nPosition=") + c.start + "\nWinExitActive=Yes\n");
    HWND hDlg = RightClickSlot(0, "Pellamor Main Options");
    ASSERT_NE(hDlg, nullptr);
    if (c.radio) ClickItem(hDlg, c.radio);
    ClickItem(hDlg, 10);
    EXPECT_EQ(Dialog("Pellamor Main Options"), nullptr);
    EXPECT_EQ(DockOptions.Position, c.position);
    ASSERT_TRUE(DockInfo());
    EXPECT_EQ(DockInfo()->frame, c.frame);
    EXPECT_EQ(Stack(dock()).front(), szAppName) << "the dock comes to the top";
    const char* const edges[] = {"Left", "Right", "Top", "Bottom"};
    EXPECT_EQ(KeyMap(dock().Ini()["Main Options"])["Position"], edges[c.position])
        << "saved at once";
    EXPECT_EQ(Commits(), commitsBefore_ + 1) << "in one write";
    // Painting and hit testing follow the new edge: slot 1 shows its face where it now lies,
    // and a right click there opens its dialog.
    win16::Bitmap image = dock().DockImage();
    bool bRow = c.position == DOCK_TOP || c.position == DOCK_BOTTOM;
    const std::pair<int, int> rim[] = {{0, 20}, {1, 20}, {2, 20}, {36, 20}, {20, 1}, {20, 36}};
    for (auto [fx, fy] : rim) {
        int x = bRow ? SLOT_SIZE + fx : fx;
        int y = bRow ? fy : SLOT_SIZE + fy;
        EXPECT_EQ(image.at(x + 1, y + 1), ExpectedFace(fx, fy)) << fx << ", " << fy;
    }
    HWND hExit = RightClickSlot(1, "Window Exit Options");
    ASSERT_NE(hExit, nullptr);
    ClickItem(hExit, 11);
}

INSTANTIATE_TEST_SUITE_P(
    Edges, MainOptionsPlacement,
    testing::Values(
        PlacementCase{"Left", "Right", 409, DOCK_LEFT, Frame(0, 0, 40, 480)},
        PlacementCase{"Bottom", "Right", 412, DOCK_BOTTOM, Frame(0, 442, 640, 40)},
        PlacementCase{"Top", "Left", 411, DOCK_TOP, Frame(0, 0, 640, 40)},
        PlacementCase{"RightFromBottom", "Bottom", 410, DOCK_RIGHT, Frame(602, 0, 40, 480)},
        PlacementCase{"UnchangedRight", "Right", 0, DOCK_RIGHT, Frame(602, 0, 40, 480)}),
    [](const testing::TestParamInfo<PlacementCase>& info) { return info.param.name; });

TEST_F(OptionsDialogs, MainOptionsShowsTheStoredSwitchesAndEdge) {
    Start(BuiltInsIni("AlwaysOnTop=Yes\nMaxView=No\n"));
    HWND hDlg = RightClickSlot(0, "Pellamor Main Options");
    ASSERT_NE(hDlg, nullptr);
    const std::pair<int, UINT> expected[] = {{401, 1}, {402, 1}, {403, 1}, {404, 1}, {405, 0},
                                             {409, 0}, {410, 1}, {411, 0}, {412, 0}};
    for (auto [id, state] : expected) EXPECT_EQ(IsDlgButtonChecked(hDlg, id), state) << id;
    ClickItem(hDlg, 11);
}

// The Cancel button, Escape and the desktop's close request (Alt+F4) are one Cancel.
TEST_F(OptionsDialogs, MainOptionsCancelLeavesOptionsAndWindowAsTheyWere) {
    Start(BuiltInsIni());
    auto Switches = [] {
        const MAIN_OPTIONS& o = DockOptions;
        return std::make_tuple(o.Position, o.ClockActive, o.WinExitActive, o.MailActive, o.MaxView,
                               o.AlwaysOnTop);
    };
    auto before = Switches();
    win16::Rect frame = DockInfo()->frame;
    for (Dismiss way : kEveryDismiss) {
        SCOPED_TRACE(static_cast<int>(way));
        HWND hDlg = RightClickSlot(0, "Pellamor Main Options");
        ASSERT_NE(hDlg, nullptr);
        for (int id : {401, 402, 404, 409}) ClickItem(hDlg, id);
        EXPECT_EQ(IsDlgButtonChecked(hDlg, 409), 1u);
        EXPECT_EQ(IsDlgButtonChecked(hDlg, 410), 0u) << "one edge at a time";
        CancelBy(way, hDlg, "Pellamor Main Options");
        EXPECT_EQ(Dialog("Pellamor Main Options"), nullptr);
        EXPECT_EQ(Switches(), before);
        EXPECT_EQ(DockInfo()->frame, frame);
        EXPECT_FALSE(DockInfo()->topmost);
        EXPECT_EQ(dock().IniText(), iniBefore_);
    }
}

// Clock cannot be changed; the mail switch changes the flag and nothing else until the next
// start.
TEST_F(OptionsDialogs, MainOptionsDisabledBoxesKeepTheirValues) {
    for (const char* stored : {"Yes", "No"}) {
        SCOPED_TRACE(stored);
        Start("[Main Options]\nMailActive=No\nMailPath=C:\\mail.box\nMailFreq=1\nClockActive=" +
              std::string(stored) + "\n");
        WORD types[5];
        for (int i = 0; i < 5; i++) types[i] = Slot[i].SlotType;
        HWND hDlg = RightClickSlot(0, "Pellamor Main Options");
        ASSERT_NE(hDlg, nullptr);
        EXPECT_FALSE(IsWindowEnabled(GetDlgItem(hDlg, 403)));
        EXPECT_TRUE(IsWindowEnabled(GetDlgItem(hDlg, 404)));
        for (int id : {403, 401}) ClickItem(hDlg, id);
        ClickItem(hDlg, 10);
        short on = stored[0] == 'Y';
        EXPECT_EQ(DockOptions.ClockActive, on);
        EXPECT_EQ(DockOptions.MailActive, 1);
        for (int i = 0; i < 5; i++) EXPECT_EQ(Slot[i].SlotType, types[i]) << "slot " << i;
        std::ofstream(dock().dir()->path() / "mail.box") << "new mail";
        dock().run().advanceClock(2 * kMinute);
        EXPECT_EQ(DockOptions.MailBoxSize, 0u) << "no mail checking started";
        dock_.reset();
    }
}

// A window of another kind, shown after the dock, lies above it.
HWND ShowOtherWindow(DockRun& dock) {
    HWND hwnd = nullptr;
    dock.OnLoop([&] {
        hwnd = CreateWindow("DockTestHelper", "Other", WS_POPUP | WS_VISIBLE | WS_BORDER, 100, 100,
                            200, 100, nullptr, nullptr, hAppInst, nullptr);
    });
    return hwnd;
}

TEST_F(OptionsDialogs, MainOptionsAlwaysOnTopRestacksTheDock) {
    Start("[Main Options]\nAlwaysOnTop=No\n");
    ASSERT_NE(ShowOtherWindow(dock()), nullptr);
    std::string dockTitle = szAppName;
    ASSERT_EQ(Stack(dock()), (std::vector<std::string>{"Other", dockTitle}));

    HWND hDlg = RightClickSlot(0, "Pellamor Main Options");
    ClickItem(hDlg, 404);
    ClickItem(hDlg, 10);
    EXPECT_EQ(DockOptions.AlwaysOnTop, 1);
    EXPECT_EQ(Stack(dock()), (std::vector<std::string>{dockTitle + " (topmost)", "Other"}));

    ShowOtherWindow(dock());
    EXPECT_EQ(Stack(dock()).front(), dockTitle + " (topmost)") << "stays above new windows";

    // Cleared: no longer topmost, but at the top of the ordinary windows.
    hDlg = RightClickSlot(0, "Pellamor Main Options");
    ClickItem(hDlg, 404);
    ClickItem(hDlg, 10);
    EXPECT_EQ(DockOptions.AlwaysOnTop, 0);
    EXPECT_EQ(Stack(dock()), (std::vector<std::string>{dockTitle, "Other", "Other"}));
    ShowOtherWindow(dock());
    EXPECT_EQ(Stack(dock()).front(), "Other");
}

// --- Mail Check Options -----------------------------------------------------------------------

struct FrequencyCase {
    const char* name;
    int stored;
    const char* shown;
    const char* typed;  // nullptr: OK on what is shown
    bool accepted;
    short freq;  // MailFreq after the OK; a refused one leaves the stored one
};

class MailFrequency : public OptionsDialogs, public testing::WithParamInterface<FrequencyCase> {};

TEST_P(MailFrequency, OkTakesOnlyAnUnsignedNumber) {
    const FrequencyCase& c = GetParam();
    Start(BuiltInsIni("MailFreq=" + std::to_string(c.stored) + "\n"));
    HWND hDlg = RightClickSlot(3, "Mail Check Options");
    ASSERT_NE(hDlg, nullptr);
    EXPECT_EQ(TextOf(hDlg, 431), c.shown);
    if (c.typed) TabAndType(3, c.typed);
    ClickItem(hDlg, 10);
    EXPECT_EQ(MessageBoxShown(), !c.accepted) << "\"Not a valid integer!\", or at least 1";
    if (!c.accepted) {
        dock().run().key(VK_RETURN);
        EXPECT_FALSE(MessageBoxShown());
        ASSERT_EQ(Dialog("Mail Check Options"), hDlg) << "stays open for correction";
        LRESULT sel = SendDlgItemMessage(hDlg, 431, EM_GETSEL, 0, 0);
        EXPECT_EQ(LOWORD(sel), 0);
        EXPECT_EQ(HIWORD(sel), TextOf(hDlg, 431).size()) << "the whole text selected";
        ClickItem(hDlg, 11);
    }
    EXPECT_EQ(Dialog("Mail Check Options"), nullptr);
    EXPECT_EQ(DockOptions.MailFreq, c.freq);
    EXPECT_EQ(dock().IniText(), iniBefore_);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, MailFrequency,
    testing::Values(FrequencyCase{"Letters", 10, "10", "abc", false, 10},
                    FrequencyCase{"Negative", 10, "10", "-5", false, 10},
                    FrequencyCase{"Empty", 10, "10", "", false, 10},
                    FrequencyCase{"Zero", 10, "10", "0", false, 10},
                    FrequencyCase{"StoredZero", 0, "0", nullptr, false, 0},
                    FrequencyCase{"Number", 10, "10", "25", true, 25},
                    FrequencyCase{"StoredAbove32767ShownNegative", 40000, "-25536", nullptr, false,
                                  -25536},
                    FrequencyCase{"UnchangedTen", 10, "10", nullptr, true, 10}),
    [](const testing::TestParamInfo<FrequencyCase>& info) { return info.param.name; });

TEST_F(OptionsDialogs, MailOptionsOkStoresPathSoundAndFrequency) {
    Start(BuiltInsIni("MailSound=Yes\nMailFreq=10\n"));
    HWND hDlg = RightClickSlot(3, "Mail Check Options");
    ASSERT_NE(hDlg, nullptr);
    EXPECT_EQ(TextOf(hDlg, 430), "C:\\mail.box");
    EXPECT_EQ(IsDlgButtonChecked(hDlg, 432), 1u);
    TabAndType(2, "C:\\other.box");
    ClickItem(hDlg, 432);
    ClickItem(hDlg, 10);
    EXPECT_STREQ(DockOptions.MailPath, "C:\\other.box");
    EXPECT_EQ(DockOptions.MailSound, 0);
    // An empty path is a path too.
    hDlg = RightClickSlot(3, "Mail Check Options");
    TabAndType(2, "");
    ClickItem(hDlg, 10);
    EXPECT_STREQ(DockOptions.MailPath, "");
}

TEST_F(OptionsDialogs, MailOptionsPathTakesAtMost127Characters) {
    Start(BuiltInsIni());
    HWND hDlg = RightClickSlot(3, "Mail Check Options");
    TabAndType(2, "C:\\" + std::string(140, 'm'));
    EXPECT_EQ(TextOf(hDlg, 430).size(), 127u);
    ClickItem(hDlg, 10);
    EXPECT_EQ(std::strlen(DockOptions.MailPath), 127u);
}

// A refused OK (a frequency that is no number, or 0) stores nothing: Cancel after it leaves the
// path and the frequency as they were.
TEST_F(OptionsDialogs, MailOptionsCancelAfterARefusedOkLeavesNothingBehind) {
    Start(BuiltInsIni("MailFreq=10\n"));
    for (const char* typed : {"abc", "0"}) {
        SCOPED_TRACE(typed);
        HWND hDlg = RightClickSlot(3, "Mail Check Options");
        TabAndType(2, "C:\\typed.box");
        TabAndType(1, typed);
        ClickItem(hDlg, 10);
        ASSERT_TRUE(MessageBoxShown());
        dock().run().key(VK_RETURN);
        ClickItem(hDlg, 11);
        EXPECT_EQ(Dialog("Mail Check Options"), nullptr);
        EXPECT_STREQ(DockOptions.MailPath, "C:\\mail.box");
        EXPECT_EQ(DockOptions.MailFreq, 10);
        EXPECT_EQ(dock().IniText(), iniBefore_);
    }
}

// The next check comes one full new period after the OK.
TEST_F(OptionsDialogs, MailOptionsOkRestartsTheTimer) {
    Start(BuiltInsIni("MailFreq=10\n"));
    dock().run().advanceClock(7 * kMinute);
    std::ofstream(dock().dir()->path() / "mail.box") << "new mail";
    HWND hDlg = RightClickSlot(3, "Mail Check Options");
    ASSERT_NE(hDlg, nullptr);
    TabAndType(3, "2");
    ClickItem(hDlg, 10);
    dock().run().advanceClock(2 * kMinute - 1);
    EXPECT_EQ(DockOptions.MailBoxSize, 0u);
    dock().run().advanceClock(1);
    EXPECT_EQ(DockOptions.MailBoxSize, 8u);
}

// Switched off in Main Options, the checker keeps its slot until the next start, and OK
// still restarts the timer with the new period.
TEST_F(OptionsDialogs, MailOptionsOkRestartsTheTimerWhenSwitchedOff) {
    Start(BuiltInsIni("MailFreq=10\n"));
    HWND hDlg = RightClickSlot(0, "Pellamor Main Options");
    ClickItem(hDlg, 401);
    ClickItem(hDlg, 10);
    ASSERT_EQ(DockOptions.MailActive, 0);
    dock().run().advanceClock(3 * kMinute);
    std::ofstream(dock().dir()->path() / "mail.box") << "new mail";
    hDlg = RightClickSlot(3, "Mail Check Options");
    ASSERT_NE(hDlg, nullptr) << "the mail slot stays until the next start";
    TabAndType(3, "1");
    ClickItem(hDlg, 10);
    dock().run().advanceClock(kMinute);
    EXPECT_EQ(DockOptions.MailBoxSize, 8u);
}

// --- Window Exit Options, Clock Options, the about box ---------------------------------------

struct ConfirmCase {
    const char* name;
    const char* stored;
    int button;  // 10 OK, 11 Cancel
    short confirm;
};

class WinExitConfirm : public OptionsDialogs, public testing::WithParamInterface<ConfirmCase> {};

TEST_P(WinExitConfirm, OkStoresTheBoxAndCancelDoesNot) {
    const ConfirmCase& c = GetParam();
    Start(BuiltInsIni(std::string("WinExitConfirm=") + c.stored + "\n"));
    HWND hDlg = RightClickSlot(1, "Window Exit Options");
    ASSERT_NE(hDlg, nullptr);
    EXPECT_EQ(IsDlgButtonChecked(hDlg, 420), c.stored[0] == 'Y' ? 1u : 0u);
    ClickItem(hDlg, 420);
    ClickItem(hDlg, c.button);
    EXPECT_EQ(Dialog("Window Exit Options"), nullptr);
    EXPECT_EQ(DockOptions.WinExitConfirm, c.confirm);
    EXPECT_EQ(dock().IniText(), iniBefore_);
}

INSTANTIATE_TEST_SUITE_P(Cases, WinExitConfirm,
                         testing::Values(ConfirmCase{"CheckedByOk", "No", 10, 1},
                                         ConfirmCase{"ClearedByOk", "Yes", 10, 0},
                                         ConfirmCase{"CheckedThenCancelled", "No", 11, 0}),
                         [](const testing::TestParamInfo<ConfirmCase>& info) {
                             return info.param.name;
                         });

// A box with only OK closes on OK, Escape and the desktop's close request alike.
TEST_F(OptionsDialogs, ClockOptionsClosesThroughOkEscapeAndTheCloseRequest) {
    Start(BuiltInsIni());
    for (std::optional<Dismiss> way : {std::optional<Dismiss>(), std::optional(Dismiss::Escape),
                                       std::optional(Dismiss::CloseRequest)}) {
        dock().run().advanceClock(1000);  // no double click with the one before
        HWND hDlg = RightClickSlot(2, "Clock Options");
        ASSERT_NE(hDlg, nullptr);
        EXPECT_EQ(TextOf(hDlg, -1), "No Options Here Yet.");
        if (way) {
            CancelBy(*way, hDlg, "Clock Options");
        } else {
            ClickItem(hDlg, 10);
        }
        EXPECT_EQ(Dialog("Clock Options"), nullptr);
    }
    EXPECT_EQ(dock().IniText(), iniBefore_);
}

TEST_F(OptionsDialogs, AboutBoxOkClosesAndChangesNothing) {
    Start(BuiltInsIni());
    win16::Point p = SlotCentre(0);
    dock().run().doubleClick(p.x, p.y);
    HWND hDlg = Dialog("Pellamor");
    ASSERT_NE(hDlg, nullptr);
    EXPECT_EQ(TextOf(hDlg, 42), "v1.07");
    ClickItem(hDlg, 10);
    EXPECT_EQ(Dialog("Pellamor"), nullptr);
    EXPECT_FALSE(dock().run().finished());
    EXPECT_EQ(dock().IniText(), iniBefore_);
}

// What the options dialogs changed in memory reaches the file only through a save: Exit Dock
// makes one and the program ends with 0.
TEST_F(OptionsDialogs, ExitDockSavesAndEndsTheProgramWithZero) {
    Start(BuiltInsIni("WinExitConfirm=Yes\n"));
    HWND hDlg = RightClickSlot(1, "Window Exit Options");
    ClickItem(hDlg, 420);
    ClickItem(hDlg, 10);
    ASSERT_EQ(dock().IniText(), iniBefore_);
    win16::Point p = SlotCentre(0);
    dock().run().doubleClick(p.x, p.y);
    hDlg = Dialog("Pellamor");
    ASSERT_NE(hDlg, nullptr);
    ClickItem(hDlg, 407);
    ASSERT_TRUE(dock().run().finished());
    EXPECT_EQ(dock().Join(), 0);
    IniSections saved = dock().Ini();
    EXPECT_EQ(KeyMap(saved["Main Options"])["WinExitConfirm"], "No");
    EXPECT_EQ(KeyMap(saved["Slot 1"])["AppName"], "C:\\EDIT.EXE");
}

// --- All of them ------------------------------------------------------------------------------

struct DialogCase {
    const char* name;
    const char* caption;
    int slot;
    bool doubleClick;
    int cx, cy;        // the template's size in dialog units
    bool cancellable;  // it has a Cancel, or only OK, which Escape then is
};

class EveryDialog : public OptionsDialogs, public testing::WithParamInterface<DialogCase> {
  protected:
    HWND Open() {
        const DialogCase& c = GetParam();
        win16::Point p = SlotCentre(c.slot);
        dock().run().advanceClock(1000);  // no double click with the click that opened it last
        if (c.doubleClick)
            dock().run().doubleClick(p.x, p.y);
        else
            dock().run().click(p.x, p.y, 3);
        return Dialog(c.caption);
    }
};

// With PELLAMOR_DOCS_DIR set, the dialog's picture goes there as dialog-<name>.png.
TEST_P(EveryDialog, OpensAtItsSizeTheKeyboardCancelsItAndEnterPressesOk) {
    const DialogCase& c = GetParam();
    Start(BuiltInsIni("MailFreq=10\n"));
    HWND hDlg = Open();
    ASSERT_NE(hDlg, nullptr);
    RECT client{};
    GetClientRect(hDlg, &client);
    EXPECT_EQ(client.right - client.left, 2 * c.cx);
    EXPECT_EQ(client.bottom - client.top, 2 * c.cy);
    EXPECT_FALSE(IsWindowEnabled(hwndDock)) << "modal, owned by the dock";
    if (const char* docs = std::getenv("PELLAMOR_DOCS_DIR")) {
        std::optional<win16::SurfaceId> surface = dock().run().findSurface(c.caption);
        ASSERT_TRUE(surface);
        std::optional<win16::Bitmap> image = dock().run().surfaceImage(*surface);
        ASSERT_TRUE(image);
        std::string error;
        std::string path = std::string(docs) + "/dialog-" + c.name + ".png";
        EXPECT_TRUE(win16::writePng(*image, path, error)) << error;
    }
    for (Dismiss way : {Dismiss::Escape, Dismiss::CloseRequest}) {
        SCOPED_TRACE(static_cast<int>(way));
        if (!Dialog(c.caption)) hDlg = Open();
        ASSERT_NE(hDlg, nullptr);
        CancelBy(way, hDlg, c.caption);
        EXPECT_EQ(Dialog(c.caption) == nullptr, c.cancellable);
        EXPECT_EQ(IsWindowEnabled(hwndDock), c.cancellable);
        EXPECT_EQ(dock().IniText(), iniBefore_) << "a cancel saves nothing";
    }
    if (!Dialog(c.caption)) hDlg = Open();
    ASSERT_NE(hDlg, nullptr);
    dock().run().key(VK_RETURN);
    EXPECT_EQ(Dialog(c.caption), nullptr) << "Enter presses OK";
    EXPECT_TRUE(IsWindowEnabled(hwndDock));
}

INSTANTIATE_TEST_SUITE_P(
    Dialogs, EveryDialog,
    testing::Values(DialogCase{"mainoptions", "Pellamor Main Options", 0, false, 210, 119, true},
                    DialogCase{"winexitoptions", "Window Exit Options", 1, false, 125, 53, true},
                    DialogCase{"clockoptions", "Clock Options", 2, false, 117, 56, true},
                    DialogCase{"mailoptions", "Mail Check Options", 3, false, 193, 92, true},
                    DialogCase{"about", "Pellamor", 0, true, 142, 92, true}),
    [](const testing::TestParamInfo<DialogCase>& info) { return info.param.name; });

// The dock's own slot keeps its dialog closed while a slot is dragged over it.
TEST_F(OptionsDialogs, NoMainOptionsDuringADrag) {
    Start(BuiltInsIni());
    win16::Point app = SlotCentre(4);
    dock().run().press(app.x, app.y);
    dock().run().move(app.x, app.y + 50);
    win16::Point own = SlotCentre(0);
    dock().run().click(own.x, own.y, 3);
    EXPECT_EQ(Dialog("Pellamor Main Options"), nullptr);
    EXPECT_EQ(dock().Capture(), hwndDock) << "the drag goes on";
    dock().run().release(app.x, app.y);
    EXPECT_EQ(Slot[4].SlotType, SLOT_APPLICATION);
}

}  // namespace
}  // namespace dock_test
