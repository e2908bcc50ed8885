// Text through FreeType, loaded the first time text is drawn.
#pragma once

namespace win16 {

class FontService {
public:
    FontService() = default;
};

}  // namespace win16
