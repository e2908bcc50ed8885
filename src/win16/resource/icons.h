// Icons and cursors: the handle tables behind LoadIcon, LoadCursor and ExtractIcon.
#pragma once

#include "core/handles.h"
#include "gdi/bitmap.h"

namespace win16 {

class Platform;

class IconService {
public:
    explicit IconService(Platform& platform) : platform_(platform) {}

    // The image of an icon handle (HICON) or cursor handle (HCURSOR); nullptr when stale,
    // of the wrong kind, or one of the non-icon values 0 and 1.
    const IconImage* icon(HandleValue hicon) const {
        (void)hicon;
        return nullptr;
    }
    const IconImage* cursor(HandleValue hcursor) const {
        (void)hcursor;
        return nullptr;
    }

private:
    Platform& platform_;
};

}  // namespace win16
