// Files dropped through the headless driver onto a program's window, read back through the
// dropped-files calls inside the window procedure, as a program does.
#include "shell/drop.h"

#include <gtest/gtest.h>

#include <optional>

#include "headless_run.h"
#include "shell/shell_service.h"
#include "temp_dir.h"
#include "win16.h"

namespace win16 {
namespace {

// What the window procedure saw of one WM_DROPFILES.
struct SeenDrop {
    // The defaults of staleCount and stalePoint further down are the opposite of what the tests
    // expect (99 against 0, TRUE against FALSE). A passing check therefore proves that the calls
    // made after DragFinish really wrote them.
    HWND hwnd = nullptr;
    UINT count = 0;
    std::vector<std::string> names;
    std::vector<UINT> lengths;
    POINT point{};
    BOOL inClient = FALSE;
    UINT smallResult = 0;
    std::string smallBuffer;
    UINT staleCount = 99;
    BOOL stalePoint = TRUE;
};

// Shared by the window procedure, which appends, and the test, which reads once run_->drop() has
// returned. It outlives each test, so SetUp has to empty it.
std::vector<SeenDrop>& seenDrops() {
    static std::vector<SeenDrop> drops;
    return drops;
}

// Serves the three windows of the test program. The order matters: names, the small-buffer case
// and the point are read while the handle is live, then DragFinish, then two more queries to see
// how a finished handle answers.
LRESULT dropProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == WM_DROPFILES) {
        auto hDrop = reinterpret_cast<HDROP>(wParam);
        SeenDrop d;
        d.hwnd = hwnd;
        char name[128];
        // Index 0xFFFF asks for the number of files instead of a name.
        d.count = DragQueryFile(hDrop, 0xFFFF, name, sizeof name);
        for (UINT i = 0; i < d.count; ++i) {
            // The whole buffer is overwritten, terminator included, so a name left by the previous
            // round cannot pass for this one. A refused entry must itself write the empty string
            // that is recorded.
            std::fill(std::begin(name), std::end(name), 'x');
            d.lengths.push_back(DragQueryFile(hDrop, i, name, sizeof name));
            d.names.emplace_back(name);
        }
        // Room for five characters and the terminator, fewer than the 13 of C:\Docs\a.txt.
        char small[6] = "xxxxx";
        d.smallResult = DragQueryFile(hDrop, 0, small, sizeof small);
        d.smallBuffer = small;
        d.inClient = DragQueryPoint(hDrop, &d.point);
        DragFinish(hDrop);
        // The handle is used after DragFinish on purpose. The count query needs no buffer, hence
        // the null.
        d.staleCount = DragQueryFile(hDrop, 0xFFFF, nullptr, 0);
        POINT ignored;
        d.stalePoint = DragQueryPoint(hDrop, &ignored);
        // Pushed last, so a record in the list is complete, including its answers for the finished
        // handle.
        seenDrops().push_back(d);
        return 0;
    }
    if (msg == WM_DESTROY) PostQuitMessage(0);
    return DefWindowProc(hwnd, msg, wParam, lParam);
}

class DropTest : public ::testing::Test {
  protected:
    void SetUp() override {
        seenDrops().clear();
        // Drive C is the home folder inside the temporary directory, so /home/Docs/a.txt below
        // root_ reads as C:\Docs\a.txt to the program.
        dir_.mkdir("home/Docs");
        settings_.drives['C'] = root_ + "/home";
        settings_.windowsDirectory = root_ + "/home/win";
    }

    // A program with two top-level windows: "accepting" at (100, 100) with a child at
    // (10, 10) of its client area, and "deaf" at (300, 100), which does not take files.
    void start() {
        run_.emplace(settings_, [](Platform&) {
            WNDCLASS wc{};
            wc.lpfnWndProc = dropProc;
            wc.lpszClassName = "DropTarget";
            RegisterClass(&wc);
            HWND accepting =
                CreateWindow("DropTarget", "accepting", WS_POPUP | WS_BORDER | WS_VISIBLE, 100, 100,
                             120, 60, nullptr, nullptr, nullptr, nullptr);
            // The child never calls DragAcceptFiles itself; a drop on it has to find its way to
            // the parent.
            CreateWindow("DropTarget", "child", WS_CHILD | WS_VISIBLE, 10, 10, 30, 20, accepting,
                         nullptr, nullptr, nullptr);
            CreateWindow("DropTarget", "deaf", WS_POPUP | WS_VISIBLE, 300, 100, 50, 50, nullptr,
                         nullptr, nullptr, nullptr);
            DragAcceptFiles(accepting, TRUE);
            MSG msg;
            while (GetMessage(&msg, nullptr, 0, 0)) DispatchMessage(&msg);
            return static_cast<int>(msg.wParam);
        });
        // The windows must exist and the first one must accept files before a test drops anything.
        run_->waitIdle();
    }

