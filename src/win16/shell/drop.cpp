/*
 * Turns files dropped at a screen point into a WM_DROPFILES message whose HDROP names a stored
 * record. deliverDrop filters the names, finds the window, adds the record to the shell's
 * DropTable and posts its handle. Within DropTable, table_ owns the records and order_ keeps their
 * age; add and finish update both.
 */
#include "shell/drop.h"

#include <algorithm>

#include "core/platform.h"
#include "paths/paths.h"
#include "shell/shell_service.h"
#include "user/message_queue.h"
#include "user/window_manager.h"

namespace win16 {

namespace {

// The window under the point that takes the files: the window there or its nearest parent
// that accepts them.
HandleValue acceptingWindowAt(WindowManager& windows, Point screen, SurfaceId surface) {
    for (HandleValue h = windows.windowAt(screen, surface); h;) {
        const Window* w = windows.find(h);
        if (!w) return 0;
        if (w->acceptFiles && windows.acceptsInput(h)) return h;
        h = w->parent;
    }
    return 0;
}

}  // namespace

HandleValue DropTable::add(DropFiles drop) {
    // Makes room before adding, so a program that never finishes its drops loses the oldest record
    // instead of filling the table.
    while (order_.size() >= kMaxLiveDrops) {
        table_.remove(order_.front());
        order_.pop_front();
    }
    HandleValue h = table_.add(std::make_unique<DropFiles>(std::move(drop)));
    if (h) order_.push_back(h);
    return h;
}

bool DropTable::finish(HandleValue hdrop) {
    if (!table_.remove(hdrop)) return false;
    // Drops may be finished in any order, so the handle can be anywhere in the queue.
    std::erase(order_, hdrop);
    return true;
}

bool deliverDrop(Platform& platform, Point screenPoint, std::vector<std::string> unixPaths,
                 SurfaceId surface) {
    std::erase_if(unixPaths, [](const std::string& p) { return !isFileName(p); });
    // Cut after the filter, so unusable names take no places from good ones.
    if (unixPaths.size() > kMaxDroppedFiles) unixPaths.resize(kMaxDroppedFiles);
    if (unixPaths.empty()) return false;
    WindowManager& windows = platform.windows();
    HandleValue target = acceptingWindowAt(windows, screenPoint, surface);
    std::optional<Point> client =
        target ? windows.screenToClient(target, screenPoint) : std::nullopt;
    if (!client) return false;
    DropFiles drop;
    drop.unixPaths = std::move(unixPaths);
    drop.point = *client;
    // The window can be hit outside its client area, on its title bar for instance; the drop is
    // still delivered, with this flag false.
    drop.inClient = windows.find(target)->clientRect().contains(*client);
    DropTable& drops = platform.shell().drops();
    HandleValue hdrop = drops.add(std::move(drop));
    if (!hdrop) return false;
    if (platform.queue().post(target, WM_DROPFILES, hdrop, 0)) return true;
    // No message carries the handle, so the program could never finish this record.
    drops.finish(hdrop);
    return false;
}

std::optional<std::string> droppedName(Platform& platform, const DropFiles& drop,
                                       std::size_t index) {
    if (index >= drop.unixPaths.size()) return std::nullopt;
    return platform.paths().toDos(drop.unixPaths[index], kMaxDosName);
}

}  // namespace win16
