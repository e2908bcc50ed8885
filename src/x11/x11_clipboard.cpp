/*
 * Serves our text to other X clients and fetches theirs, using one window as both selection owner
 * and landing place for answers. The two directions share text_: it is kept only once the server
 * confirms our ownership, and both requests and our own pastes are served from it. A request runs
 * through onSelectionRequest to answer, then the notify is sent. A paste runs from read to
 * convert, once per text type if need be, and on to take.
 */
#include "x11_clipboard.h"

#include <poll.h>

#include <algorithm>
#include <array>
#include <memory>

#include "utf8.h"
#include "x11_connection.h"
#include "x11_errors.h"
#include "x11_selection_answer.h"

namespace win16::x11 {

namespace {

struct XFreeDeleter {
    void operator()(unsigned char* p) const { XFree(p); }
};
using XData = std::unique_ptr<unsigned char, XFreeDeleter>;

}  // namespace

Clipboard::Clipboard(Connection& connection) : connection_(connection) {
    Display* d = connection_.display();
    clipboard_ = connection_.atoms().clipboard;
    targets_ = connection_.atoms().targets;
    property_ = connection_.atoms().clipboardData;
    XSetWindowAttributes attributes{};
    // X demands depth 0 and border width 0 of an InputOnly window; it shows nothing but can still
    // own a selection and hold properties.
    window_ = XCreateWindow(d, connection_.root(), -10, -10, 1, 1, 0, 0, InputOnly, CopyFromParent,
                            0, &attributes);
}

Clipboard::~Clipboard() {
    if (connection_.alive() && window_ != 0) XDestroyWindow(connection_.display(), window_);
}

void Clipboard::own(std::string utf8) {
    if (!connection_.alive() || window_ == 0) return;
    Display* d = connection_.display();
    XSetSelectionOwner(d, clipboard_, window_, CurrentTime);
    // XSetSelectionOwner reports no outcome, so the owner is asked for. Text kept without
    // ownership would make read return our copy while another client holds the selection.
    if (connection_.alive() && XGetSelectionOwner(d, clipboard_) == window_)
        text_ = std::move(utf8);
    else
        text_.reset();
}

bool Clipboard::onSelectionClear(const XSelectionClearEvent& clear) {
    if (clear.window != window_ || clear.selection != clipboard_) return false;
    text_.reset();
    return true;
}

// Writes what `request` asks for into `property` of the requestor; false to refuse.
bool Clipboard::answer(const XSelectionRequestEvent& request, Atom property) {
    Display* d = connection_.display();
    const Atom utf8 = connection_.atoms().utf8String;
    if (!text_ || request.selection != clipboard_) return false;
    if (request.target == targets_) {
        // Xlib takes 32-bit items as an array of long, and Atom is an unsigned long, so the array
        // goes as it stands even where long has 64 bits.
        const std::array<Atom, 3> offered{targets_, utf8, XA_STRING};
        XChangeProperty(d, request.requestor, property, XA_ATOM, 32, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(offered.data()),
                        static_cast<int>(offered.size()));
        return true;
    }
    if (request.target != utf8 && request.target != XA_STRING) return false;
    const std::string data = request.target == utf8 ? *text_ : latin1FromUtf8(*text_);
    // One request must carry it all; without INCR a larger text cannot be given.
    const auto maxBytes =
        std::min<std::size_t>(kMaxBytes, static_cast<std::size_t>(XMaxRequestSize(d)) * 4 - 256);
    // The size is checked after conversion, as that is what is sent. XMaxRequestSize counts units
    // of four bytes, and 256 bytes are held back for the rest of the request: 65535 units give
    // 261884 bytes, which is below kMaxBytes and so becomes the limit.
    if (data.size() > maxBytes) return false;
    XChangeProperty(d, request.requestor, property, request.target, 8, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(data.data()),
                    static_cast<int>(data.size()));
    return true;
}

bool Clipboard::onSelectionRequest(const XSelectionRequestEvent& request) {
    if (request.owner != window_) return false;
    if (!connection_.alive()) return true;
    // Clients older than ICCCM 2 name no property: the target is the property then.
    const Atom property = request.property != None ? request.property : request.target;
    bool answered = false;
    {
        ErrorTrap trap(connection_.display());  // the requestor's window may be gone
        answered = answer(request, property);
    }
    answerSelectionRequest(connection_.display(), request, answered ? property : None);
    return true;
}

std::optional<std::string> Clipboard::take(Atom property) {
    Display* d = connection_.display();
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* raw = nullptr;
    const long maxLongs = static_cast<long>(kMaxBytes / 4);
    // True deletes the property once read, but the server does so only when nothing remains after
    // the part returned, hence the separate delete below.
    const int status = XGetWindowProperty(d, window_, property, 0, maxLongs, True, AnyPropertyType,
                                          &type, &format, &count, &after, &raw);
    XData data(raw);
    if (status != Success || !data || format != 8) return std::nullopt;
    if (after > 0) {  // too large, or the owner started an INCR transfer we do not follow
        XDeleteProperty(d, window_, property);
        return std::nullopt;
    }
    std::string_view bytes(reinterpret_cast<const char*>(data.get()), count);
    if (type == connection_.atoms().utf8String) return std::string(bytes);
    if (type == XA_STRING) return utf8FromLatin1(bytes);
    return std::nullopt;  // INCR or a type we did not ask for
}

std::optional<std::string> Clipboard::convert(Atom target, const Clock& clock, Millis deadline,
                                              const std::function<bool()>& stop) {
    Display* d = connection_.display();
    // Clears what an earlier conversion may have left, so that take does not find old data.
    XDeleteProperty(d, window_, property_);
    XConvertSelection(d, clipboard_, target, property_, window_, CurrentTime);
    XFlush(d);
    for (;;) {
        if (!connection_.alive()) return std::nullopt;
        XEvent e;
        while (XCheckTypedWindowEvent(d, window_, SelectionNotify, &e)) {
            const XSelectionEvent& s = e.xselection;
            if (s.selection != clipboard_ || s.target != target) continue;  // a late answer
            if (s.property == None) return std::nullopt;
            return take(s.property);
        }
        const Millis left = deadline - clock.now();
        if (left <= 0 || stop()) return std::nullopt;
        pollfd p{ConnectionNumber(d), POLLIN, 0};
        // The wait is cut to kRecheck so that stop is asked again soon: with 500 ms left it lasts
        // at most 20, with 7 left at most 7. Either way the loop then looks at the queue again.
        poll(&p, 1, static_cast<int>(std::min(left, kRecheck)));
    }
}

std::optional<std::string> Clipboard::read(const Clock& clock,
                                           const std::function<bool()>& giveUp) {
    // Comes before the connection check, so our own text can still be pasted after the display is
    // lost.
    if (text_) return text_;
    if (!connection_.alive() || window_ == 0) return std::nullopt;
    Display* d = connection_.display();
    if (XGetSelectionOwner(d, clipboard_) == None) return std::nullopt;
    // One deadline covers both attempts: if the owner refuses UTF8_STRING after 120 ms, STRING has
    // 380 ms left.
    const Millis deadline = clock.now() + kReadTimeout;
    bool gaveUp = false;  // the caller is asked until it says so, and never again
    auto stop = [&] { return gaveUp = gaveUp || (giveUp && giveUp()); };
    if (std::optional<std::string> text =
            convert(connection_.atoms().utf8String, clock, deadline, stop))
        return text;
    if (gaveUp || clock.now() >= deadline) return std::nullopt;
    return convert(XA_STRING, clock, deadline, stop);
}

}  // namespace win16::x11
