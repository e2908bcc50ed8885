// The seat's data device: text/uri-list drops from other programs, taken as files (file URIs
// only, the copy action) at the point of the drop, and the selection, which serves the edit
// fields' clipboard as text. A dropped list is read as it comes, while the loop waits on: the
// dragging program may be slow or hang, and the dock answers meanwhile. The dragging program
// hears that its files were copied only when the platform took them.
#pragma once

#include <wayland-client.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <set>
#include <string>

#include "backend.h"
#include "unique_fd.h"
#include "wayland_display.h"

namespace win16::wayland {

class Surface;

class DataDevice {
  public:
    DataDevice(Display& display, int scale, std::function<Surface*(wl_surface*)> surfaceOf,
               std::function<void(Event)> push, Clock& clock);
    ~DataDevice();
    DataDevice(const DataDevice&) = delete;
    DataDevice& operator=(const DataDevice&) = delete;

    void bindSeat(wl_seat* seat);
    // `serial`: the latest input event's, which the compositor asks of a selection's owner.
    void setClipboardText(std::string utf8, std::uint32_t serial);
    // Asks `giveUp()` as it waits for the owner's text, and stops when it says so.
    std::optional<std::string> clipboardText(const std::function<bool()>& giveUp);

    // The dropped list still coming: the descriptor to wait on (-1: none) and when the read
    // gives it up.
    int dropFd() const { return dropping_ ? dropping_->pipe.get() : -1; }
    std::optional<Millis> dropDeadline() const;
    // Reads what came of the list; once it is whole, its files are a Drop event.
    void continueDrop();
    // The platform's answer to that Drop event: finished (a copy) when taken, else refused.
    void answerDrop(bool taken);

    // Listener entry points.
    void onOffer(wl_data_offer* offer);
    void onMimeType(wl_data_offer* offer, const char* type);
    void onEnter(std::uint32_t serial, wl_surface* surface, wl_fixed_t x, wl_fixed_t y,
                 wl_data_offer* offer);
    void onLeave();
    void onMotion(wl_fixed_t x, wl_fixed_t y);
    void onDrop();
    void onSelection(wl_data_offer* offer);
    void onSend(const char* type, int fd);
    void onSourceCancelled();

  private:
    std::optional<std::string> receive(wl_data_offer* offer, const char* type,
                                       const std::function<bool()>& giveUp);
    void forgetOffer(wl_data_offer*& offer);
    void endDrop(bool whole);

    Display& display_;
    int scale_;
    std::function<Surface*(wl_surface*)> surfaceOf_;
    std::function<void(Event)> push_;
    Clock& clock_;
    wl_data_device* device_ = nullptr;

    wl_data_offer* newest_ = nullptr;  // the latest offer, whose types are still arriving
    std::set<std::string> newestTypes_;
    wl_data_offer* drag_ = nullptr;
    std::set<std::string> dragTypes_;
    Surface* dragTarget_ = nullptr;
    Point dragAt_;
    wl_data_offer* selection_ = nullptr;
    std::set<std::string> selectionTypes_;

    struct Dropping {
        wl_data_offer* offer = nullptr;  // its own now, no longer the drag's
        SurfaceId surface = 0;
        Point at;
        UniqueFd pipe;
        std::string text;
        Millis deadline = 0;
    };
    std::optional<Dropping> dropping_;
    wl_data_offer* answering_ =
        nullptr;  // a dropped list given to the platform, awaiting its answer

    wl_data_source* source_ = nullptr;
    std::string owned_;
};

}  // namespace win16::wayland
