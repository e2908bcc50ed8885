// Test harness: the test's own Wayland client of a sway session. It plays the user's devices
// (one virtual pointer and one virtual keyboard, alive as long as the client, as a real
// user's are), reads what an output shows through screencopy, and shows windows of another
// program, from which it can start drags.
#pragma once

#include <linux/input-event-codes.h>
#include <wayland-client.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "sway_session.h"
#include "virtual-keyboard-unstable-v1-client-protocol.h"
#include "wlr-screencopy-unstable-v1-client-protocol.h"
#include "wlr-virtual-pointer-unstable-v1-client-protocol.h"
#include "xdg-output-unstable-v1-client-protocol.h"
#include "xdg-shell-client-protocol.h"

namespace e2e {

struct TestOutput {
    wl_output* output = nullptr;
    zxdg_output_v1* xdgOutput = nullptr;
    std::uint32_t globalName = 0;
    std::string name;
    LogicalRect logical;
    int scale = 1;
};

// 0x00RRGGBB pixels of an output, in its buffer's pixels (N per logical pixel at scale N).
struct Screenshot {
    int width = 0, height = 0;
    std::vector<std::uint32_t> pixels;
    std::uint32_t at(int x, int y) const { return pixels[static_cast<std::size_t>(y) * width + x]; }
};

class TestWindow;

class TestClient {
  public:
    // Throws when the session does not offer what the harness needs.
    explicit TestClient(const SwaySession& session);
    ~TestClient();
    TestClient(const TestClient&) = delete;
    TestClient& operator=(const TestClient&) = delete;

    // Waits until the compositor has handled every request sent so far, and so has sent
    // whatever those requests made it send to other clients too.
    void roundtrip();
    // Handles events for `millis`, or until `done` holds.
    bool dispatchUntil(const std::function<bool()>& done, int millis = 5000);

    // The outputs as last announced (roundtrip() first after one came or went).
    const std::vector<std::unique_ptr<TestOutput>>& outputs() const { return outputs_; }
    const TestOutput* output(const std::string& name) const;

    // --- The pointer, in the layout's logical coordinates -----------------------------
    void movePointer(int x, int y);
    void pressButton(unsigned button, bool down);  // BTN_LEFT, BTN_RIGHT
    void click(int x, int y, unsigned button = BTN_LEFT);
    void doubleClick(int x, int y);
    // Moves in `steps` even steps, a few milliseconds apart.
    void glidePointer(int fromX, int fromY, int toX, int toY, int steps = 8);

    // --- The keyboard: evdev key codes (KEY_ESC ...), a US layout ------------------------
    void pressKey(unsigned key, bool down);
    void tapKey(unsigned key);

    // What the output shows now.
    Screenshot capture(const std::string& outputName);

    wl_display* display() const { return display_; }
    wl_compositor* compositor() const { return compositor_; }
    wl_shm* shm() const { return shm_; }
    xdg_wm_base* wmBase() const { return wmBase_; }
    wl_seat* seat() const { return seat_; }
    wl_data_device_manager* dataDeviceManager() const { return dataDeviceManager_; }
    wl_pointer* pointer() const { return pointer_; }
    wl_keyboard* keyboard() const { return keyboard_; }

    // The window under the seat's pointer and keyboard focus among this client's own, with
    // the serial of the latest press on it.
    TestWindow* pointerWindow() const { return pointerWindow_; }
    TestWindow* keyboardWindow() const { return keyboardWindow_; }
    std::uint32_t lastPressSerial() const { return lastPressSerial_; }

    // Listener entry points; not for tests.
    void onGlobal(wl_registry* registry, std::uint32_t name, const char* interface,
                  std::uint32_t version);
    void onGlobalRemove(std::uint32_t name);
    void onCapabilities(std::uint32_t caps);
    void onPointerEnter(wl_surface* surface);
    void onPointerLeave();
    void onButton(std::uint32_t serial, std::uint32_t button, std::uint32_t state);
    void onKeyboardEnter(wl_surface* surface);
    void onKeyboardLeave();
    void onKey(std::uint32_t key, std::uint32_t state);
    std::vector<TestWindow*> windows;  // registered by each TestWindow

