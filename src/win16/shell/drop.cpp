#include "shell/drop.h"

#include <algorithm>

#include "core/platform.h"
#include "paths/paths.h"
#include "shell/shell_service.h"
#include "user/message_queue.h"
#include "user/window_manager.h"

namespace win16 {

namespace {

bool isFileName(const std::string& path) {
    return !path.empty() && path[0] == '/' && path.size() <= kMaxDropPath &&
           path.find('\0') == std::string::npos;
}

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

int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

std::optional<std::string> percentDecoded(std::string_view s) {
    std::string out;
    for (std::size_t i = 0; i < s.size(); ++i) {
        if (s[i] != '%') {
            out += s[i];
            continue;
        }
        int hi = i + 2 < s.size() ? hexDigit(s[i + 1]) : -1;
        int lo = hi >= 0 ? hexDigit(s[i + 2]) : -1;
        if (lo < 0) return std::nullopt;
        out += static_cast<char>(hi * 16 + lo);
        i += 2;
    }
    return out;
}

// ASCII only: the names compared are protocol and file-type words.
char lower(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

bool startsWithNoCase(std::string_view s, std::string_view prefix) {
    return s.size() >= prefix.size() &&
           std::equal(prefix.begin(), prefix.end(), s.begin(),
                      [](char a, char b) { return lower(a) == lower(b); });
}

// The local path of one file URI, or nothing.
std::optional<std::string> fileOfUri(std::string_view uri) {
    if (!startsWithNoCase(uri, "file:")) return std::nullopt;
    uri.remove_prefix(5);
    if (uri.starts_with("//")) {
        uri.remove_prefix(2);
        std::size_t slash = uri.find('/');
        if (slash == std::string_view::npos) return std::nullopt;
        std::string_view host = uri.substr(0, slash);
        bool local = host.empty() || (host.size() == 9 && startsWithNoCase(host, "localhost"));
        if (!local) return std::nullopt;
        uri.remove_prefix(slash);
    }
    std::optional<std::string> path = percentDecoded(uri);
    if (!path || !isFileName(*path)) return std::nullopt;
    return path;
}

}  // namespace

std::vector<std::string> filesOfUriList(std::string_view text) {
    std::vector<std::string> files;
    while (!text.empty() && files.size() < kMaxDroppedFiles) {
        std::size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        text = end == std::string_view::npos ? std::string_view{} : text.substr(end + 1);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        if (line.empty() || line.front() == '#') continue;
        if (std::optional<std::string> file = fileOfUri(line)) files.push_back(std::move(*file));
    }
    return files;
}

HandleValue DropTable::add(DropFiles drop) {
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
    std::erase(order_, hdrop);
    return true;
}

bool deliverDrop(Platform& platform, Point screenPoint, std::vector<std::string> unixPaths,
                 SurfaceId surface) {
    std::erase_if(unixPaths, [](const std::string& p) { return !isFileName(p); });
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
    drop.inClient = windows.find(target)->clientRect().contains(*client);
    DropTable& drops = platform.shell().drops();
    HandleValue hdrop = drops.add(std::move(drop));
    if (!hdrop) return false;
    if (platform.queue().post(target, WM_DROPFILES, hdrop, 0)) return true;
    drops.finish(hdrop);
    return false;
}

std::optional<std::string> droppedName(Platform& platform, const DropFiles& drop,
                                       std::size_t index) {
    if (index >= drop.unixPaths.size()) return std::nullopt;
    return platform.paths().toDos(drop.unixPaths[index], kMaxDosName);
}

}  // namespace win16
