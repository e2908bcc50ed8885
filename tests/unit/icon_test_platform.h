// A headless platform for the resource and icon tests (drive Z: the root), and the
// program's instance handle.
#pragma once

#include <gtest/gtest.h>

#include <memory>

#include "backend/backend_choice.h"
#include "core/platform.h"
#include "handles.h"
#include "kernel/kernel.h"
#include "win16.h"

namespace win16 {

class HeadlessPlatformTest : public testing::Test {
  protected:
    void SetUp() override { start({}); }
    void TearDown() override { platform_.reset(); }

    // The platform on `settings`, headless, with drive Z: the root and the base directories
    // as the test has set them.
    void start(Settings settings) {
        settings.backend = "headless";
        settings.drives = {{'Z', "/"}};
        settings.xdg = XdgDirectories::fromEnvironment();
        settings.xdg.cacheHome = cacheHome_;  // no run reads a cache that another one left
        std::string error;
        std::unique_ptr<Backend> backend = createBackend(settings, error);
        ASSERT_TRUE(backend) << error;
        platform_ = std::make_unique<Platform>(settings, std::move(backend));
    }

    // Any instance handle of this process names the program's resources.
    static HINSTANCE programInstance() {
        return fromValue<HINSTANCE>(static_cast<HandleValue>(HandleKind::Instance) << 28 |
                                    1u << 16);
    }

    std::unique_ptr<Platform> platform_;
    std::string cacheHome_;  // none unless the test asks
};

}  // namespace win16
