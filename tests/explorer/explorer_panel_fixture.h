#pragma once
// The explorer's lists and panel on a headless screen (240 x 320 unless a fixture sets `m_screen_size`
// before SetUp), built from the default main skin and the English language file as the build staged
// them, over a temporary folder of files. `write` makes a file
// of a given size; `shoot` saves the screen into TLX_SCREENSHOT_DIR when it is set.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "device/base/clock.h"
#include "device/base/text_encoding.h"
#include "device/gdi/surface_png.h"
#include "device/screen/memory/memory_screen_backend.h"
#include "device/screen/screen.h"
#include "device/shell/shell.h"
#include "device/window/message_queue.h"
#include "skinner/controls/auto_controls.h"
#include "skinner/forms/form.h"
#include "skinner/skin/properties.h"
#include "tests/foundation/test_home.h"
#include "tests/support/temp_dir.h"

namespace explorer_testing {

class ExplorerPanelFixture : public ::testing::Test {
  protected:
    void SetUp() override {
        device::Clock::use_real();
        auto backend = std::make_unique<device::MemoryScreenBackend>(m_screen_size);
        m_screen = std::make_unique<device::Screen>(std::move(backend));
        m_shell = std::make_unique<device::Shell>(*m_screen);
        const std::string skin = std::string(TLX_BINARY_DIR) + "/skins/Default/Default.skin";
        m_properties = std::make_unique<skinner::Properties>(device::decode_ansi(skin), screen_size());
        ASSERT_TRUE(m_properties->skin().is_valid()) << skin;
        ASSERT_TRUE(m_properties->set_language(
            device::decode_ansi(std::string(TLX_SOURCE_DIR) + "/data/English.lng")));
    }

    void TearDown() override {
        m_properties.reset();
        m_shell.reset();
        m_screen.reset();
        device::Message msg;
        while (device::peek_message(msg, device::kNoWindow, 0, 0, device::PeekMode::Remove)) {
        }
    }

    // A file of `size` bytes under the temporary folder; its full path as text.
    std::wstring write(const std::string& name, size_t size = 0, const std::string& content = {}) {
        const std::filesystem::path path = m_dir.path() / name;
        std::filesystem::create_directories(path.parent_path());
        std::ofstream out(path, std::ios::binary);
        out << content;
        out << std::string(size > content.size() ? size - content.size() : 0, 'x');
        return device::decode_file_name(path.string());
    }
    std::wstring folder(const std::string& name = {}) {
        const std::filesystem::path path = name.empty() ? m_dir.path() : m_dir.path() / name;
        std::filesystem::create_directories(path);
        return device::decode_file_name(path.string());
    }
    std::string read(const std::wstring& path) {
        std::ifstream in(device::encode_file_name(path), std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    void shoot(const std::string& name) {
        if (const char* dir = std::getenv("TLX_SCREENSHOT_DIR")) {
            m_shell->refresh();
            device::save_surface_png(m_screen->frame(), std::string(dir) + "/" + name + ".png");
        }
    }

    skinner::ScreenSize screen_size() const { return {m_screen_size.width, m_screen_size.height}; }

    device::Size m_screen_size{240, 320};
    testing_support::TestHome m_home;
    testing_support::TempDir m_dir;
    skinner::AutoControlsInstalled m_auto_controls;
    std::unique_ptr<device::Screen> m_screen;
    std::unique_ptr<device::Shell> m_shell;
    std::unique_ptr<skinner::Properties> m_properties;
};

}  // namespace explorer_testing
