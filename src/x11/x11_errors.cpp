#include "x11_errors.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "x11_backend.h"

namespace win16::x11 {

namespace {

// A flood of errors (one per window of a big tree, say) must not flood the log as well.
constexpr std::uint64_t kToldErrors = 20;

struct Trap {
    std::size_t id;
    unsigned long first;    // the serial of the first request made in it
    unsigned long end = 0;  // the serial after its last request; 0 while it is open
    int error = Success;    // its first error
    bool owned = true;      // its ErrorTrap still asks of it
};

struct Watched {
    Display* display;
    std::vector<Trap> traps;  // oldest first
};

std::vector<Watched>& watched() {
    static std::vector<Watched> displays;
    return displays;
}

Watched* watchOf(Display* display) {
    auto& all = watched();
    auto it = std::find_if(all.begin(), all.end(),
                           [display](const Watched& w) { return w.display == display; });
    return it == all.end() ? nullptr : &*it;
}

XErrorHandler g_before = nullptr;  // the handler of the displays we do not watch
std::uint64_t g_unexpected = 0;
std::size_t g_nextTrap = 1;

void tell(Display* display, const XErrorEvent& e) {
    ++g_unexpected;
    if (g_unexpected > kToldErrors) return;
    char error[160] = "";
    XGetErrorText(display, e.error_code, error, sizeof error);
    char name[80] = "";  // core requests only; an extension's are its own
    XGetErrorDatabaseText(display, "XRequest", std::to_string(e.request_code).c_str(), "", name,
                          sizeof name);
    const std::string request = name[0] ? std::string(" (") + name + ")" : std::string();
    const char* subject = e.error_code == BadValue ? "value" : "resource";  // what the id holds
    std::fprintf(stderr,
                 "win16: unexpected X error %d (%s) for request %d%s, minor %d, %s 0x%lx, "
                 "serial %lu\n",
                 e.error_code, error, e.request_code, request.c_str(), e.minor_code, subject,
                 e.resourceid, e.serial);
    if (g_unexpected == kToldErrors)
        std::fprintf(stderr, "win16: further unexpected X errors are counted, not told\n");
}

// The innermost trap whose requests include the failed one takes the error.
int onError(Display* display, XErrorEvent* e) {
    Watched* w = watchOf(display);
    if (!w) return g_before ? g_before(display, e) : 0;
    for (auto it = w->traps.rbegin(); it != w->traps.rend(); ++it) {
        if (e->serial < it->first || (it->end != 0 && e->serial >= it->end)) continue;
        if (it->error == Success) it->error = e->error_code;
        return 0;
    }
    tell(display, *e);
    return 0;
}

// A trap whose ErrorTrap is gone is done once the server has answered past its last request,
// or at once when it made none.
void forgetAnswered(Watched& w) {
    const unsigned long answered = LastKnownRequestProcessed(w.display);
    std::erase_if(w.traps, [&](const Trap& t) {
        return !t.owned && t.end != 0 && (t.end == t.first || t.end <= answered);
    });
}

Trap* trapOf(Watched& w, std::size_t id) {
    auto it =
        std::find_if(w.traps.begin(), w.traps.end(), [id](const Trap& t) { return t.id == id; });
    return it == w.traps.end() ? nullptr : &*it;
}

}  // namespace

ErrorWatch::ErrorWatch(Display* display) : display_(display) {
    if (XErrorHandler before = XSetErrorHandler(onError); before != onError) g_before = before;
    watched().push_back({display, {}});
}

ErrorWatch::~ErrorWatch() {
    std::erase_if(watched(), [this](const Watched& w) { return w.display == display_; });
    if (watched().empty()) XSetErrorHandler(g_before);
}

ErrorTrap::ErrorTrap(Display* display) : display_(display), id_(g_nextTrap++) {
    if (Watched* w = watchOf(display_)) {
        forgetAnswered(*w);
        w->traps.push_back({id_, NextRequest(display_)});
    }
}

ErrorTrap::~ErrorTrap() {
    Watched* w = watchOf(display_);
    if (!w) return;
    close();
    if (Trap* t = trapOf(*w, id_)) t->owned = false;
    forgetAnswered(*w);
}

void ErrorTrap::close() {
    if (Watched* w = watchOf(display_))
        if (Trap* t = trapOf(*w, id_); t && t->end == 0) t->end = NextRequest(display_);
}

bool ErrorTrap::failed() {
    Watched* w = watchOf(display_);
    if (!w) return false;
    Trap* t = trapOf(*w, id_);
    if (!t) return false;
    const unsigned long last = (t->end != 0 ? t->end : NextRequest(display_)) - 1;
    if (t->end != t->first && LastKnownRequestProcessed(display_) < last) XSync(display_, False);
    t = trapOf(*w, id_);  // the errors read may have come in any order
    return t && t->error != Success;
}

}  // namespace win16::x11

namespace win16 {

std::uint64_t unexpectedX11Errors() {
    return x11::g_unexpected;
}

}  // namespace win16
