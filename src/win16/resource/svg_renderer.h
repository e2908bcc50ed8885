// SVG pictures, drawn by librsvg in a short-lived process of their own, never in ours: a
// hostile picture can make librsvg abort, crash or spin, and it brings glib, cairo, pango and
// their threads. The drawing process is this same executable run again with a private
// argument (svg_child.h); it limits its own processor time and memory, and is killed when it
// takes longer than kSvgWallSeconds. Its pixels come back through a pipe (svg_wire.h).
//
// A picture whose drawing crashed, timed out or sent back something other than a picture is
// one that cannot be drawn, and stderr names its file once; a picture that librsvg refuses
// (broken XML) cannot be drawn either, without a word, as any broken picture.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "png_decoder.h"
#include "unique_fd.h"

namespace win16 {

constexpr int kMaxSvgSide = 256;
constexpr int kSvgWallSeconds = 3;

// An SVG document: after an optional byte-order mark, white space, XML declaration, comments
// and document type, the first element is <svg>.
bool isSvg(std::span<const std::uint8_t> data);

// One drawing under way: the process started, its pipe read as the answer comes.
class SvgJob {
  public:
    // Nothing when the process cannot be started. `name` is what stderr calls the picture.
    static std::unique_ptr<SvgJob> start(std::span<const std::uint8_t> svg, int side,
                                         std::string name);
    ~SvgJob();
    SvgJob(const SvgJob&) = delete;
    SvgJob& operator=(const SvgJob&) = delete;

    // The pipe to wait on for readSome.
    int fd() const { return pipe_.get(); }
    // Reads what has arrived without blocking; true once the answer is whole or the pipe
    // ended, when `finish` gives the result.
    bool readSome();
    // When the process must answer by, on the monotonic clock.
    std::int64_t deadlineMillis() const { return deadlineMillis_; }
    struct Outcome {
        enum Kind { Drawn, Refused, NoLibrary, Crashed, TimedOut, Garbage } kind;
        std::optional<RgbaPicture> picture;  // when Drawn
    };
    // What the process answered; TimedOut while it has not. Kills the process if it still
    // runs, and reaps it.
    Outcome finish();

    const std::string& name() const { return name_; }

  private:
    SvgJob(pid_t pid, UniqueFd pipe, int side, std::string name);

    pid_t pid_;
    UniqueFd pipe_;
    int side_;
    std::string name_;
    std::vector<std::uint8_t> answer_;
    bool ended_ = false;
    std::int64_t deadlineMillis_;
};

class SvgRenderer {
  public:
    // Whether a drawing process has been started yet.
    bool started() const { return started_; }

    // The picture drawn into a `side` square (its aspect kept, centred), unpremultiplied;
    // nothing when it is none, cannot be drawn, or `side` is outside 1 to kMaxSvgSide. Waits
    // for the drawing process, at most kSvgWallSeconds.
    std::optional<RgbaPicture> render(std::span<const std::uint8_t> data, int side,
                                      const std::string& name);

    // A drawing started for the caller to wait on; nothing when the bytes are no SVG or the
    // process cannot start.
    std::unique_ptr<SvgJob> start(std::span<const std::uint8_t> data, int side,
                                  const std::string& name);
    // The picture of a job started here, its failure told on stderr.
    std::optional<RgbaPicture> finish(SvgJob& job);

  private:
    bool started_ = false;
    bool noLibraryTold_ = false;  // one word for a missing librsvg, not one per picture
};

// The monotonic clock in milliseconds, as deadlineMillis counts.
std::int64_t monotonicMillis();

}  // namespace win16
