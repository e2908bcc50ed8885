// GDI objects: device contexts, bitmaps and brushes, and the drawing calls on them.
#pragma once

namespace win16 {

class Platform;

class Gdi {
public:
    explicit Gdi(Platform& platform) : platform_(platform) {}

private:
    Platform& platform_;
};

}  // namespace win16