    std::string home(const std::string& rest) const { return root_ + "/home" + rest; }

    // Declaration order counts: root_ is initialised from dir_, and run_ comes last so that it is
    // destroyed before the settings and the directory.
    test_support::TempDir dir_{"drop"};
    const std::string root_ = dir_.str();
    Settings settings_;
    std::optional<HeadlessRun> run_;
};

TEST_F(DropTest, NamesArriveAsDosPathsWithThePointInClientCoordinates) {
    start();
    // The client area starts at (101, 101), one pixel inside the window's corner at (100, 100), so
    // (150, 120) arrives as (49, 19).
    run_->drop(150, 120, {home("/Docs/a.txt"), home("/Docs/My File.txt"), "/etc/hosts"});
    ASSERT_EQ(seenDrops().size(), 1u);
    const SeenDrop& d = seenDrops()[0];
    EXPECT_EQ(d.count, 3u);
    // The refused path keeps its place as an empty name, so the count stays 3 and the indexes
    // match the order of the drop.
    EXPECT_EQ(d.names, (std::vector<std::string>{"C:\\Docs\\a.txt", "C:\\Docs\\My File.txt", ""}));
    EXPECT_EQ(d.lengths, (std::vector<UINT>{13, 19, 0}));  // no drive shows /etc: refused
    EXPECT_EQ(d.point.x, 49);                              // the border is 1 pixel
    EXPECT_EQ(d.point.y, 19);
    EXPECT_TRUE(d.inClient);
    // Too small a buffer gets nothing cut: an empty string and the length needed.
    EXPECT_EQ(d.smallResult, 13u);
    EXPECT_EQ(d.smallBuffer, "");
    // DragFinish made the handle stale.
    EXPECT_EQ(d.staleCount, 0u);
    EXPECT_FALSE(d.stalePoint);
    EXPECT_EQ(run_->platform().shell().drops().live(), 0u);
}

TEST_F(DropTest, NamesThatCannotBeShownStayInTheListAsEmpty) {
    start();
    std::string longName = home("/Docs/" + std::string(120, 'n'));  // "C:\Docs\" + 120: 128
    std::string fits = home("/Docs/" + std::string(119, 'f'));      // exactly 127
    run_->drop(150, 120, {longName, home("/Docs/line\nbreak"), fits, home("/Docs/tab\there")});
    ASSERT_EQ(seenDrops().size(), 1u);
    const SeenDrop& d = seenDrops()[0];
    EXPECT_EQ(d.count, 4u);
    // The 128-character name answers 0, not the length needed as a short buffer does: it was
    // refused as a name, and 127 characters is the longest that passes. The names with a line
    // break and a tab are refused the same way.
    EXPECT_EQ(d.lengths, (std::vector<UINT>{0, 0, 127, 0}));
    EXPECT_EQ(d.names[0], "");
    EXPECT_EQ(d.names[2], "C:\\Docs\\" + std::string(119, 'f'));
}

TEST_F(DropTest, TheDropGoesToTheAcceptingWindowUnderThePoint) {
    start();
    // The child covers client points from (10, 10), that is from (111, 111) on the screen. The
    // point (112, 113) lies on it, yet is reported as (11, 12) in the parent's coordinates.
    run_->drop(112, 113, {home("/Docs/a.txt")});  // on the child: its accepting parent takes it
    ASSERT_EQ(seenDrops().size(), 1u);
    EXPECT_EQ(seenDrops()[0].hwnd, FindWindow("DropTarget", "accepting"));
    EXPECT_EQ(seenDrops()[0].point.x, 11);
    EXPECT_EQ(seenDrops()[0].point.y, 12);

    run_->drop(100, 100, {home("/Docs/a.txt")});  // on the border: outside the client area
    ASSERT_EQ(seenDrops().size(), 2u);
    EXPECT_FALSE(seenDrops()[1].inClient);
    EXPECT_EQ(seenDrops()[1].point.x, -1);

    // Neither of these two drops may produce a message, so the list stays at two records, and no
    // unfinished drop may be left behind in the table.
    run_->drop(310, 110, {home("/Docs/a.txt")});  // a window that takes no files
    run_->drop(500, 400, {home("/Docs/a.txt")});  // the desktop
    EXPECT_EQ(seenDrops().size(), 2u);
    EXPECT_EQ(run_->platform().shell().drops().live(), 0u);
}

