// Finds the file of a font face through fontconfig, the desktop's own font matching.
#pragma once

#include <memory>
#include <optional>
#include <string>

namespace win16 {

struct FontFile {
    std::string path;
    int index = 0;  // face within the file
};

// A private fontconfig configuration, so none of fontconfig's process-wide state is ours to
// tear down; it lives only while faces are being looked up.
class FontLocator {
  public:
    FontLocator();
    ~FontLocator();
    FontLocator(const FontLocator&) = delete;
    FontLocator& operator=(const FontLocator&) = delete;

    // The file that fontconfig picks for `family` at `pixelSize`, bold or not, or nothing
    // when fontconfig could not start or knows no font at all.
    std::optional<FontFile> find(const std::string& family, bool bold, int pixelSize) const;

  private:
    struct Config;
    std::unique_ptr<Config> config_;
};

}  // namespace win16
