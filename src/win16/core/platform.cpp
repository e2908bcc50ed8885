#include "core/platform.h"

#include <cassert>

#include "backend/program_screen.h"
#include "bwcc/bwcc.h"
#include "core/failure_notices.h"
#include "dialog/dialog_classes.h"
#include "font/font_service.h"
#include "gdi/gdi.h"
#include "kernel/kernel.h"
#include "paths/paths.h"
#include "profile/profile_service.h"
#include "resource/icons.h"
#include "resource/resources.h"
#include "resource/svg_renderer.h"
#include "shell/shell_service.h"
#include "user/message_queue.h"
#include "user/window_manager.h"
#include "win16.h"

namespace win16 {

namespace {
Platform* g_current = nullptr;  // the one pointer to the run's context
}

Platform::Platform(Settings settings, std::unique_ptr<Backend> backend)
    : settings_(std::move(settings)), backend_(ProgramScreen::wrap(std::move(backend), settings_)) {
    assert(!g_current && "one platform at a time");
    g_current = this;
    paths_ = std::make_unique<Paths>(settings_);
    profiles_ = std::make_unique<ProfileService>(*paths_);
    resources_ = std::make_unique<Resources>();
    gdi_ = std::make_unique<Gdi>(*this);
    icons_ = std::make_unique<IconService>(*this);
    windows_ = std::make_unique<WindowManager>(*this);
    queue_ = std::make_unique<MessageQueue>(*this);
    fonts_ = std::make_unique<FontService>();
    svg_ = std::make_unique<SvgRenderer>();
    kernel_ = std::make_unique<Kernel>(*this);
    shell_ = std::make_unique<ShellService>(*this);
    installDialogs(*this);  // the standard controls
    installBwcc(*this);     // BWCC's, once the program loads it
}

Platform::~Platform() {
    profiles_->commitAll();
    // Services go in reverse order of creation; windows before the drawing objects they use.
    shell_.reset();
    kernel_.reset();
    svg_.reset();
    fonts_.reset();
    queue_.reset();
    windows_.reset();
    icons_.reset();
    gdi_.reset();
    resources_.reset();
    profiles_.reset();
    paths_.reset();
    g_current = nullptr;
}

ProgramScreen& Platform::screen() {
    return static_cast<ProgramScreen&>(*backend_);  // wrap() always makes one
}

Platform& Platform::current() {
    assert(g_current);
    return *g_current;
}

bool Platform::exists() {
    return g_current != nullptr;
}

bool Platform::onIdle() {
    windows_->presentDirty();
    profiles_->commitAll(false);  // a failed commit waits for a change, a flush or the end
    shell_->onIdle();
    // A commit that found an edit nobody had read merged it: the program reads it now.
    const bool told = queue_->announceProfileNews();
    return tellFailures() || told;
}

// One box at a time, owned by the active window so that it waits for the answer; the loops
// the box runs go idle too, and what fails meanwhile waits its turn here.
bool Platform::tellFailures() {
    if (tellingFailures_) return false;
    tellingFailures_ = true;
    bool told = false;
    while (!queue_->sessionEnding()) {
        std::optional<ProfileFailure> failure = profiles_->takeFailure();
        if (!failure) break;
        MessageBox(fromValue<HWND>(windows_->active()), failureMessage(*failure).c_str(),
                   "Pellamor", MB_OK | MB_ICONHAND);
        told = true;
    }
    tellingFailures_ = false;
    return told;
}

}  // namespace win16
