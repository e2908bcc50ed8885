// The one context object of the platform. Every service lives here, created once per run;
// the API functions of win16.h reach it through current(). No other mutable global state
// exists inside the platform.
#pragma once

#include <memory>
#include <string_view>

#include "backend.h"
#include "core/settings.h"

namespace win16 {

class Paths;
class ProfileService;
class Resources;
class Gdi;
class IconService;
class WindowManager;
class MessageQueue;
class FontService;
class SvgRenderer;
class Kernel;
class ShellService;
class ProgramScreen;

class Platform {
  public:
    Platform(Settings settings, std::unique_ptr<Backend> backend);
    ~Platform();
    Platform(const Platform&) = delete;
    Platform& operator=(const Platform&) = delete;

    // The platform of this run; set for the lifetime of the object.
    static Platform& current();
    static bool exists();

    const Settings& settings() const { return settings_; }
    // The display as the program sees it (ProgramScreen around the backend given).
    Backend& backend() { return *backend_; }
    ProgramScreen& screen();
    // Other programs on that display, their windows in the program's coordinates too.
    OtherPrograms& otherPrograms() { return backend_->otherPrograms(); }
    Paths& paths() { return *paths_; }
    ProfileService& profiles() { return *profiles_; }
    Resources& resources() { return *resources_; }
    Gdi& gdi() { return *gdi_; }
    IconService& icons() { return *icons_; }
    WindowManager& windows() { return *windows_; }
    MessageQueue& queue() { return *queue_; }
    FontService& fonts() { return *fonts_; }
    SvgRenderer& svg() { return *svg_; }
    Kernel& kernel() { return *kernel_; }
    ShellService& shell() { return *shell_; }

    // Work done whenever the message loop is about to wait: profile commits, presenting
    // what was drawn, telling the user of failures (core/failure_notices.h). True when it
    // showed a box, whose loop may have left work (a quit request, a message) that must be
    // taken before the loop waits.
    bool onIdle();

  private:
    bool tellFailures();

    Settings settings_;
    bool tellingFailures_ = false;  // a failure's message box is up
    std::unique_ptr<Backend> backend_;
    std::unique_ptr<Paths> paths_;
    std::unique_ptr<ProfileService> profiles_;
    std::unique_ptr<Resources> resources_;
    std::unique_ptr<Gdi> gdi_;
    std::unique_ptr<IconService> icons_;
    std::unique_ptr<WindowManager> windows_;
    std::unique_ptr<MessageQueue> queue_;
    std::unique_ptr<FontService> fonts_;
    std::unique_ptr<SvgRenderer> svg_;
    std::unique_ptr<Kernel> kernel_;
    std::unique_ptr<ShellService> shell_;
};

// Runs the program's WinMain on `platform` the way the platform's main() does: the
// instance handles, the second-copy check, a first profile where none is, the final
// profile commit, `commandLine` as
// lpszCmdParam. Returns the exit status.
int runProgram(Platform& platform, std::string_view commandLine = {});

}  // namespace win16
