/*
 * Takes file drops from other programs and trades text through the clipboard, both as Wayland data
 * offers. An offer and its MIME types arrive first; a later enter or selection event then names it
 * as the drag's or the clipboard's. A drop moves the drag's offer into a pending transfer, which
 * continueDrop() feeds until the list ends or times out, and answerDrop() settles the result.
 * Clipboard reads instead block the caller for a bounded time. Several members may hold one offer
 * at once, so releasing it has to clear its aliases.
 */
#include "wayland_data.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <chrono>

#include "uri_list.h"
#include "wayland_surface.h"

namespace win16::wayland {

namespace {

constexpr char kUriList[] = "text/uri-list";
// In order of preference: clipboardText() requests the first of these that the owner offers, while
// setClipboardText() offers all three for the same bytes.
constexpr const char* kTextTypes[] = {"text/plain;charset=utf-8", "UTF8_STRING", "text/plain"};
constexpr int kReceiveMillis = 2000;
constexpr int kRecheckMillis = 20;  // how often a wait for the clipboard asks to give up
// 16 MiB, or 16777216 bytes; a longer transfer yields nothing rather than a cut-off text.
constexpr std::size_t kMaxReceived = 16 << 20;

const wl_data_offer_listener kOffer = {
    [](void* data, wl_data_offer* offer, const char* type) {
        static_cast<DataDevice*>(data)->onMimeType(offer, type);
    },
    [](void*, wl_data_offer*, std::uint32_t) {},
    [](void*, wl_data_offer*, std::uint32_t) {},
};

const wl_data_device_listener kDevice = {
    [](void* data, wl_data_device*, wl_data_offer* offer) {
        static_cast<DataDevice*>(data)->onOffer(offer);
    },
    [](void* data, wl_data_device*, std::uint32_t serial, wl_surface* surface, wl_fixed_t x,
       wl_fixed_t y, wl_data_offer* offer) {
        static_cast<DataDevice*>(data)->onEnter(serial, surface, x, y, offer);
    },
    [](void* data, wl_data_device*) { static_cast<DataDevice*>(data)->onLeave(); },
    [](void* data, wl_data_device*, std::uint32_t, wl_fixed_t x, wl_fixed_t y) {
        static_cast<DataDevice*>(data)->onMotion(x, y);
    },
    [](void* data, wl_data_device*) { static_cast<DataDevice*>(data)->onDrop(); },
    [](void* data, wl_data_device*, wl_data_offer* offer) {
        static_cast<DataDevice*>(data)->onSelection(offer);
    },
};

const wl_data_source_listener kSource = {
    [](void*, wl_data_source*, const char*) {},
    [](void* data, wl_data_source*, const char* type, std::int32_t fd) {
        static_cast<DataDevice*>(data)->onSend(type, fd);
    },
    [](void* data, wl_data_source*) { static_cast<DataDevice*>(data)->onSourceCancelled(); },
    [](void*, wl_data_source*) {},
    [](void*, wl_data_source*) {},
    [](void*, wl_data_source*, std::uint32_t) {},
};

}  // namespace

DataDevice::DataDevice(Display& display, int scale, std::function<Surface*(wl_surface*)> surfaceOf,
                       std::function<void(Event)> push, Clock& clock)
    : display_(display),
      scale_(scale),
      surfaceOf_(std::move(surfaceOf)),
      push_(std::move(push)),
      clock_(clock) {}

DataDevice::~DataDevice() {
    // These two own offers that the three members below no longer point to. Those three may share
    // one, and forgetOffer() clears the aliases, so it is destroyed once.
    if (dropping_) wl_data_offer_destroy(dropping_->offer);
    if (answering_) wl_data_offer_destroy(answering_);
    forgetOffer(newest_);
    forgetOffer(drag_);
    forgetOffer(selection_);
    if (source_) wl_data_source_destroy(source_);
    if (device_) wl_data_device_destroy(device_);
}

void DataDevice::bindSeat(wl_seat* seat) {
    if (device_ || !display_.dataDevices) return;
    device_ = wl_data_device_manager_get_data_device(display_.dataDevices, seat);
    wl_data_device_add_listener(device_, &kDevice, this);
}

void DataDevice::forgetOffer(wl_data_offer*& offer) {
    if (!offer) return;
    // One offer may be the newest and the drag's or the selection's at once.
    wl_data_offer* gone = offer;
    if (newest_ == gone) newest_ = nullptr;
    if (drag_ == gone) drag_ = nullptr;
    if (selection_ == gone) selection_ = nullptr;
    wl_data_offer_destroy(gone);
    offer = nullptr;
}

void DataDevice::onOffer(wl_data_offer* offer) {
    // An offer that came and was used for nothing goes when the next one comes.
    if (newest_ && newest_ != drag_ && newest_ != selection_ && newest_ != answering_ &&
        !(dropping_ && newest_ == dropping_->offer))
        wl_data_offer_destroy(newest_);
    newest_ = offer;
    newestTypes_.clear();
    wl_data_offer_add_listener(offer, &kOffer, this);
}

void DataDevice::onMimeType(wl_data_offer* offer, const char* type) {
    if (offer == newest_) newestTypes_.insert(type);
    if (offer == drag_) dragTypes_.insert(type);
    if (offer == selection_) selectionTypes_.insert(type);
}

void DataDevice::onEnter(std::uint32_t serial, wl_surface* surface, wl_fixed_t x, wl_fixed_t y,
                         wl_data_offer* offer) {
    if (drag_ && drag_ != offer) forgetOffer(drag_);
    drag_ = offer;
    // The types were gathered under newest_ before this event, so they are copied now; an offer
    // that is not the newest starts with none.
    dragTypes_ = offer == newest_ ? newestTypes_ : std::set<std::string>{};
    dragTarget_ = surfaceOf_(surface);
    onMotion(x, y);
    if (!offer) return;
    bool files = dragTarget_ && dragTypes_.count(kUriList);
    wl_data_offer_accept(offer, serial, files ? kUriList : nullptr);
    // Actions came with version 3 of the protocol; sending this request to an older offer would be
    // a protocol error.
    if (wl_data_offer_get_version(offer) >= 3)
        wl_data_offer_set_actions(
            offer,
            files ? WL_DATA_DEVICE_MANAGER_DND_ACTION_COPY : WL_DATA_DEVICE_MANAGER_DND_ACTION_NONE,
            WL_DATA_DEVICE_MANAGER_DND_ACTION_COPY);
}

void DataDevice::onLeave() {
    forgetOffer(drag_);
    dragTarget_ = nullptr;
}

void DataDevice::onMotion(wl_fixed_t x, wl_fixed_t y) {
    if (!dragTarget_) return;
    const Rect& frame = dragTarget_->frame();
    // The event's coordinates are relative to the surface and unscaled: with scale 2 and
    // frame.left 100, x = 12.5 gives 100 + 25 = 125. Scaling comes before the cast, so the half is
    // not lost.
    dragAt_ = {frame.left + static_cast<int>(wl_fixed_to_double(x) * scale_),
               frame.top + static_cast<int>(wl_fixed_to_double(y) * scale_)};
}

void DataDevice::onDrop() {
    if (!drag_ || !dragTarget_ || !dragTypes_.count(kUriList)) {
        onLeave();
        return;
    }
    endDrop(false);  // a list that never came whole makes way for the next
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0) {
        onLeave();
        return;
    }
    // continueDrop() reads until the pipe is empty, and on a blocking descriptor that last read
    // would stall the event loop.
    fcntl(fds[0], F_SETFL, O_NONBLOCK);
    wl_data_offer_receive(drag_, kUriList, fds[1]);
    // The request carries its own duplicate of the write end. This one has to go, or the read
    // would never see end of file.
    close(fds[1]);
    // Unflushed, the request could sit in the client's buffer while the deadline runs.
    wl_display_flush(display_.display());
    dropping_ = Dropping{.offer = drag_,
                         .surface = dragTarget_->id(),
                         .at = dragAt_,
                         .pipe = UniqueFd(fds[0]),
                         .deadline = clock_.now() + kReceiveMillis};
    // The offer belongs to dropping_ from here. Both pointers to it are cleared first, so that
    // onLeave() resets the target without destroying the offer being read.
    if (newest_ == drag_) newest_ = nullptr;
    drag_ = nullptr;
    onLeave();
}

