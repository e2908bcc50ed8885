// A dock-like window on the headless backend and the drag step that the dock performs on
// every pointer move while a slot floats under the cursor: the screen under the new square
// saved, the old background laid over it, the floating face composed off screen, shown at
// its new place, the old square restored, and what was drawn presented as the loop goes idle.
// Shared by the drag benchmark and the allocation test, so both measure the same calls.
#pragma once

#include <optional>
#include <string>

#include "backend/backend_choice.h"
#include "core/platform.h"
#include "gdi/gdi.h"
#include "headless_backend.h"
#include "resource/icons.h"
#include "win16.h"

namespace win16::test {

class DragScene {
  public:
    static constexpr int kSquare = 38;
    static constexpr int kDockWidth = 1024;

    // At `scale` the display shows every pixel as a scale x scale square.
    explicit DragScene(int scale = 1) {
        std::string error;
        std::unique_ptr<HeadlessBackend> backend =
            HeadlessBackend::create(headlessOptions(settings(scale)), error);
        headless_ = backend.get();
        platform_.emplace(settings(scale), std::move(backend));
        WNDCLASS wc{};
        wc.lpfnWndProc = &DefWindowProc;
        wc.lpszClassName = "DragScene";
        RegisterClass(&wc);
        hwnd_ = CreateWindow("DragScene", "", WS_POPUP | WS_BORDER | WS_VISIBLE, 0, 728, kDockWidth,
                             kSquare + 2, nullptr, nullptr, nullptr, nullptr);
        makeBuffers();
        platform_->onIdle();
    }
    ~DragScene() {
        for (HDC dc : {hdcUnderIcon_, hdcNewUnderIcon_, hdcTmp_}) DeleteDC(dc);
        for (HBITMAP bm : {hbmUnderIcon_, hbmNewUnderIcon_, hbmTmp_, hBlank_}) DeleteObject(bm);
        DestroyWindow(hwnd_);
    }
    DragScene(const DragScene&) = delete;
    DragScene& operator=(const DragScene&) = delete;

    // The floating slot set up under (x, y), client coordinates, as the first move does.
    void pickUp(int x, int y) {
        oldX_ = x;
        oldY_ = y;
        HDC hdc = GetWindowDC(hwnd_);
        BitBlt(hdcUnderIcon_, 0, 0, kSquare, kSquare, hdc, x - 19, y - 19, SRCCOPY);
        drawBitmap(hdc, hBlank_, x - 19, y - 19);
        DrawIcon(hdc, x - 16, y - 16, hIcon_);
        ReleaseDC(hwnd_, hdc);
        platform_->onIdle();
    }

    // One drag step to (newX, newY), then the loop's idle work.
    void step(int newX, int newY) {
        HDC hdc = GetWindowDC(hwnd_);
        BitBlt(hdcNewUnderIcon_, 0, 0, kSquare, kSquare, hdc, newX - 19, newY - 19, SRCCOPY);
        BitBlt(hdcNewUnderIcon_, oldX_ - newX, oldY_ - newY, kSquare, kSquare, hdcUnderIcon_, 0, 0,
               SRCCOPY);
        drawBitmap(hdcTmp_, hBlank_, 0, 0);
        DrawIcon(hdcTmp_, 3, 3, hIcon_);
        drawBitmap(hdcUnderIcon_, hBlank_, newX - oldX_, newY - oldY_);
        DrawIcon(hdcUnderIcon_, newX - oldX_ + 3, newY - oldY_ + 3, hIcon_);
        BitBlt(hdc, newX - 19, newY - 19, kSquare, kSquare, hdcTmp_, 0, 0, SRCCOPY);
        BitBlt(hdc, oldX_ - 19, oldY_ - 19, kSquare, kSquare, hdcUnderIcon_, 0, 0, SRCCOPY);
        BitBlt(hdcUnderIcon_, 0, 0, kSquare, kSquare, hdcNewUnderIcon_, 0, 0, SRCCOPY);
        oldX_ = newX;
        oldY_ = newY;
        ReleaseDC(hwnd_, hdc);
        platform_->onIdle();
    }

    HeadlessBackend& headless() { return *headless_; }
    HWND window() const { return hwnd_; }

  private:
    static Settings settings(int scale) {
        Settings s;
        s.headlessScreen = {kDockWidth * scale, 768 * scale};
        s.scale = scale;
        return s;
    }

    void makeBuffers() {
        HDC hdc = GetWindowDC(hwnd_);
        hbmUnderIcon_ = CreateCompatibleBitmap(hdc, kSquare, kSquare);
        hbmNewUnderIcon_ = CreateCompatibleBitmap(hdc, kSquare, kSquare);
        hbmTmp_ = CreateCompatibleBitmap(hdc, kSquare, kSquare);
        hdcUnderIcon_ = CreateCompatibleDC(hdc);
        hdcNewUnderIcon_ = CreateCompatibleDC(hdc);
        hdcTmp_ = CreateCompatibleDC(hdc);
        ReleaseDC(hwnd_, hdc);
        SelectObject(hdcUnderIcon_, hbmUnderIcon_);
        SelectObject(hdcNewUnderIcon_, hbmNewUnderIcon_);
        SelectObject(hdcTmp_, hbmTmp_);
        hBlank_ = fromValue<HBITMAP>(
            platform_->gdi().addBitmap(Bitmap(kSquare, kSquare, rgb(192, 192, 192))));
        IconImage icon{Bitmap(32, 32, rgb(0, 0, 255)), std::vector<std::uint8_t>(32 * 32, 0), {}};
        for (int i = 0; i < 32; ++i) icon.mask[static_cast<std::size_t>(i * 33)] = 1;
        hIcon_ = fromValue<HICON>(platform_->icons().addIcon(std::move(icon)));
    }

    // The dock's own way of showing a bitmap: a memory context made and freed around one copy.
    static void drawBitmap(HDC hdc, HBITMAP bitmap, int x, int y) {
        HDC hdcMem = CreateCompatibleDC(hdc);
        SelectObject(hdcMem, bitmap);
        SetMapMode(hdcMem, GetMapMode(hdc));
        BITMAP bm{};
        GetObject(bitmap, sizeof(BITMAP), &bm);
        POINT size{bm.bmWidth, bm.bmHeight};
        DPtoLP(hdc, &size, 1);
        POINT origin{0, 0};
        DPtoLP(hdcMem, &origin, 1);
        BitBlt(hdc, x, y, size.x, size.y, hdcMem, origin.x, origin.y, SRCCOPY);
        DeleteDC(hdcMem);
    }

    std::optional<Platform> platform_;
    HeadlessBackend* headless_ = nullptr;
    HWND hwnd_ = nullptr;
    HBITMAP hbmUnderIcon_ = nullptr, hbmNewUnderIcon_ = nullptr, hbmTmp_ = nullptr;
    HBITMAP hBlank_ = nullptr;
    HDC hdcUnderIcon_ = nullptr, hdcNewUnderIcon_ = nullptr, hdcTmp_ = nullptr;
    HICON hIcon_ = nullptr;
    int oldX_ = 0;
    int oldY_ = 0;
};

}  // namespace win16::test
