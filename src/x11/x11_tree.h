// Small RAII readers of the window tree and of window properties. Another program's window
// may be gone by the time it is read: such a read is made in an error trap of its own and
// finds nothing then.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "x11_errors.h"
#include "x11_xlib.h"

namespace win16::x11 {

// The children of a window, bottom first as XQueryTree gives them; empty when it is gone.
class Children {
  public:
    Children(Display* display, Window window) {
        ErrorTrap trap(display);
        Window root = None, parent = None;
        if (!XQueryTree(display, window, &root, &parent, &list_, &count_)) list_ = nullptr;
    }
    ~Children() {
        if (list_) XFree(list_);
    }
    Children(const Children&) = delete;
    Children& operator=(const Children&) = delete;
    const Window* begin() const { return list_; }
    const Window* end() const { return list_ ? list_ + count_ : list_; }

  private:
    Window* list_ = nullptr;
    unsigned count_ = 0;
};

// Whose window a property is read from: an error reading ours or the root is a fault of our
// own, told like any other.
enum class Whose { Others, Ours };

// One property of a window as the server holds it.
class Property {
  public:
    Property(Display* display, Window window, Atom name, Atom type = AnyPropertyType,
             long maxLongs = 1 << 16, Whose whose = Whose::Others) {
        std::optional<ErrorTrap> trap;
        if (whose == Whose::Others) trap.emplace(display);
        unsigned long after = 0;
        if (XGetWindowProperty(display, window, name, 0, maxLongs, False, type, &type_, &format_,
                               &count_, &after, &data_) != Success)
            data_ = nullptr;
        // Of another type than asked, the server sends the type and no value, which Xlib
        // still hands over as an empty one.
        if (type != AnyPropertyType && type_ != type) {
            if (data_) XFree(data_);
            data_ = nullptr;
        }
    }
    ~Property() {
        if (data_) XFree(data_);
    }
    Property(const Property&) = delete;
    Property& operator=(const Property&) = delete;

    bool exists() const { return data_ != nullptr && type_ != None; }
    Atom type() const { return type_; }
    // The value as 8-bit text; nothing when the property is missing, of another type than
    // asked or of another format.
    std::optional<std::string> text() const {
        if (!exists() || format_ != 8) return std::nullopt;
        return std::string(reinterpret_cast<const char*>(data_), count_);
    }
    // The value as 32-bit items (longs, as Xlib hands them); empty when the property is
    // missing or of another format.
    std::vector<long> longs() const {
        if (!exists() || format_ != 32) return {};
        const long* v = reinterpret_cast<const long*>(data_);
        return {v, v + count_};
    }

  private:
    Atom type_ = None;
    int format_ = 0;
    unsigned long count_ = 0;
    unsigned char* data_ = nullptr;
};

}  // namespace win16::x11
