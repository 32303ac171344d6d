// What `make install` puts under a prefix, installed from this build tree into a temporary one: the
// program folder with the window's icons, the icon theme's sizes drawn from the shipped logo, and a
// desktop entry the desktop can use (valid, tied to the window by its class).
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>

#include "device/gdi/picture_codec.h"
#include "tests/support/outside_tool.h"
#include "tests/support/temp_dir.h"

namespace {

namespace fs = std::filesystem;

std::string read_all(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// The build tree installed under a temporary prefix, in one test (one process): `cmake --install`
// rewrites the build tree's install_manifest.txt, a person's record of their own `make install`, which
// is put back as it was.
class InstallTest : public ::testing::Test {
  protected:
    void SetUp() override {
        TLX_REQUIRE_TOOL("cmake");
        const fs::path manifest = fs::path(TLX_BINARY_DIR) / "install_manifest.txt";
        m_manifest = fs::exists(manifest) ? std::optional<std::string>(read_all(manifest)) : std::nullopt;
        const auto result = testing_support::run_tool(
            {"cmake", "--install", TLX_BINARY_DIR, "--prefix", m_prefix.path().string()});
        if (m_manifest) {
            std::ofstream(manifest, std::ios::binary) << *m_manifest;
        } else {
            fs::remove(manifest);
        }
        ASSERT_EQ(result.exit_code, 0) << result.output;
    }
    fs::path prefix() const { return m_prefix.path(); }

    testing_support::TempDir m_prefix;
    std::optional<std::string> m_manifest;
};

TEST_F(InstallTest, TheIconThemeTheProgramFolderAndTheMenuEntry) {
    for (const int size : {16, 22, 24, 32, 48, 64, 128, 256}) {
        SCOPED_TRACE(size);
        const std::string side = std::to_string(size) + "x" + std::to_string(size);
        const fs::path themed = prefix() / "share/icons/hicolor" / side / "apps/tamberlivoxen.png";
        const std::string bytes = read_all(themed);
        const device::RgbaPicture picture =
            device::decode_png_rgba(std::span(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()));
        EXPECT_EQ(picture.width, size) << themed;
        EXPECT_EQ(picture.height, size);
        // Drawn, not blank: the logo's corners are clear and its middle is not.
        ASSERT_EQ(picture.rgba.size(), static_cast<size_t>(size * size * 4));
        EXPECT_EQ(picture.rgba[3], 0);
        EXPECT_EQ(picture.rgba[(static_cast<size_t>(size / 2) * size + size / 2) * 4 + 3], 255);
        // The window reads the same files from the program folder.
        EXPECT_EQ(read_all(prefix() / "lib/tamberlivoxen/icons/hicolor" / side / "apps/tamberlivoxen.png"),
                  bytes);
    }
    EXPECT_TRUE(fs::exists(prefix() / "share/icons/hicolor/scalable/apps/tamberlivoxen.svg"));
    // A menu entry the desktop can use, tied to the window by its class.
    const fs::path entry = prefix() / "share/applications/tamberlivoxen.desktop";
    const std::string text = read_all(entry);
    EXPECT_NE(text.find("\nStartupWMClass=Tamberlivoxen\n"), std::string::npos) << text;
    EXPECT_NE(text.find("\nIcon=tamberlivoxen\n"), std::string::npos) << text;
    if (!testing_support::find_tool("desktop-file-validate").empty()) {
        const auto result = testing_support::run_tool({"desktop-file-validate", entry.string()});
        EXPECT_EQ(result.exit_code, 0) << result.output;
        EXPECT_EQ(result.output, "");
    }
    // The launcher on the PATH is the program in its folder.
    EXPECT_EQ(fs::canonical(prefix() / "bin/tamberlivoxen"),
              fs::canonical(prefix() / "lib/tamberlivoxen/tamberlivoxen"));
}

}  // namespace
