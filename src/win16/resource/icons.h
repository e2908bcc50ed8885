// Icons and cursors: the handle tables behind LoadIcon, LoadCursor and ExtractIcon.
//
// Every icon and cursor that the program gets is shared: loading the same resource again, or
// extracting the same icon from an unchanged file, gives the same handle, so loading without
// releasing costs nothing. Shared images live as long as the platform. DestroyCursor on one
// succeeds and leaves it alive, since other holders may still use it (the same rule as for
// shared cursors on the original platform); a later LoadCursor of the same name gives the
// same, still valid handle.
//
// LoadIcon and LoadCursor take the program's resources for the program's instance handle and
// the platform's own (the system cursors, by number) for no instance.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "bitmap.h"
#include "handles.h"

namespace win16 {

class Platform;

class IconService {
  public:
    explicit IconService(Platform& platform) : platform_(platform) {}

    // The image of an icon handle (HICON) or cursor handle (HCURSOR); nullptr when stale,
    // of the wrong kind, or one of the non-icon values 0 and 1.
    const IconImage* icon(HandleValue hicon) const { return icons_.get(hicon); }
    const IconImage* cursor(HandleValue hcursor) const { return cursors_.get(hcursor); }

    // The icon or cursor resource `name` (text, any case, or a MAKEINTRESOURCE id) of
    // `instance` (0: the platform's own); 0 when there is none or it cannot be decoded.
    HandleValue loadIcon(HandleValue instance, const char* name);
    HandleValue loadCursor(HandleValue instance, const char* name);
    // True for a live cursor, which stays alive (see above); false for a bad handle.
    bool destroyCursor(HandleValue hcursor) const { return cursor(hcursor) != nullptr; }

    // New icon handles for images that others make (ExtractIcon); 0 when the table is full.
    HandleValue addIcon(IconImage image);

    // An icon whose picture is still being made (an SVG drawing): it shows `placeholder` until
    // fill() gives its picture, which every window that drew it meanwhile is asked to paint
    // again, at the place it drew it (noteDrawn). The program holds one handle throughout, as
    // a program of its era holds the icon that ExtractIcon gave.
    HandleValue addAwaitedIcon(IconImage placeholder);
    void noteDrawn(HandleValue hicon, HandleValue hwnd, const Rect& clientRect);
    // The picture, keeping the detail the icon has; the detail (IconImage::detail). Each asks
    // the windows that drew the icon to paint it again. settle() ends the waiting.
    void fill(HandleValue hicon, IconImage image);
    void fillDetail(HandleValue hicon, IconImage detail);
    void settle(HandleValue hicon) { awaited_.erase(hicon); }
    bool awaited(HandleValue hicon) const { return awaited_.contains(hicon); }
    // Who repaints a window's rectangle that drew an awaited icon once it is filled in: the
    // window manager, for its lifetime.
    using RepaintHook = std::function<void(HandleValue hwnd, const Rect& clientRect)>;
    void onRepaint(RepaintHook hook) { repaint_ = std::move(hook); }

    // Results remembered under a key, so that the same source gives the same answer again.
    std::optional<std::uint32_t> remembered(const std::string& key) const;
    void remember(const std::string& key, std::uint32_t value) { shared_[key] = value; }

  private:
    HandleValue load(HandleValue instance, const char* name, bool wantCursor);

    Platform& platform_;
    RepaintHook repaint_;
    HandleTable<IconImage> icons_{HandleKind::Icon};
    HandleTable<IconImage> cursors_{HandleKind::Cursor};
    std::map<std::string, std::uint32_t> shared_;
    // The windows, and where in their client areas, that drew each awaited icon.
    std::map<HandleValue, std::vector<std::pair<HandleValue, Rect>>> awaited_;

    void repaintWhereDrawn(HandleValue hicon);
};

}  // namespace win16
