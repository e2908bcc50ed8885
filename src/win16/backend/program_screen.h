// The display as the program sees it. ProgramScreen wraps a display's own backend and turns
// everything that crosses it between the display's coordinates and the program's: the
// primary monitor's corner is (0, 0), the screen size is the primary monitor's, and at scale
// N each program pixel is shown as an N x N square of display pixels, crisp. Pointer points,
// drops, window frames, other programs' windows and exposed areas are divided by N on the way
// in; frames and presented pixels are multiplied on the way out.
//
// When the display reports that its monitors changed, the mapping is made again from the new
// list; every surface is then reported where it now lies in the program's coordinates
// (Configured), before the change itself is passed on. Scale 1 with the primary at the
// display's corner is the identity: presents go through untouched, nothing is copied.
#pragma once

#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "backend.h"
#include "backend/screen_mapping.h"

namespace win16 {

struct Settings;

class ProgramScreen final : public Backend {
  public:
    // `wantedMonitor` as WIN16_MONITOR gives it; `scaleSetting` as WIN16_SCALE (0: from dpi).
    ProgramScreen(std::unique_ptr<Backend> display, std::string wantedMonitor, int scaleSetting);
    static std::unique_ptr<Backend> wrap(std::unique_ptr<Backend> display,
                                         const Settings& settings);

    const ScreenMapping& mapping() const { return mapping_; }

    // An icon drawn at `rect` (program pixels) of surface `id` whose detail has this scale's
    // pixels: presented from the detail, over the magnified pixels that lay under it
    // (`under`, rect's size), inside `clip`, until anything else is drawn there.
    void showDetail(SurfaceId id, const Rect& rect, const Region& clip, Bitmap under,
                    std::shared_ptr<const IconImage> detail);
    void forgetDetails(SurfaceId id, const Rect& drawn);
    Backend& display() { return *display_; }

    std::string name() const override { return display_->name(); }
    std::string displayId() const override { return display_->displayId(); }
    Size screenSize() const override { return screen_; }
    std::vector<Monitor> monitors() const override;
    std::optional<double> desktopDpi() const override { return display_->desktopDpi(); }
    Capabilities capabilities() const override { return display_->capabilities(); }
    Clock& clock() override { return display_->clock(); }

    void createSurface(SurfaceId id, const SurfaceDescription& request) override;
    void destroySurface(SurfaceId id) override;
    void showSurface(SurfaceId id, bool visible) override { display_->showSurface(id, visible); }
    void moveSurface(SurfaceId id, const Rect& frame) override;
    void setTopmost(SurfaceId id, bool topmost) override { display_->setTopmost(id, topmost); }
    void setDesktopBar(SurfaceId id, const std::optional<DesktopBar>& bar) override;
    std::vector<DesktopBar> otherDesktopBars() override;
    void restack(const std::vector<SurfaceId>& topToBottom) override {
        display_->restack(topToBottom);
    }
    void present(SurfaceId id, const Bitmap& framebuffer, const Rect& dirty) override;
    bool beginMove(SurfaceId id, Point at) override {
        return display_->beginMove(id, mapping_.toDisplay(at));
    }

    void grabPointer(SurfaceId id) override { display_->grabPointer(id); }
    void ungrabPointer() override { display_->ungrabPointer(); }
    void setCursor(const IconImage* cursor) override;
    void setCursorVisible(bool visible) override { display_->setCursorVisible(visible); }
    void beep() override { display_->beep(); }
    void answerDrop(bool taken) override { display_->answerDrop(taken); }
    void setClipboardText(std::string utf8) override {
        display_->setClipboardText(std::move(utf8));
    }
    std::optional<std::string> clipboardText(const std::function<bool()>& giveUp) override {
        return display_->clipboardText(giveUp);
    }
    std::optional<std::string> activationToken() override { return display_->activationToken(); }

    std::optional<Event> waitEvent(std::optional<Millis> deadline, int signalFd) override;

    bool grabHotKey(unsigned modifiers, unsigned key) override {
        return display_->grabHotKey(modifiers, key);
    }
    std::optional<bool> grabHotKeyLater(unsigned modifiers, unsigned key) override {
        return display_->grabHotKeyLater(modifiers, key);
    }
    std::vector<HotKeyCombination> settleHotKeys() override { return display_->settleHotKeys(); }
    void releaseHotKey(unsigned modifiers, unsigned key) override {
        display_->releaseHotKey(modifiers, key);
    }

    OtherPrograms& otherPrograms() override { return others_; }

  private:
    // The display's other programs, their windows' rectangles and points turned as the
    // surfaces' are.
    class Others final : public OtherPrograms {
      public:
        Others(OtherPrograms& display, const ScreenMapping& mapping)
            : display_(display), mapping_(mapping) {}

        void applyStartState(pid_t pid, int showCmd) override {
            display_.applyStartState(pid, showCmd);
        }
        bool waitForFirstWindow(pid_t pid, Millis deadline,
                                const std::function<bool()>& giveUp) override {
            return display_.waitForFirstWindow(pid, deadline, giveUp);
        }
        std::string beginStartup(const StartupInfo& info) override {
            return display_.beginStartup(info);
        }
        void endStartup(const std::string& id) override { display_.endStartup(id); }
        std::optional<ForeignWindow> activeWindow() override { return display_.activeWindow(); }
        std::optional<ForeignWindow> findWindow(const char* className, const char* title) override {
            return display_.findWindow(className, title);
        }
        std::string announceCopy(const std::string& key) override {
            return display_.announceCopy(key);
        }
        bool copyAnnounced(const std::string& key) override { return display_.copyAnnounced(key); }
        std::optional<std::vector<CopyWindow>> copyWindows(const std::string& key,
                                                           const std::string& note) override {
            return display_.copyWindows(key, note);
        }
        bool showWindow(ForeignWindow window, int showCmd) override {
            return display_.showWindow(window, showCmd);
        }
        bool exists(ForeignWindow window) override { return display_.exists(window); }
        std::optional<ForeignWindow> parentOf(ForeignWindow window) override {
            return display_.parentOf(window);
        }
        std::optional<Rect> windowRect(ForeignWindow window) override;
        bool moveWindow(ForeignWindow window, const Rect& frame, bool raise) override;
        std::optional<ForeignWindow> windowAt(Point screen) override;
        std::vector<ForeignWindow> topLevelWindows() override { return display_.topLevelWindows(); }
        std::optional<ForeignWindowInfo> describe(ForeignWindow window) override {
            return display_.describe(window);
        }
        void watchWindows() override { display_.watchWindows(); }

      private:
        OtherPrograms& display_;
        const ScreenMapping& mapping_;
    };

    struct Detail {
        Rect rect;  // program pixels of the surface
        Region clip;
        Bitmap under;
        std::shared_ptr<const IconImage> image;
    };
    struct Surface {
        Rect frame;        // display pixels
        Bitmap magnified;  // what is presented at scale N > 1
        std::vector<Detail> details;
    };
    void drawDetail(const Detail& detail, const Rect& shown, Bitmap& big) const;

    void remap();
    Event toProgram(Event event);
    void reportMovedSurfaces();

    std::unique_ptr<Backend> display_;
    std::string wantedMonitor_;
    bool monitorTold_ = false;  // a WIN16_MONITOR that names no monitor was told
    int scale_;
    ScreenMapping mapping_;
    Others others_;
    Size screen_;
    std::unordered_map<SurfaceId, Surface> surfaces_;
    std::deque<Event> pending_;
    std::optional<IconImage> cursorShown_;  // the program's cursor and its magnified picture
    IconImage cursorMagnified_;
};

}  // namespace win16