std::optional<Millis> DataDevice::dropDeadline() const {
    if (!dropping_) return std::nullopt;
    return dropping_->deadline;
}

// Drains what the pipe holds and returns without waiting. End of file completes the list; a read
// error or too much text abandons it. endDrop() clears dropping_, hence the return with each call
// to it inside the loop.
void DataDevice::continueDrop() {
    if (!dropping_) return;
    for (;;) {
        char chunk[4096];
        ssize_t n = read(dropping_->pipe.get(), chunk, sizeof chunk);
        if (n == 0) return endDrop(true);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && errno == EAGAIN) break;
        if (n < 0) return endDrop(false);
        dropping_->text.append(chunk, static_cast<std::size_t>(n));
        if (dropping_->text.size() > kMaxReceived) return endDrop(false);
    }
    // Checked after draining, so a list whose end has already arrived counts even when late. A
    // drop made at 5000 is given up from 7000 on.
    if (clock_.now() >= dropping_->deadline) endDrop(false);
}

void DataDevice::endDrop(bool whole) {
    if (!dropping_) return;
    // A list that is not whole is treated like an empty one, so half-read paths never reach the
    // platform.
    std::vector<std::string> files =
        whole ? filesOfUriList(dropping_->text) : std::vector<std::string>{};
    if (files.empty()) {
        // Let go unfinished, the drop is refused: nothing was copied.
        wl_data_offer_destroy(dropping_->offer);
    } else {
        answerDrop(false);  // an answer that never came
        // The offer outlives the transfer and stays until answerDrop(), since finishing it is what
        // reports the copy.
        answering_ = dropping_->offer;
        push_({.kind = EventKind::Drop,
               .surface = dropping_->surface,
               .point = dropping_->at,
               .paths = std::move(files),
               .time = clock_.now()});
    }
    dropping_.reset();
}

