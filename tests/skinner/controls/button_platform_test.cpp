// The Pocket PC parts of buttons on a form window: an OK button is the title strip's Done button (and
// deleting it hides Done), a Close button tells its listener first and then closes the form, a caption
// button is the window's title, and border actions leave nothing to draw or tap.
#include "skinner/controls/control_button.h"

#include "skinner/forms/message_loop.h"
#include "tests/skinner/controls/controls_fixture.h"

namespace skinner::testing {
namespace {

class ButtonPlatformTest : public FormFixture {
  protected:
    void SetUp() override {
        FormFixture::SetUp();
        m_properties = load_controls_skin(kControlsSkin);
        m_form = std::make_unique<Form>(nullptr, m_properties.get(), L"Buttons", &m_recorder);
        m_form->show(true);
        settle();
    }
    void TearDown() override {
        m_form.reset();
        FormFixture::TearDown();
    }
    void settle() {
        pump_messages();
        device::refresh_shell();
    }

    ControlPictureFiles m_files;
    SkinReportCapture m_reports;
    Recorder m_recorder;
    std::unique_ptr<Form> m_form;
};

TEST_F(ButtonPlatformTest, AnOkButtonIsTheTitleStripsDoneButton) {
    auto ok = std::make_unique<ControlButton>(m_form.get(), L"ok");
    EXPECT_FALSE(ok->hit_test({10, 50})) << "not drawn and not tapped";
    EXPECT_FALSE(ok->get_want_focus());
    settle();
    const device::Rect done = device::done_button_rect();
    ASSERT_FALSE(done.width() == 0 || done.height() == 0);
    tap({(done.left + done.right) / 2, (done.top + done.bottom) / 2});
    settle();
    EXPECT_EQ(m_recorder.clicks, std::vector<std::wstring>{L"ok"});
    ok.reset();
    settle();
    const device::Rect after = device::done_button_rect();
    EXPECT_TRUE(after.width() == 0 || after.height() == 0) << "deleting the button hides Done";
}

TEST_F(ButtonPlatformTest, CloseTellsTheListenerFirstThenClosesTheForm) {
    ControlButton close(m_form.get(), L"close");
    std::vector<bool> visible_at_click;
    m_recorder.on_click_do = [&](Control*) { visible_at_click.push_back(m_form->is_window_visible()); };
    tap(on_screen(*m_form, {60, 50}));
    settle();
    EXPECT_EQ(visible_at_click, std::vector<bool>{true});
    EXPECT_FALSE(m_form->is_window_visible());
    EXPECT_NE(m_reports.log().find(L"ControlButtonImplClosePocket WM_CLOSE sent\n"), std::wstring::npos);
}

TEST_F(ButtonPlatformTest, ACaptionButtonIsTheTitleAndBordersAreNothing) {
    ControlButton title(m_form.get(), L"title");
    EXPECT_EQ(device::get_window_text(m_form->get_window()), L"Recorder");
    title.set_text(L"Player");
    EXPECT_EQ(device::get_window_text(m_form->get_window()), L"Player");
    device::set_window_text(m_form->get_window(), L"Other");
    title.set_text(L"Player");  // the caption it has: the implementation is not told again
    EXPECT_EQ(device::get_window_text(m_form->get_window()), L"Other");
    EXPECT_FALSE(title.hit_test({110, 50}));
    ControlButton edge(m_form.get(), L"edge");
    EXPECT_FALSE(edge.hit_test({160, 50}));
    EXPECT_FALSE(edge.get_want_focus());
    tap(on_screen(*m_form, {160, 50}));
    settle();
    EXPECT_TRUE(m_recorder.clicks.empty());
}

}  // namespace
}  // namespace skinner::testing
