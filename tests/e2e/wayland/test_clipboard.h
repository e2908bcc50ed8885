// Test harness: the seat's selection as another program sees it, through the wlr data control
// (no keyboard focus needed): what it holds as text, and a selection of the test's own, which
// serves a text or, as a program that hangs would, takes each request and never answers.
#pragma once

#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "test_client.h"
#include "wlr-data-control-unstable-v1-client-protocol.h"

namespace e2e {

class TestClipboard {
  public:
    // Throws when the compositor offers no data control.
    explicit TestClipboard(TestClient& client);
    ~TestClipboard();
    TestClipboard(const TestClipboard&) = delete;
    TestClipboard& operator=(const TestClipboard&) = delete;

    // The selection's text/plain;charset=utf-8 as its owner sends it; nothing when there is
    // no such selection or the owner does not send it whole within the wait.
    std::optional<std::string> text(int millis = 3000);
    // Makes `utf8` the selection, served as text until another program takes the selection.
    void own(const std::string& utf8);
    // Makes a selection of text that is never sent: each request is held open, unanswered.
    void ownUnanswered();
    // How many requests for the selection of the test's own came.
    int requests() const { return requests_; }
    // Whether the test's own selection was taken by another program.
    bool taken() const { return taken_; }

    // Listener entry points; not for tests.
    void onGlobal(wl_registry* registry, std::uint32_t name, const char* interface,
                  std::uint32_t version);
    void onOffer(zwlr_data_control_offer_v1* offer);
    void onType(zwlr_data_control_offer_v1* offer, const char* type);
    void onSelection(zwlr_data_control_offer_v1* offer);
    void onSend(int fd);
    void onCancelled();

  private:
    void makeSource();

    TestClient& client_;
    wl_registry* registry_ = nullptr;
    zwlr_data_control_manager_v1* manager_ = nullptr;
    zwlr_data_control_device_v1* device_ = nullptr;
    std::vector<zwlr_data_control_offer_v1*> offers_;  // let go with the clipboard
    zwlr_data_control_offer_v1* selection_ = nullptr;
    std::set<std::pair<zwlr_data_control_offer_v1*, std::string>> types_;
    zwlr_data_control_source_v1* source_ = nullptr;
    std::optional<std::string> served_;  // nothing: requests are held unanswered
    std::vector<int> held_;
    int requests_ = 0;
    bool taken_ = false;
};

}  // namespace e2e
