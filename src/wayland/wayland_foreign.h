// Other programs' toplevels, where the compositor lists them (zwlr_foreign_toplevel_manager_v1):
// FindWindow by app_id (the window class) and title, the active window, and ShowWindow as the
// compositor can do it (activate, minimize, maximize). Wayland tells no client where another
// program's window lies, nor lets it move one: those calls keep the defaults, which fail, as
// the backend's capabilities say. The platform's own toplevels (app_id "pellamor") are not
// among them.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "backend_defaults.h"
#include "wayland_display.h"

namespace win16::wayland {

class ForeignToplevels : public OtherProgramsDefaults {
  public:
    explicit ForeignToplevels(Display& display);
    ~ForeignToplevels() override;
    ForeignToplevels(const ForeignToplevels&) = delete;
    ForeignToplevels& operator=(const ForeignToplevels&) = delete;

    bool offered() const { return manager_ != nullptr; }

    std::optional<ForeignWindow> activeWindow() override;
    std::optional<ForeignWindow> findWindow(const char* className, const char* title) override;
    bool showWindow(ForeignWindow window, int showCmd) override;
    bool exists(ForeignWindow window) override { return find(window) != nullptr; }

    struct Toplevel {
        zwlr_foreign_toplevel_handle_v1* handle = nullptr;
        std::uint64_t id = 0;
        std::string title, appId;
        bool activated = false, minimized = false, maximized = false;
        bool announced = false;  // its first done came
        bool closed = false;
    };
    // Listener entry points.
    void onToplevel(zwlr_foreign_toplevel_handle_v1* handle);
    void onClosed(Toplevel& t);

  private:
    Toplevel* find(ForeignWindow window);
    void sync();

    Display& display_;
    zwlr_foreign_toplevel_manager_v1* manager_ = nullptr;
    std::vector<std::unique_ptr<Toplevel>> toplevels_;
    std::uint64_t nextId_ = 1;
};

}  // namespace win16::wayland
