// The folder chooser on the default dialog skin: "My Device" and the opened root at first, the selected
// folder's path in the frame at once, the root path when the root is current, OK and Cancel.
#include "explorer/dialogs/select_folder_form.h"

#include <filesystem>

#include "device/base/text_encoding.h"
#include "tests/explorer/dialogs/explorer_forms_fixture.h"

namespace explorer_testing {
namespace {

class SelectFolderFormTest : public ExplorerFormsTest {
  protected:
    void SetUp() override {
        ExplorerFormsTest::SetUp();
        use_screen({240, 320}, "skins/settings/settings.skin");
    }
    static void click(SelectFolderForm& form, const wchar_t* name) {
        form.on_click(form.find_control(name), {});
    }
};

TEST_F(SelectFolderFormTest, StartsAtTheOpenedDeviceRoot) {
    SelectFolderForm form(nullptr, m_properties.get());
    EXPECT_EQ(form.name_frame().get_text(), L"/");
    ASSERT_EQ(form.name_frame().get_lines().size(), 1u);
    EXPECT_EQ(form.name_frame().get_lines()[0], m_properties->translate(L"MyDevice"));
    ASSERT_NE(form.tree().get_top_node(), nullptr);
    EXPECT_TRUE(form.tree().get_top_node()->is_opened());
    EXPECT_GT(form.tree().get_row_count(), 1) << "the root's folders are listed";
}

TEST_F(SelectFolderFormTest, TheSelectedFolderShowsInTheFrame) {
    SelectFolderForm form(nullptr, m_properties.get());
    form.tree().set_current_row(0);
    EXPECT_EQ(form.get_selected_folder(), L"/");
    form.tree().set_current_row(1);
    const std::wstring folder = form.get_selected_folder();
    EXPECT_NE(folder, L"/");
    EXPECT_EQ(form.name_frame().get_text(), folder);
}

TEST_F(SelectFolderFormTest, OkConfirmsAndCancelDoesNot) {
    use_screen({480, 640}, "skins/settings/settings.skin");
    // A user's folders in the test's home, for the gallery's picture: its Recordings chosen, the tree
    // scrolled to the folder that holds the home.
    const std::filesystem::path documents = std::filesystem::path(m_home.folder()) / "Documents";
    for (const char* name : {"Music", "Notes", "Recordings/2026", "Recordings/Interviews"}) {
        std::filesystem::create_directories(documents / name);
    }
    for (const wchar_t* button : {L"btnOk", L"btnCancel"}) {
        SelectFolderForm form(nullptr, m_properties.get());
        script({[&] {
            skinner::ControlTreeFolderNode* chosen =
                form.tree().find_node(device::decode_file_name((documents / "Recordings").string()));
            skinner::ControlTreeFolderNode* homes = form.tree().find_node(
                device::decode_file_name(documents.parent_path().parent_path().string()));
            ASSERT_NE(chosen, nullptr);
            ASSERT_NE(homes, nullptr);
            chosen->set_opened(true);
            form.tree().set_current_row(chosen->get_row());
            form.tree().set_first_visible_row(homes->get_row());
            EXPECT_EQ(form.get_selected_folder(),
                      device::decode_file_name((documents / "Recordings").string()));
            paint_now();
            if (std::wstring(button) == L"btnOk")
                keep_screen("selectfolder-480x640");
            click(form, button);
        }});
        EXPECT_EQ(form.run(), std::wstring(button) == L"btnOk");
    }
}

TEST_F(SelectFolderFormTest, ClosingOtherwiseAnswersFalse) {
    SelectFolderForm form(nullptr, m_properties.get());
    script({[&] { form.close(); }});
    EXPECT_FALSE(form.run());
}

}  // namespace
}  // namespace explorer_testing
