// Icon and cursor files: the directory, each image's decoder (DIB at every depth, PNG) and
// the choice of the image to draw.
#include <cstddef>
#include <cstdint>

#include "exercise.h"
#include "icon_file.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::span<const std::uint8_t> bytes(data, size);
    for (auto type : {win16::IconFileType::Icon, win16::IconFileType::Cursor}) {
        if (auto image = win16::decodeIconFile(bytes, type)) fuzz::checkImage(*image);
    }
    if (auto dir = win16::readIconDirectory(bytes)) {
        for (std::size_t i = 0; i < dir->entries.size() && i < fuzz::kIconsTried; ++i) {
            auto image = win16::decodeIconImage(dir->entries[i]);
            if (image && (image->color.width() > win16::kMaxIconSide ||
                          image->color.height() > win16::kMaxIconSide))
                std::abort();
        }
    }
    return 0;
}
