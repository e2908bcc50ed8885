/*
 * Reads and sets the seat's selection through the wlr data control, on the connection of the
 * TestClient it is given. Events arrive in the static listener tables, which pass each one to the
 * TestClipboard given as their data pointer; they are handled while the client dispatches, hence
 * the roundtrips around requests. Reading goes from the recorded offer through a pipe to a string,
 * while owning goes through a source whose send requests are answered or held. The client must
 * outlive this object, whose destructor still uses its connection.
 */
#include "test_clipboard.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <chrono>
#include <stdexcept>

namespace e2e {

namespace {

constexpr char kText[] = "text/plain;charset=utf-8";

const wl_registry_listener kRegistry = {
    [](void* data, wl_registry* r, std::uint32_t name, const char* interface, std::uint32_t v) {
        static_cast<TestClipboard*>(data)->onGlobal(r, name, interface, v);
    },
    [](void*, wl_registry*, std::uint32_t) {},
};

const zwlr_data_control_offer_v1_listener kOffer = {
    [](void* data, zwlr_data_control_offer_v1* offer, const char* type) {
        static_cast<TestClipboard*>(data)->onType(offer, type);
    },
};

// The last two entries, finished and primary_selection, do nothing: only the ordinary selection is
// tracked.
const zwlr_data_control_device_v1_listener kDevice = {
    [](void* data, zwlr_data_control_device_v1*, zwlr_data_control_offer_v1* offer) {
        static_cast<TestClipboard*>(data)->onOffer(offer);
    },
    [](void* data, zwlr_data_control_device_v1*, zwlr_data_control_offer_v1* offer) {
        static_cast<TestClipboard*>(data)->onSelection(offer);
    },
    [](void*, zwlr_data_control_device_v1*) {},
    [](void*, zwlr_data_control_device_v1*, zwlr_data_control_offer_v1*) {},
};

const zwlr_data_control_source_v1_listener kSource = {
    [](void* data, zwlr_data_control_source_v1*, const char*, std::int32_t fd) {
        static_cast<TestClipboard*>(data)->onSend(fd);
    },
    [](void* data, zwlr_data_control_source_v1*) {
        static_cast<TestClipboard*>(data)->onCancelled();
    },
};

}  // namespace

TestClipboard::TestClipboard(TestClient& client) : client_(client) {
    registry_ = wl_display_get_registry(client_.display());
    wl_registry_add_listener(registry_, &kRegistry, this);
    // Dispatches the registry's announcements, so that onGlobal has had its chance to set manager_
    // before the check.
    client_.roundtrip();
    if (!manager_) throw std::runtime_error("the compositor offers no wlr data control");
    device_ = zwlr_data_control_manager_v1_get_data_device(manager_, client_.seat());
    zwlr_data_control_device_v1_add_listener(device_, &kDevice, this);
    client_.roundtrip();  // the selection as it stands
}

TestClipboard::~TestClipboard() {
    for (int fd : held_) close(fd);
    if (source_) zwlr_data_control_source_v1_destroy(source_);
    for (zwlr_data_control_offer_v1* offer : offers_) zwlr_data_control_offer_v1_destroy(offer);
    zwlr_data_control_device_v1_destroy(device_);
    zwlr_data_control_manager_v1_destroy(manager_);
    wl_registry_destroy(registry_);
    client_.roundtrip();
}

void TestClipboard::onGlobal(wl_registry* r, std::uint32_t name, const char* interface,
                             std::uint32_t) {
    if (std::string(interface) == zwlr_data_control_manager_v1_interface.name)
        manager_ = static_cast<zwlr_data_control_manager_v1*>(
            wl_registry_bind(r, name, &zwlr_data_control_manager_v1_interface, 1));
}

// The listener has to be attached here, because the offer's types follow as events on the new
// object, before the selection event names it.
void TestClipboard::onOffer(zwlr_data_control_offer_v1* offer) {
    offers_.push_back(offer);
    zwlr_data_control_offer_v1_add_listener(offer, &kOffer, this);
}

void TestClipboard::onType(zwlr_data_control_offer_v1* offer, const char* type) {
    // Keyed by offer as well as type. Offers stay alive until the destructor, so a later one
    // cannot reuse a pointer and inherit old types.
    types_.insert({offer, type});
}

void TestClipboard::onSelection(zwlr_data_control_offer_v1* offer) {
    // Null when the selection is empty, which text() reports as nothing.
    selection_ = offer;
}

std::optional<std::string> TestClipboard::text(int millis) {
    client_.roundtrip();
    if (!selection_ || !types_.count({selection_, kText})) return std::nullopt;
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0) return std::nullopt;
    zwlr_data_control_offer_v1_receive(selection_, kText, fds[1]);
    // Our copy of the write end must go, or read() would never see the end of the data once the
    // owner closes its own.
    close(fds[1]);
    client_.roundtrip();
    std::string text;
    auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(millis);
    for (;;) {
        // The wait is for the whole transfer, not for each chunk: with 3000 ms, a chunk arriving
        // after 1200 leaves 1800 for the rest.
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                        end - std::chrono::steady_clock::now())
                        .count();
        pollfd p{fds[0], POLLIN, 0};
        if (left <= 0 || poll(&p, 1, static_cast<int>(left)) <= 0) break;
        char chunk[4096];
        ssize_t n = read(fds[0], chunk, sizeof chunk);
        // Only end of file makes the text whole; on a timeout or error, what was read so far is
        // dropped.
        if (n == 0) {
            close(fds[0]);
            return text;
        }
        if (n < 0) break;
        text.append(chunk, static_cast<std::size_t>(n));
    }
    close(fds[0]);
    return std::nullopt;
}

void TestClipboard::makeSource() {
    // Destroyed before its replacement is set, so that replacing our own selection does not reach
    // onCancelled and count as taken.
    if (source_) zwlr_data_control_source_v1_destroy(source_);
    source_ = zwlr_data_control_manager_v1_create_data_source(manager_);
    zwlr_data_control_source_v1_add_listener(source_, &kSource, this);
    zwlr_data_control_source_v1_offer(source_, kText);
    zwlr_data_control_source_v1_offer(source_, "text/plain");
    taken_ = false;
    zwlr_data_control_device_v1_set_selection(device_, source_);
    client_.roundtrip();
}

void TestClipboard::own(const std::string& utf8) {
    // Set before makeSource(), whose roundtrip may already dispatch a request to onSend().
    served_ = utf8;
    makeSource();
}

void TestClipboard::ownUnanswered() {
    served_.reset();
    makeSource();
}

void TestClipboard::onSend(int fd) {
    ++requests_;
    if (!served_) {
        // Kept open so the reader sees neither data nor end of file until the destructor closes
        // it.
        held_.push_back(fd);
        return;
    }
    (void)!write(fd, served_->data(), served_->size());
    close(fd);
}

void TestClipboard::onCancelled() {
    taken_ = true;
    if (source_) zwlr_data_control_source_v1_destroy(source_);
    source_ = nullptr;
}

}  // namespace e2e
