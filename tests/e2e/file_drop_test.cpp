// Files dragged onto an X11 backend's surface by another program over XDND arrive as
// paths; drops with no local files are refused.
// gtest and the platform first: Xlib's macros (None, Bool, Expose) would break them.
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "win16.h"
// clang-format off
#include "backend_harness.h"
#include "x_session.h"
// clang-format on

namespace e2e {
namespace {

using namespace win16;

// When the source gives its data.
enum class Served {
    Throughout,
    // Only while the drag is over the target, and it leaves right after the drop: wlroots'
    // bridge for a native Wayland program's drag under XWayland.
    BeforeTheDropOnly,
    AfterTheDropOnly,
};

struct DropCase {
    const char* name;
    std::vector<std::string> types;
    std::string uris;
    std::vector<std::string> paths;  // empty: no drop arrives, and the drop is refused
    bool taken = true;               // what the platform answers a drop that arrives
    Served served = Served::Throughout;
};

class DropTest : public BackendTest, public ::testing::WithParamInterface<DropCase> {};

TEST_P(DropTest, FilesDroppedOverXdndArriveAsPaths) {
    const DropCase& c = GetParam();
    Harness h(*session_);
    Window w = showSurface(h, 16, surfaceRequest(Rect::fromSize(300, 50, 40, 100), "DropTarget"));
    ASSERT_NE(w, None);
    EXPECT_FALSE(e2e::atomList(x(), w, "XdndAware").empty());
    e2e::XdndSource source(x(), w);
    source.enter(c.types);
    source.position(310, 70);
    std::vector<XClientMessageEvent> replies;
    std::optional<Event> drop;
    bool dropped = false;
    auto finished = [&] {
        for (const auto& r : replies)
            if (r.message_type == source.atom("XdndFinished")) return &r;
        return static_cast<const XClientMessageEvent*>(nullptr);
    };
    e2e::eventually([&] {
        if (!drop && (drop = h.next(EventKind::Drop, 10))) h.backend().answerDrop(c.taken);
        bool refusing = (c.served == Served::BeforeTheDropOnly && dropped) ||
                        (c.served == Served::AfterTheDropOnly && !dropped);
        for (const auto& r : refusing ? source.refuse() : source.serve(c.uris))
            replies.push_back(r);
        bool statusSeen = !replies.empty();
        if (statusSeen && !dropped) {
            source.drop();
            if (c.served == Served::BeforeTheDropOnly) source.leave();
            dropped = true;
        }
        return finished() != nullptr && (drop || c.paths.empty());
    });
    ASSERT_FALSE(replies.empty());
    EXPECT_EQ(replies[0].message_type, source.atom("XdndStatus"));
    bool offered = std::find(c.types.begin(), c.types.end(), "text/uri-list") != c.types.end();
    EXPECT_EQ(replies[0].data.l[1] & 1, offered ? 1 : 0) << "accepted while dragging";
    ASSERT_NE(finished(), nullptr);
    EXPECT_EQ(finished()->data.l[1] & 1, c.paths.empty() || !c.taken ? 0 : 1)
        << "the source hears whether the platform took it";
    if (c.paths.empty()) {
        EXPECT_FALSE(h.next(EventKind::Drop, 100).has_value());
        return;
    }
    ASSERT_TRUE(drop.has_value());
    EXPECT_EQ(drop->surface, 16u);
    EXPECT_EQ(drop->point, (Point{310, 70}));
    EXPECT_EQ(drop->paths, c.paths);
}

INSTANTIATE_TEST_SUITE_P(
    Xdnd, DropTest,
    ::testing::Values(
        DropCase{"TwoFiles",
                 {"text/uri-list"},
                 "file:///tmp/a%20b.txt\r\nfile://localhost/usr/bin/ed\r\n",
                 {"/tmp/a b.txt", "/usr/bin/ed"}},
        DropCase{"ManyTypesOnTheList",
                 {"text/plain", "UTF8_STRING", "STRING", "text/uri-list"},
                 "# a comment\nfile:///etc/hosts\n",
                 {"/etc/hosts"}},
        DropCase{"RefusedByThePlatform",  // behind a modal dialog, say
                 {"text/uri-list"},
                 "file:///etc/hosts\r\n",
                 {"/etc/hosts"},
                 false},
        DropCase{"ServedOnlyBeforeTheDropAndLeftAfterIt",
                 {"text/uri-list"},
                 "file:///tmp/a%20b.txt\r\n",
                 {"/tmp/a b.txt"},
                 true,
                 Served::BeforeTheDropOnly},
        DropCase{"ServedOnlyAfterTheDrop",
                 {"text/uri-list"},
                 "file:///tmp/a%20b.txt\r\n",
                 {"/tmp/a b.txt"},
                 true,
                 Served::AfterTheDropOnly},
        DropCase{"NoFilesOffered", {"text/plain"}, "", {}},
        DropCase{"OnlyRemoteFiles", {"text/uri-list"}, "file://elsewhere/etc/hosts\r\n", {}}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace e2e