  private:
    std::uint32_t nextTime() { return time_ += 7; }
    void sendKeymap();
    TestWindow* windowOf(wl_surface* surface) const;

    wl_display* display_ = nullptr;
    wl_registry* registry_ = nullptr;
    wl_compositor* compositor_ = nullptr;
    wl_shm* shm_ = nullptr;
    wl_seat* seat_ = nullptr;
    wl_pointer* pointer_ = nullptr;
    wl_keyboard* keyboard_ = nullptr;
    wl_data_device_manager* dataDeviceManager_ = nullptr;
    xdg_wm_base* wmBase_ = nullptr;
    zxdg_output_manager_v1* outputManager_ = nullptr;
    zwlr_virtual_pointer_manager_v1* pointerManager_ = nullptr;
    zwp_virtual_keyboard_manager_v1* keyboardManager_ = nullptr;
    zwlr_screencopy_manager_v1* screencopy_ = nullptr;
    zwlr_virtual_pointer_v1* virtualPointer_ = nullptr;
    zwp_virtual_keyboard_v1* virtualKeyboard_ = nullptr;
    std::vector<std::unique_ptr<TestOutput>> outputs_;
    std::uint32_t time_ = 1000;
    int pointerX_ = 0, pointerY_ = 0;
    TestWindow* pointerWindow_ = nullptr;
    TestWindow* keyboardWindow_ = nullptr;
    std::uint32_t lastPressSerial_ = 0;
};

// A toplevel window of another program, played by the test's client: its title and app_id,
// filled with one colour, counting the input it gets. sway tiles it.
class TestWindow {
  public:
    TestWindow(TestClient& client, const std::string& title, const std::string& appId,
               std::uint32_t rgb = 0x3060C0);
    ~TestWindow();
    TestWindow(const TestWindow&) = delete;
    TestWindow& operator=(const TestWindow&) = delete;

    wl_surface* surface() const { return surface_; }
    bool configured() const { return width_ > 0; }
    int width() const { return width_; }
    int height() const { return height_; }
    bool activated() const { return activated_; }
    std::vector<std::uint32_t> presses;  // buttons pressed on it
    std::vector<std::uint32_t> keys;     // keys pressed while it had the focus

    // Starts dragging `uris` as text/uri-list, the copy action, from a press on this window
    // (the button still down); the drop lands wherever the button is released. Unanswered,
    // the window takes the request for the list and never sends it, as a program that hangs.
    void startDrag(const std::string& uris, bool answered = true);
    // Whether the drop was taken (dnd_finished) or refused (cancelled); nothing yet.
    std::optional<bool> dropOutcome() const { return dropOutcome_; }
    // How often a target asked for the dragged data.
    int sends() const { return sends_; }

    // Listener entry points; not for tests.
    void onConfigure(int width, int height, bool activated);
    void onSurfaceConfigure(std::uint32_t serial);
    void onSend(int fd);
    // The first word holds: wlroots 0.15 cancels a source even after its drop was finished.
    void onDragEnd(bool accepted) {
        if (!dropOutcome_) dropOutcome_ = accepted;
    }
    void keepOffer(wl_data_offer* offer) { offers_.push_back(offer); }

  private:
    void paint();

    TestClient& client_;
    std::uint32_t rgb_;
    wl_surface* surface_ = nullptr;
    xdg_surface* xdgSurface_ = nullptr;
    xdg_toplevel* toplevel_ = nullptr;
    wl_buffer* buffer_ = nullptr;
    int width_ = 0, height_ = 0;
    int pendingWidth_ = 0, pendingHeight_ = 0;
    bool activated_ = false;
    wl_data_device* dataDevice_ = nullptr;
    wl_data_source* source_ = nullptr;
    std::vector<wl_data_offer*> offers_;
    std::string dragged_;
    bool answered_ = true;
    std::vector<int> held_;  // the requests left unanswered, closed with the window
    std::optional<bool> dropOutcome_;
    int sends_ = 0;
};

// An anonymous shared-memory file of `size` bytes; -1 on failure.
int sharedMemoryFile(std::size_t size);

}  // namespace e2e
