// Icons and cursors: the handle tables behind LoadIcon, LoadCursor and ExtractIcon.
#pragma once

namespace win16 {

class Platform;

class IconService {
public:
    explicit IconService(Platform& platform) : platform_(platform) {}

private:
    Platform& platform_;
};

}  // namespace win16
