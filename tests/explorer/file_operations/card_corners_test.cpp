// A card's rounded corners (its background's mask leaves them transparent) show what lies beneath the
// form: the parent form's pixels, or the empty screen's black without a parent; never a key colour.
#include <gtest/gtest.h>

#include "device/gdi/colour.h"
#include "device/window/paint.h"
#include "skinner/draw/canvas.h"
#include "skinner/forms/control.h"
#include "tests/explorer/file_operations/explorer_forms_fixture.h"
#include "tests/skinner/skin/skin_test_helpers.h"

namespace explorer_testing {
namespace {

constexpr device::Colour kBackdrop = device::rgb(0x40, 0x80, 0xC0);

const char* kBackdropSkin = R"(skin Backdrop
resolution 480 640
form Backdrop
  point Size 480 640
  int StartPosition 4
  control swAll
    point Position 0 0
    point Size 480 640
  end
end
)";

class Fill : public skinner::Control {
  public:
    Fill(skinner::Container* container, const std::wstring& id) : skinner::Control(container, id, 0) {}
    void paint(skinner::Canvas& canvas, skinner::Point origin, skinner::Point size) override {
        canvas.fill_rect(get_position(), get_size(), kBackdrop);
        skinner::Control::paint(canvas, origin, size);
    }
};

class CardCorners : public ExplorerForms {
  protected:
    // The four corner pixels of a card form as the screen shows them.
    // The screen's pixel just left of the card's top left corner: what lies beneath the card.
    uint32_t beside = 0xFFFFFFFF;
    std::vector<uint32_t> corners_of(skinner::Form* parent) {
        std::vector<uint32_t> seen;
        script({[&] {
            skinner::Form* card = skinner::Form::get_modal_form();
            ASSERT_NE(card, nullptr);
            m_shell->refresh();
            const device::Rect r = device::get_window_rect(card->get_window());
            for (const device::Point p :
                 {device::Point{r.left, r.top}, device::Point{r.right - 1, r.top},
                  device::Point{r.left, r.bottom - 1}, device::Point{r.right - 1, r.bottom - 1}}) {
                seen.push_back(m_screen->frame().pixel(p.x, p.y) & 0x00FFFFFF);
            }
            beside = m_screen->frame().pixel(r.left - 1, r.top) & 0x00FFFFFF;
            card->close();
        }});
        skinner::Form card(parent, m_properties.get(), L"ConfirmYesNo");
        card.do_modal();
        EXPECT_TRUE(script_done());
        return seen;
    }
};

TEST_F(CardCorners, ShowTheParentFormBeneath) {
    skinner::Properties backdrop_skin(
        skinner::testing::load_test_skin(kBackdropSkin, {480, 640}, {480, 640}));
    skinner::Form backdrop(nullptr, &backdrop_skin, L"Backdrop");
    Fill fill(&backdrop, L"swAll");
    backdrop.repaint_all();
    device::update_window(backdrop.get_window());
    const std::vector<uint32_t> corners = corners_of(&backdrop);
    ASSERT_EQ(corners.size(), 4u);
    EXPECT_NE(beside, 0u) << "the backdrop is painted";
    for (uint32_t c : corners) {
        EXPECT_EQ(c, beside) << std::hex << c;
    }
}

TEST_F(CardCorners, ShowTheEmptyScreenWithoutAParent) {
    const std::vector<uint32_t> corners = corners_of(nullptr);
    ASSERT_EQ(corners.size(), 4u);
    for (uint32_t c : corners) {
        EXPECT_EQ(c, 0u) << std::hex << c;
    }
}

}  // namespace
}  // namespace explorer_testing