void DataDevice::answerDrop(bool taken) {
    if (!answering_) return;
    // Finish exists from version 3 on and must come before the destroy, which ends the use of the
    // offer.
    if (taken && wl_data_offer_get_version(answering_) >= 3) wl_data_offer_finish(answering_);
    wl_data_offer_destroy(answering_);
    answering_ = nullptr;
}

void DataDevice::onSelection(wl_data_offer* offer) {
    if (selection_ && selection_ != offer) forgetOffer(selection_);
    selection_ = offer;
    selectionTypes_ = offer == newest_ ? newestTypes_ : std::set<std::string>{};
}

// What the offer holds as `type`, read whole from the pipe the other program writes into;
// nothing when it sends nothing in time, or `giveUp()` says so first.
std::optional<std::string> DataDevice::receive(wl_data_offer* offer, const char* type,
                                               const std::function<bool()>& giveUp) {
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0) return std::nullopt;
    wl_data_offer_receive(offer, type, fds[1]);
    close(fds[1]);
    wl_display_flush(display_.display());
    std::string text;
    auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(kReceiveMillis);
    bool complete = false;
    // Only end of file sets `complete`. A timeout, giveUp(), an error or reaching the size limit
    // leaves it false, and the partial text is discarded.
    while (!complete && text.size() < kMaxReceived) {
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                        end - std::chrono::steady_clock::now())
                        .count();
        if (left <= 0 || (giveUp && giveUp())) break;
        pollfd p{fds[0], POLLIN, 0};
        // Waiting in slices of at most 20 ms lets giveUp() be asked about 100 times during the
        // 2000 ms of a silent owner; with 7 ms left, the slice is 7.
        int ready = poll(&p, 1, static_cast<int>(std::min<long long>(left, kRecheckMillis)));
        if (ready < 0 && errno != EINTR) break;
        if (ready <= 0) continue;
        char chunk[4096];
        ssize_t n = read(fds[0], chunk, sizeof chunk);
        if (n <= 0) {
            complete = n == 0;
            if (n < 0 && errno == EINTR) continue;
            break;
        }
        text.append(chunk, static_cast<std::size_t>(n));
    }
    close(fds[0]);
    if (!complete) return std::nullopt;
    return text;
}

void DataDevice::setClipboardText(std::string utf8, std::uint32_t serial) {
    // Without a data device there is no selection to own; the text is kept so that clipboardText()
    // can return it within this program.
    if (!device_) {
        owned_ = std::move(utf8);
        return;
    }
    // The old source goes first, so no cancelled event for it can reach onSourceCancelled() and
    // clear the new text.
    if (source_) wl_data_source_destroy(source_);
    source_ = wl_data_device_manager_create_data_source(display_.dataDevices);
    wl_data_source_add_listener(source_, &kSource, this);
    for (const char* type : kTextTypes) wl_data_source_offer(source_, type);
    owned_ = std::move(utf8);
    wl_data_device_set_selection(device_, source_, serial);
    wl_display_flush(display_.display());
}

std::optional<std::string> DataDevice::clipboardText(const std::function<bool()>& giveUp) {
    // Text owned here is returned directly. Reading it through a pipe would time out, since
    // receive() dispatches no events and onSend() could not run meanwhile.
    if (source_ || !device_) return owned_;
    if (!selection_) return std::nullopt;
    for (const char* type : kTextTypes)
        if (selectionTypes_.count(type)) return receive(selection_, type, giveUp);
    return std::nullopt;
}

// The type is ignored because each offered name stands for the same UTF-8 bytes. The descriptor is
// closed here, which gives the reader its end of file.
void DataDevice::onSend(const char*, int fd) {
    // The other program reads what it asked for; a full pipe it stops reading ends the write.
    fcntl(fd, F_SETFL, O_NONBLOCK);
    const char* p = owned_.data();
    std::size_t left = owned_.size();
    while (left > 0) {
        ssize_t n = write(fd, p, left);
        if (n <= 0) break;
        p += n;
        left -= static_cast<std::size_t>(n);
    }
    close(fd);
}

void DataDevice::onSourceCancelled() {
    // Another program took the selection.
    if (source_) wl_data_source_destroy(source_);
    // With source_ null, clipboardText() turns to the selection's offer again.
    source_ = nullptr;
    owned_.clear();
}

}  // namespace win16::wayland
