/*
 * Checks that bytes are an SVG document, hands them to a child process in an in-memory file, and
 * collects the child's answer from a pipe. A job goes from start, through readSome repeated until
 * it returns true or the deadline passes, to finish, which reaps the process and judges the bytes
 * gathered. The renderer wraps these steps: its render runs them all and blocks, while its start
 * and finish leave the waiting and reading in between to the caller.
 */
#include "resource/svg_renderer.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <string_view>

#include "resource/svg_wire.h"

extern char** environ;

namespace win16 {

namespace {

// The <svg> tag must begin within this many bytes; a document with a longer prologue is taken for
// no SVG.
constexpr std::size_t kSniffBytes = 4096;
constexpr const char* kSelf = "/proc/self/exe";

std::string_view textOf(std::span<const std::uint8_t> data) {
    return {reinterpret_cast<const char*>(data.data()), std::min(data.size(), kSniffBytes)};
}

bool isBlank(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

// Past `close`, or empty when it never comes.
std::string_view after(std::string_view text, std::string_view close) {
    std::size_t at = text.find(close);
    return at == std::string_view::npos ? std::string_view{} : text.substr(at + close.size());
}

}  // namespace

bool isSvg(std::span<const std::uint8_t> data) {
    std::string_view text = textOf(data);
    if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);
    for (;;) {
        while (!text.empty() && isBlank(text.front())) text.remove_prefix(1);
        if (text.starts_with("<?")) {
            text = after(text, "?>");
        } else if (text.starts_with("<!--")) {
            text = after(text, "-->");
        } else if (text.starts_with("<!DOCTYPE")) {
            // An internal subset holds '>' of its own: in `<!DOCTYPE svg [<!ENTITY a "b">]>` the
            // first one closes the entity, so the search goes past "]" before it looks for the
            // end.
            std::size_t bracket = text.find('['), end = text.find('>');
            text = bracket < end ? after(after(text, "]"), ">") : after(text, ">");
        } else {
            break;
        }
    }
    // The byte after the name must exist and end it, so "<svgx" is refused. An unclosed comment or
    // declaration left the text empty and fails here too.
    if (!text.starts_with("<svg") || text.size() < 5) return false;
    char next = text[4];
    return isBlank(next) || next == '>' || next == '/';
}

std::int64_t monotonicMillis() {
    struct timespec now {};
    ::clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<std::int64_t>(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

namespace {

// The picture as the drawing process reads it: a file of its own, never a pipe that a
// picture larger than the pipe's buffer would fill while we wait.
UniqueFd pictureFile(std::span<const std::uint8_t> svg) {
    UniqueFd fd(::memfd_create("svg", MFD_CLOEXEC));
    if (!fd) return fd;
    std::size_t done = 0;
    while (done < svg.size()) {
        ssize_t n = ::write(fd.get(), svg.data() + done, svg.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return UniqueFd();
        done += static_cast<std::size_t>(n);
    }
    // The child's descriptor shares this file offset; without the rewind it would start at the end
    // and read nothing.
    if (::lseek(fd.get(), 0, SEEK_SET) != 0) return UniqueFd();
    return fd;
}

// The drawing process: the picture on its standard input, the pipe on its output, nothing
// else of ours open in it.
pid_t spawnChild(int input, int output, int side) {
    posix_spawn_file_actions_t actions;
    if (posix_spawn_file_actions_init(&actions) != 0) return -1;
    // The actions run in the order added: both ends are copied to 0 and 1 before everything from 3
    // up is closed. The copies made by dup2 do not carry the close-on-exec flag of their sources.
    posix_spawn_file_actions_adddup2(&actions, input, 0);
    posix_spawn_file_actions_adddup2(&actions, output, 1);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addclosefrom_np(&actions, 3);
    std::string sideText = std::to_string(side);
    char* argv[] = {const_cast<char*>(kSelf), const_cast<char*>(kSvgChildArgument), sideText.data(),
                    nullptr};
    pid_t pid = -1;
    int failed = posix_spawn(&pid, kSelf, &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    return failed ? -1 : pid;
}

}  // namespace

std::unique_ptr<SvgJob> SvgJob::start(std::span<const std::uint8_t> svg, int side,
                                      std::string name) {
    UniqueFd input = pictureFile(svg);
    int ends[2];
    if (!input || ::pipe2(ends, O_CLOEXEC) != 0) return nullptr;
    // Our copy of the write end closes when this function returns. Were it kept open, the pipe
    // would not end with the child and readSome would never return true.
    UniqueFd readEnd(ends[0]), writeEnd(ends[1]);
    pid_t pid = spawnChild(input.get(), writeEnd.get(), side);
    if (pid < 0) return nullptr;
    ::fcntl(readEnd.get(), F_SETFL, O_NONBLOCK);
    return std::unique_ptr<SvgJob>(new SvgJob(pid, std::move(readEnd), side, std::move(name)));
}

SvgJob::SvgJob(pid_t pid, UniqueFd pipe, int side, std::string name)
    : pid_(pid),
      pipe_(std::move(pipe)),
      side_(side),
      name_(std::move(name)),
      deadlineMillis_(monotonicMillis() + kSvgWallSeconds * 1000) {}

SvgJob::~SvgJob() {
    // After finish pid_ is -1, which kill would take as every process we may signal.
    if (pid_ > 0) {
        ::kill(pid_, SIGKILL);
        ::waitpid(pid_, nullptr, 0);
    }
}

bool SvgJob::readSome() {
    // For a side of 256 this is 16 + 256 * 256 * 4 = 262160 bytes. Storing stops only once the
    // answer is longer than that, so surplus bytes still show up in the exact size check of
    // finish.
    const std::size_t whole =
        sizeof(SvgWireHeader) + static_cast<std::size_t>(side_) * side_ * sizeof(std::uint32_t);
    std::uint8_t buffer[65536];
    while (!ended_) {
        ssize_t n = ::read(pipe_.get(), buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && errno == EAGAIN) return false;
        // Zero means the last write end has closed; a read error counts as the end as well. A
        // complete answer alone does not end the job.
        if (n <= 0) {
            ended_ = true;
            break;
        }
        // More than a whole answer is garbage already: what is past it is not kept.
        if (answer_.size() <= whole) answer_.insert(answer_.end(), buffer, buffer + n);
    }
    return true;
}

SvgJob::Outcome SvgJob::finish() {
    bool timedOut = !ended_;
    ::kill(pid_, SIGKILL);  // a process that answered may still be ending: it has no more to say
    int status = 0;
    bool reaped = ::waitpid(pid_, &status, 0) == pid_;
    pid_ = -1;
    SvgWireHeader header;
    bool framed = answer_.size() >= sizeof header;
    if (framed) std::memcpy(&header, answer_.data(), sizeof header);
    // This comes before the look at the exit status, because our own SIGKILL would make a slow
    // process look like a crashed one.
    if (timedOut) return {Outcome::TimedOut};
    // A signal counts only when no full header came; a process that died partway through its
    // pixels is caught by the size check below and gives Garbage.
    if (!framed && reaped && WIFSIGNALED(status)) return {Outcome::Crashed};
    if (!framed || !header.valid()) return {Outcome::Garbage};
    if (header.status != SvgWireHeader::Drawn) {
        if (answer_.size() != sizeof header) return {Outcome::Garbage};
        return {header.status == SvgWireHeader::NoLibrary ? Outcome::NoLibrary : Outcome::Refused};
    }
    const std::size_t pixels = static_cast<std::size_t>(side_) * static_cast<std::size_t>(side_);
    // The size must match exactly: for a side of 2, 16 + 4 * 4 = 32 bytes.
    if (header.side != static_cast<std::uint32_t>(side_) ||
        answer_.size() != sizeof header + pixels * sizeof(std::uint32_t))
        return {Outcome::Garbage};
    RgbaPicture picture{side_, side_, std::vector<std::uint32_t>(pixels)};
    std::memcpy(picture.pixels.data(), answer_.data() + sizeof header,
                pixels * sizeof(std::uint32_t));
    return {Outcome::Drawn, std::move(picture)};
}

std::unique_ptr<SvgJob> SvgRenderer::start(std::span<const std::uint8_t> data, int side,
                                           const std::string& name) {
    if (side < 1 || side > kMaxSvgSide || !isSvg(data)) return nullptr;
    // Set before the attempt, so it stays true even when the process cannot be created.
    started_ = true;
    auto job = SvgJob::start(data, side, name);
    if (!job) std::fprintf(stderr, "win16: no process to draw the SVG picture %s\n", name.c_str());
    return job;
}

std::optional<RgbaPicture> SvgRenderer::finish(SvgJob& job) {
    SvgJob::Outcome outcome = job.finish();
    const char* why = nullptr;
    switch (outcome.kind) {
        case SvgJob::Outcome::Drawn:
            return std::move(outcome.picture);
        case SvgJob::Outcome::Refused:
            return std::nullopt;
        case SvgJob::Outcome::NoLibrary:
            if (!noLibraryTold_)
                std::fprintf(stderr,
                             "win16: librsvg-2.so.2 cannot be used; SVG icons are not drawn\n");
            noLibraryTold_ = true;
            return std::nullopt;
        case SvgJob::Outcome::Crashed:
            why = "the drawing crashed";
            break;
        case SvgJob::Outcome::TimedOut:
            why = "it took too long";
            break;
        case SvgJob::Outcome::Garbage:
            why = "the drawing gave no picture";
            break;
    }
    std::fprintf(stderr, "win16: the SVG picture %s cannot be drawn (%s)\n", job.name().c_str(),
                 why);
    return std::nullopt;
}

std::optional<RgbaPicture> SvgRenderer::render(std::span<const std::uint8_t> data, int side,
                                               const std::string& name) {
    std::unique_ptr<SvgJob> job = start(data, side, name);
    if (!job) return std::nullopt;
    while (!job->readSome()) {
        std::int64_t left = job->deadlineMillis() - monotonicMillis();
        // Leaving with the pipe still open makes finish report TimedOut and kill the process.
        if (left <= 0) break;
        struct pollfd p {
            job->fd(), POLLIN, 0
        };
        ::poll(&p, 1, static_cast<int>(std::min<std::int64_t>(left, 1000)));
    }
    return finish(*job);
}

}  // namespace win16
