// The clipboard's desktop side: text set in the program is offered to the desktop when the setter
// closes the clipboard; reading text takes the desktop's when another program holds it; other formats
// and a program without a desktop stay in the process.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "device/base/text_encoding.h"
#include "device/system/clipboard.h"

namespace {

using namespace device;

class FakeDesktop : public DesktopClipboard {
  public:
    void publish_text(const std::wstring& text) override { published.push_back(text); }
    std::optional<std::wstring> fetch_text() override {
        ++fetches;
        return offered;
    }
    std::vector<std::wstring> published;
    std::optional<std::wstring> offered;
    int fetches = 0;
};

std::vector<uint8_t> block(const std::wstring& text, size_t extra_zeros = 2) {
    std::string bytes = encode_utf16le(text);
    bytes.append(extra_zeros, '\0');
    return {bytes.begin(), bytes.end()};
}

std::wstring read_text() {
    EXPECT_TRUE(clipboard_open());
    const auto* b = clipboard_data(clipboard_format::unicode_text);
    std::wstring text = b ? decode_utf16le(std::string(b->begin(), b->end())) : L"<none>";
    clipboard_close();
    return text.substr(0, text.find(L'\0'));
}

class DesktopClipboardTest : public ::testing::Test {
  protected:
    void SetUp() override { set_desktop_clipboard(&desktop); }
    void TearDown() override { set_desktop_clipboard(nullptr); }
    FakeDesktop desktop;
};

TEST_F(DesktopClipboardTest, TextSetIsPublishedAtCloseUpToItsTerminator) {
    ASSERT_TRUE(clipboard_open());
    clipboard_empty();
    clipboard_set(clipboard_format::unicode_text, block(L"caf\u00e9\u4e2d", 6));  // a larger block
    EXPECT_TRUE(desktop.published.empty());  // not while the setter still has it open
    clipboard_close();
    EXPECT_EQ(desktop.published, std::vector<std::wstring>{L"caf\u00e9\u4e2d"});
    ASSERT_TRUE(clipboard_open());
    clipboard_set(clipboard_format::riff, {1, 2, 3});
    clipboard_close();
    EXPECT_EQ(desktop.published.size(), 1u);  // other formats stay in the process
}

TEST_F(DesktopClipboardTest, ReadingTakesTheDesktopsTextOncePerOpening) {
    desktop.offered = L"from another program";
    EXPECT_EQ(read_text(), L"from another program");
    EXPECT_EQ(desktop.fetches, 1);
    desktop.offered.reset();  // we hold the desktop's clipboard again, or nobody does: ours stands
    ASSERT_TRUE(clipboard_open());
    clipboard_set(clipboard_format::unicode_text, block(L"ours"));
    EXPECT_NE(clipboard_data(clipboard_format::unicode_text), nullptr);
    clipboard_close();
    EXPECT_EQ(read_text(), L"ours");
}

TEST(InProcessClipboard, WithoutADesktopNothingLeavesTheProcess) {
    ASSERT_TRUE(clipboard_open());
    clipboard_empty();
    clipboard_set(clipboard_format::unicode_text, block(L"kept"));
    clipboard_close();
    EXPECT_EQ(read_text(), L"kept");
}

}  // namespace
