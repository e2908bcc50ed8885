// GDI objects: device contexts, bitmaps and brushes, and the drawing calls on them.
//
// Every object lives in a typed handle table and every call checks its handles, so a stale
// or foreign handle fails the call. The rules the program relies on:
// - A memory context starts with a shared 1 × 1 stock bitmap selected, as on the original
//   platform; drawing into that one is discarded. A bitmap is selected into at most one
//   context at a time, and a selected bitmap cannot be deleted. Deleting a memory context
//   ends its selection; the bitmap lives on.
// - Window contexts (Window, Client, Paint) hold only the window; they ask the window
//   manager for their target at every call, and report the pixels each call wrote with
//   WindowManager::markDirty (one bounding rectangle per call).
// - Stock objects (the five stock brushes, the default bitmap) survive DeleteObject, which
//   reports success for them.
// - Mapping modes: MM_TEXT (one logical unit is one pixel, y downwards) is the only real
//   mode. The other modes (2 to 8) are accepted and remembered so that GetMapMode reports
//   them, but they map exactly like MM_TEXT.
#pragma once

#include <memory>
#include <optional>
#include <vector>

#include "bitmap.h"
#include "gdi/draw_target.h"
#include "gdi/window_surfaces.h"
#include "handles.h"

namespace win16 {

class Platform;

class Gdi {
  public:
    explicit Gdi(Platform& platform);
    ~Gdi();
    Gdi(const Gdi&) = delete;
    Gdi& operator=(const Gdi&) = delete;

    // The windows that window contexts draw on, from the window manager's start to its end.
    void attachWindows(WindowSurfaces* windows) { windows_ = windows; }

    // --- Objects -----------------------------------------------------------------------
    // A new bitmap object holding `pixels`; its handle value (HBITMAP), 0 on failure.
    HandleValue addBitmap(Bitmap pixels);
    // The pixels of a bitmap object (HBITMAP), nullptr for a bad handle.
    const Bitmap* bitmap(HandleValue hbitmap) const;
    // A new brush of one colour (HBRUSH).
    HandleValue addBrush(Pixel color);
    // The stock brush WHITE_BRUSH … BLACK_BRUSH, 0 for any other index.
    HandleValue stockBrush(int index) const;
    // The colour of a brush (HBRUSH), or nothing for a bad handle.
    std::optional<Pixel> brushColor(HandleValue hbrush) const;
    // A black 32-bit bitmap of cx × cy for a valid context; 0 for a bad context or size.
    HandleValue createCompatibleBitmap(HandleValue hdc, int cx, int cy);
    // Width and height of a bitmap object.
    std::optional<Size> bitmapSize(HandleValue hbitmap) const;
    // False for a bad handle and for a bitmap still selected into a context.
    bool deleteObject(HandleValue object);

    // --- Contexts ----------------------------------------------------------------------
    // A memory context; `compatible` may be 0 (the display) or any live context.
    HandleValue createMemoryDc(HandleValue compatible);
    bool deleteDc(HandleValue hdc);  // memory contexts only
    // A device context drawing on window `hwnd`; for DcKind::Paint clipped to `paintClip`
    // (client coordinates). Its handle value (HDC), 0 for a bad window.
    HandleValue createWindowDc(HandleValue hwnd, DcKind kind, Region paintClip);
    // Frees a window or paint context; false for a bad handle.
    bool releaseDc(HandleValue hdc);
    // ReleaseDC: frees a Window or Client context of `hwnd`; false otherwise.
    bool releaseWindowDc(HandleValue hwnd, HandleValue hdc);
    bool isDc(HandleValue hdc) const;
    // Selects a bitmap (memory contexts only) or a brush; returns the object it replaces,
    // 0 on failure.
    HandleValue selectObject(HandleValue hdc, HandleValue object);
    // The previous mode, 0 for a bad context or a mode outside 1 to 8.
    int setMapMode(HandleValue hdc, int mode);
    int mapMode(HandleValue hdc) const;  // 0 for a bad context
    // The target that a device context (HDC) draws to now, or nothing for a bad handle.
    std::optional<DrawTarget> target(HandleValue hdc);

    // --- Drawing -----------------------------------------------------------------------
    // SRCCOPY: pixels outside the source's area or the destination's clip are not written.
    bool bitBlt(HandleValue dst, Point to, Size size, HandleValue src, Point from);
    bool fillRect(HandleValue hdc, const Rect& rect, HandleValue hbrush);
    // DrawIcon through the icon service; false for a bad context or icon.
    bool drawIcon(HandleValue hdc, Point at, HandleValue hicon);
    bool drawIconImage(HandleValue hdc, Point at, const IconImage& icon);
    // The window manager's erase: fills `region` (the target's logical coordinates) with a
    // brush's colour, clipped to the target, and reports the pixels it wrote.
    bool eraseRegion(const DrawTarget& target, const Region& region, HandleValue hbrush);
    // Reports `pixels` (bitmap pixels of `target`) as changed when the target is a window.
    void reportDrawn(const DrawTarget& target, const Rect& pixels);

  private:
    struct BitmapObject;
    struct BrushObject;
    struct DcObject;
    class Resolved;

    void aim(DcObject& dc, HandleValue hbitmap);
    Rect sourceArea(const DcObject& dc, const DrawTarget& target) const;
    HandleValue selectBitmap(DcObject& dc, HandleValue hdc, HandleValue hbitmap);
    HandleValue selectBrush(DcObject& dc, HandleValue hbrush);
    std::unique_ptr<DcObject> newDc();
    bool freeDc(HandleValue hdc);

    Platform& platform_;
    WindowSurfaces* windows_ = nullptr;
    HandleTable<BitmapObject> bitmaps_;
    HandleTable<BrushObject> brushes_;
    HandleTable<DcObject> dcs_;
    // Records of freed contexts, kept for the next ones: the contexts that a drag step gets
    // and frees cost no allocation.
    std::vector<std::unique_ptr<DcObject>> spareDcs_;
    HandleValue stockBrushes_[5] = {};
    HandleValue stockBitmap_ = 0;
};

}  // namespace win16
