// The skinned edit on a real X server: text typed with xdotool, "é" and a CJK character included,
// reaches it; Ctrl+C puts the selection on the desktop's clipboard, where xclip reads it; text another
// program put there pastes in with Ctrl+V. Skips without Xvfb, xdotool or xclip.
#include "tests/skinner/controls/edit_on_x11.h"

namespace skinner::testing {
namespace {

TEST(EditOnX11, TypedTextAndTheDesktopClipboardReachTheEdit) {
    TLX_REQUIRE_TOOL("Xvfb");
    TLX_REQUIRE_TOOL("xdotool");
    TLX_REQUIRE_TOOL("xclip");
    EditOnX11Run run;
    run_edit_on_x11(run);
    EXPECT_EQ(run.typed, L"a\u00e9\u4e2d");
    EXPECT_EQ(run.copied, "a\u00e9\u4e2d");
    EXPECT_EQ(run.pasted, L"a\u00e9\u4e2d pasted!");  // the tab is dropped
}

}  // namespace
}  // namespace skinner::testing
