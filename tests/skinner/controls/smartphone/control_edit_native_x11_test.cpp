// The Smartphone edit on a real X server: text typed with xdotool, "é" and a CJK character included,
// goes through the X input method into the native edit window, which has the keyboard, and from there
// into the skinned edit; Shift+Home and Ctrl+C in the window put the selection on the desktop's
// clipboard, where xclip reads it; text another program put there pastes in with Ctrl+V, without its
// tab. Skips without Xvfb, xdotool or xclip.
#include "skinner/forms/platform.h"
#include "tests/skinner/controls/edit_on_x11.h"

namespace skinner::testing {
namespace {

TEST(NativeEditOnX11, TypedTextAndTheDesktopClipboardGoThroughTheNativeWindow) {
    ASSERT_TRUE(set_platform_for_tests(true, false) || is_smartphone());
    TLX_REQUIRE_TOOL("Xvfb");
    TLX_REQUIRE_TOOL("xdotool");
    TLX_REQUIRE_TOOL("xclip");
    EditOnX11Run run;
    run_edit_on_x11(run);
    EXPECT_EQ(run.typed, L"a\u00e9\u4e2d");
    EXPECT_EQ(run.in_window, L"a\u00e9\u4e2d") << "typed into the native window";
    EXPECT_EQ(run.copied, "a\u00e9\u4e2d");
    EXPECT_EQ(run.pasted, L"a\u00e9\u4e2d pasted!");
}

}  // namespace
}  // namespace skinner::testing
