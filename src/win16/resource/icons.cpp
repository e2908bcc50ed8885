/*
 * Hands out handles for decoded icons and cursors and repaints windows when a late picture
 * arrives. Loading goes through one cache of keys to handles. An awaited icon gathers the places
 * where it was drawn, and each fill repaints them until settle() drops the list.
 */
#include "resource/icons.h"

#include <memory>

#include "core/platform.h"
#include "icon_file.h"
#include "resource/resources.h"

namespace win16 {

HandleValue IconService::addIcon(IconImage image) {
    return icons_.add(std::make_unique<IconImage>(std::move(image)));
}

HandleValue IconService::addAwaitedIcon(IconImage placeholder) {
    HandleValue handle = addIcon(std::move(placeholder));
    // Creates the empty list whose presence marks the icon as awaited; without it noteDrawn()
    // would ignore every drawing.
    if (handle) awaited_[handle];
    return handle;
}

void IconService::noteDrawn(HandleValue hicon, HandleValue hwnd, const Rect& clientRect) {
    auto it = awaited_.find(hicon);
    if (it == awaited_.end()) return;
    for (const auto& [window, rect] : it->second) {
        if (window == hwnd && rect == clientRect) return;  // a window repainting the same place
    }
    it->second.emplace_back(hwnd, clientRect);
}

void IconService::fill(HandleValue hicon, IconImage image) {
    if (IconImage* icon = icons_.get(hicon)) {
        // The assignment below replaces the whole image, so the detail moves over first;
        // fillDetail() may have run before fill().
        image.detail = std::move(icon->detail);
        *icon = std::move(image);
    }
    repaintWhereDrawn(hicon);
}

void IconService::fillDetail(HandleValue hicon, IconImage detail) {
    if (IconImage* icon = icons_.get(hicon))
        icon->detail = std::make_shared<const IconImage>(std::move(detail));
    repaintWhereDrawn(hicon);
}

void IconService::repaintWhereDrawn(HandleValue hicon) {
    auto it = awaited_.find(hicon);
    if (it == awaited_.end()) return;
    // The list is kept, so a later fill or detail repaints the same places again.
    for (const auto& [window, rect] : it->second)
        if (repaint_) repaint_(window, rect);
}

std::optional<std::uint32_t> IconService::remembered(const std::string& key) const {
    auto it = shared_.find(key);
    if (it == shared_.end()) return std::nullopt;
    return it->second;
}

HandleValue IconService::loadIcon(HandleValue instance, const char* name) {
    return load(instance, name, false);
}

HandleValue IconService::loadCursor(HandleValue instance, const char* name) {
    return load(instance, name, true);
}

HandleValue IconService::load(HandleValue instance, const char* name, bool wantCursor) {
    // Must precede the cache: the key tells only zero from nonzero instances, so a bad handle
    // could otherwise get a remembered program image.
    std::optional<ResourceOwner> owner = resourceOwner(platform_, instance);
    if (!owner) return 0;
    ResourceName resource = ResourceName::from(name);
    // Icon 5 of the program becomes "icon:program:#5", apart from a cursor or system resource of
    // the same name.
    std::string key = std::string(wantCursor ? "cursor:" : "icon:") +
                      (instance ? "program:" : "system:") + resource.key();
    if (auto known = remembered(key)) return *known;

    ResourceType type = wantCursor ? ResourceType::Cursor : ResourceType::Icon;
    auto bytes = platform_.resources().find(*owner, type, resource);
    if (!bytes) return 0;
    auto image = decodeIconFile(*bytes, wantCursor ? IconFileType::Cursor : IconFileType::Icon);
    if (!image) return 0;
    auto& table = wantCursor ? cursors_ : icons_;
    HandleValue handle = table.add(std::make_unique<IconImage>(std::move(*image)));
    // Only successes are remembered, so a failed load is tried afresh next time.
    if (handle) remember(key, handle);
    return handle;
}

}  // namespace win16
