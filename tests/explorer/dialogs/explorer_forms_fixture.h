#pragma once
// The explorer's forms on a headless screen of a chosen size, read from the skins the build compiled
// (in English), with their own application folder (portal file, logos) and a script of steps that runs
// inside the form's modal loop. With TLX_SCREENSHOT_DIR set, `keep_screen` saves the screen as PNG
// (scripts/screenshots.sh).
#include <cstdlib>
#include <memory>
#include <string>

#include "device/base/text_encoding.h"
#include "device/gdi/surface_png.h"
#include "skinner/controls/auto_controls.h"
#include "skinner/forms/message_loop.h"
#include "tests/skinner/forms/form_fixture.h"

namespace explorer_testing {

inline std::wstring built_file(const std::string& name) {
    return device::decode_file_name(std::string(TLX_BINARY_DIR) + "/" + name);
}

class ExplorerFormsTest : public skinner::testing::FormFixture {
  protected:
    // A screen of that size with the skin file of the build tree (relative to it) at the matching scale.
    void use_screen(device::Size size, const std::string& skin) {
        m_properties.reset();
        m_shell.reset();
        m_screen.reset();
        auto backend = std::make_unique<device::MemoryScreenBackend>(size);
        m_backend = backend.get();
        m_screen = std::make_unique<device::Screen>(std::move(backend));
        m_shell = std::make_unique<device::Shell>(*m_screen);
        m_properties = std::make_unique<skinner::Properties>(built_file(skin),
                                                             skinner::ScreenSize{size.width, size.height});
        ASSERT_TRUE(m_properties->skin().is_valid());
        ASSERT_TRUE(m_properties->set_language(built_file("English.lng")));
    }
    // Paints what is waiting and shows it on the screen.
    void paint_now() {
        skinner::pump_messages();
        m_shell->refresh();
    }
    void keep_screen(const std::string& name) {
        if (const char* dir = std::getenv("TLX_SCREENSHOT_DIR")) {
            EXPECT_TRUE(device::save_surface_png(m_screen->frame(), std::string(dir) + "/" + name + ".png"));
        }
    }

    skinner::AutoControlsInstalled m_auto;
};

}  // namespace explorer_testing