TEST_F(DropTest, EntriesThatAreNoFileNamesAreLeftOut) {
    start();
    // Unlike names that cannot be shown, these entries vanish from the list. The explicit length
    // 11 keeps the NUL inside the string; built from the bare literal it would end after "/nul".
    run_->drop(150, 120,
               {"relative/name", "", std::string("/nul\0inside", 11), home("/Docs/a.txt")});
    ASSERT_EQ(seenDrops().size(), 1u);
    EXPECT_EQ(seenDrops()[0].names, std::vector<std::string>{"C:\\Docs\\a.txt"});

    run_->drop(150, 120, {"relative/name", "file:///etc/hosts"});  // nothing left: no message
    EXPECT_EQ(seenDrops().size(), 1u);
}

TEST(DropRecords, TheOldestUnfinishedRecordGivesWayToANewOne) {
    DropTable table;
    std::vector<HandleValue> handles;
    // Two more than the table holds, so the first two handles are pushed out and the third is the
    // oldest left.
    for (std::size_t i = 0; i < kMaxLiveDrops + 2; ++i) handles.push_back(table.add(DropFiles{}));
    EXPECT_EQ(table.live(), kMaxLiveDrops);
    EXPECT_FALSE(table.find(handles[0]));
    EXPECT_FALSE(table.find(handles[1]));
    EXPECT_TRUE(table.find(handles[2]));
    EXPECT_TRUE(table.find(handles.back()));
    // Finishing works once per handle; the second call finds nothing.
    EXPECT_TRUE(table.finish(handles[2]));
    EXPECT_FALSE(table.finish(handles[2]));
    EXPECT_TRUE(table.add(DropFiles{}));
    EXPECT_TRUE(table.find(handles[3]));  // a finished record made room: nothing more went
}

TEST(UriList, OnlyLocalFileUrisBecomeFiles) {
    struct Case {
        std::string text;
        std::vector<std::string> files;
    };
    // Lines end in CRLF or LF, the scheme matches in either case, and the host must be empty or
    // exactly localhost. A broken escape such as %2 or %zz costs its own line only, and %00 is
    // refused. In the last case the leading slash makes the path one character longer than
    // kMaxDropPath.
    const Case cases[] = {
        {"file:///home/me/a.txt\r\nfile:///home/me/b%20c.txt\r\n",
         {"/home/me/a.txt", "/home/me/b c.txt"}},
        {"file://localhost/x\nFILE:/y\n# comment\n\n", {"/x", "/y"}},
        {"file:///caf%C3%A9%3B%24%28id%29", {"/caf\xC3\xA9;$(id)"}},
        {"file:///line%0Abreak", {"/line\nbreak"}},  // taken: the platform shows it as no DOS name
        {"file://otherhost/x\nhttp://example.com/x\nfile:relative\nfile:///nul%00x", {}},
        {"file:///bad%2\nfile:///bad%zz\nfile:///ok", {"/ok"}},
        {"file://localhostile/x\nfile://", {}},
        {"file:///" + std::string(kMaxDropPath, 'a'), {}},
    };
    for (const Case& c : cases) EXPECT_EQ(filesOfUriList(c.text), c.files) << c.text;

    // Ten lines beyond the limit: the surplus is dropped and the rest of the list is still used.
    std::string many;
    for (std::size_t i = 0; i < kMaxDroppedFiles + 10; ++i) many += "file:///f\n";
    EXPECT_EQ(filesOfUriList(many).size(), kMaxDroppedFiles);
}

TEST_F(DropTest, CallsWithHandlesThatAreNoDropFail) {
    start();
    // Starts non-empty, so the check below shows that a failing query still clears the caller's
    // buffer. The handle passed is a live window, a real handle of the wrong kind.
    char buffer[128] = "x";
    EXPECT_EQ(DragQueryFile(reinterpret_cast<HDROP>(FindWindow("DropTarget", "accepting")), 0xFFFF,
                            buffer, sizeof buffer),
              0u);
    EXPECT_EQ(buffer[0], '\0');
    POINT p;
    EXPECT_FALSE(DragQueryPoint(nullptr, &p));
    DragFinish(nullptr);  // harmless
}

}  // namespace
}  // namespace win16
