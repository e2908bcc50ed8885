// What a display's backend does with the calls it has nothing of its own for: no other
// programs seen, no hot keys, a clipboard kept within the process, one monitor as large as the
// screen, no desktop bars beyond the surface itself, and moves left to the platform. The real
// backends inherit these and override what their display offers.
#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "backend.h"
#include "other_programs.h"

namespace win16 {

class OtherProgramsDefaults : public OtherPrograms {
  public:
    void applyStartState(pid_t, int) override {}
    bool waitForFirstWindow(pid_t, Millis, const std::function<bool()>&) override { return false; }
    std::string beginStartup(const StartupInfo&) override { return {}; }
    void endStartup(const std::string&) override {}
    std::optional<ForeignWindow> activeWindow() override { return std::nullopt; }
    std::optional<ForeignWindow> findWindow(const char*, const char*) override {
        return std::nullopt;
    }
    std::string announceCopy(const std::string&) override { return {}; }
    bool copyAnnounced(const std::string&) override { return false; }
    std::optional<std::vector<CopyWindow>> copyWindows(const std::string&,
                                                       const std::string&) override {
        return std::nullopt;
    }
    bool showWindow(ForeignWindow, int) override { return false; }
    bool exists(ForeignWindow) override { return false; }
    std::optional<ForeignWindow> parentOf(ForeignWindow) override { return std::nullopt; }
    std::optional<Rect> windowRect(ForeignWindow) override { return std::nullopt; }
    bool moveWindow(ForeignWindow, const Rect&, bool) override { return false; }
    std::optional<ForeignWindow> windowAt(Point) override { return std::nullopt; }
    std::vector<ForeignWindow> topLevelWindows() override { return {}; }
    std::optional<ForeignWindowInfo> describe(ForeignWindow) override { return std::nullopt; }
    void watchWindows() override {}
};

class BackendDefaults : public Backend {
  public:
    std::vector<Monitor> monitors() const override {
        Size s = screenSize();
        return {Monitor{"", Rect::fromSize(0, 0, s.width, s.height), true}};
    }
    std::optional<double> desktopDpi() const override { return std::nullopt; }
    Capabilities capabilities() const override { return {}; }
    void setDesktopBar(SurfaceId, const std::optional<DesktopBar>&) override {}
    std::vector<DesktopBar> otherDesktopBars() override { return {}; }
    bool beginMove(SurfaceId, Point) override { return false; }
    void answerDrop(bool) override {}
    void setClipboardText(std::string utf8) override { clipboard_ = std::move(utf8); }
    std::optional<std::string> clipboardText(const std::function<bool()>&) override {
        return clipboard_;
    }
    bool grabHotKey(unsigned, unsigned) override { return false; }
    std::optional<bool> grabHotKeyLater(unsigned modifiers, unsigned key) override {
        return grabHotKey(modifiers, key);
    }
    std::vector<HotKeyCombination> settleHotKeys() override { return {}; }
    void releaseHotKey(unsigned, unsigned) override {}
    OtherPrograms& otherPrograms() override { return none_; }
    std::optional<std::string> activationToken() override { return std::nullopt; }

  private:
    std::optional<std::string> clipboard_;
    OtherProgramsDefaults none_;
};

}  // namespace win16
