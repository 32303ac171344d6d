// Typed getters, form variants, caches and the reports of the skin facade.
#include <gtest/gtest.h>

#include "device/base/text_encoding.h"
#include "skinner/skin/properties.h"
#include "skinner/skin/skin_platform.h"
#include "tests/skinner/skin/skin_test_helpers.h"
#include "tests/support/temp_dir.h"

namespace skinner {
namespace {

using testing::load_test_skin;
using testing::report_of;

// Copies the characters as they are, without a closing zero; the language text passed in is plain
// ASCII, so it needs no conversion.
std::vector<std::uint8_t> bytes_of(const std::string& text) {
    return {text.begin(), text.end()};
}

// Names are reused on purpose: frmTitle has an int Size, the form a point Size, and SizeNoButtons
// begins with the same word, while btnOk has a color, a font and a picture all called Normal.
// Pictures are numbered from the declared list and then by first use: unused 0, bg 1, button 2.
const char* const kSkin = R"(skin Tamberlivoxen_500
resolution 240 320
pictures unused
form Main
  point Size 240 268
  picture Background bg 0 0 4 4 236 264 65535 268 stretch
  int Columns 3
  template btnOk Auto.Button
  template frmTitle Auto.Frame
  control btnOk
    point Position -5 7
    int Width 20
    string Text btnOkCaption
    string Plain "Not a key"
    string Cursor HAND
    string BadCursor hand
    color Normal 10 20 30 40
    font Normal "14 1 0 0 Tahoma"
    font Pressed "12 0 0 0 Arial"
    picture Normal button 1 2 3 4 5 6 7 8
  end
  control frmTitle
    int Size 1
    point SizeNoButtons 3 4
  end
end
kind KindScroll
  int ScrollWidth 12
end
)";

class SkinPropertiesTest : public ::testing::Test {
  protected:
    // The work area is derived from the screen, so a test passes only another screen to get
    // another scale. The last argument names the skin's three pictures in the order of their
    // indexes.
    std::unique_ptr<Properties> load(ScreenSize screen = {240, 320}) {
        return std::make_unique<Properties>(load_test_skin(
            kSkin, screen, skin_workarea_for_screen(screen, false), {"unused", "bg", "button"}));
    }
    testing::SkinReportCapture m_capture;
};

TEST_F(SkinPropertiesTest, GettersReadTheControlsNodes) {
    auto p = load();
    ASSERT_TRUE(p->skin().is_valid());
    EXPECT_EQ(p->get_point(L"Main", L"btnOk", L"Position", {}), (SkinPoint{-5, 7}));
    EXPECT_EQ(p->get_int(L"Main", L"btnOk", L"Width", 0), 20);
    EXPECT_EQ(p->get_color(L"Main", L"btnOk", L"Normal", {}), (SkinColor{10, 20, 30, 40}));
    EXPECT_EQ(p->get_text(L"Main", L"btnOk", L"Plain", L"x"), L"Not a key");
    EXPECT_EQ(p->get_cursor(L"Main", L"btnOk", L"Cursor", L"ARROW"), L"HAND");
    EXPECT_EQ(p->get_cursor(L"Main", L"btnOk", L"BadCursor", L"ARROW"), L"ARROW")
        << "names are case-sensitive";

    // Fonts are numbered by first use as well: btnOk's Normal takes 0 and Pressed takes 1.
    const SkinFont font = p->get_font(L"Main", L"btnOk", L"Pressed", {});
    EXPECT_EQ(font.index, 1);
    EXPECT_EQ(font.description, L"12 0 0 0 Arial");

    const SkinPicture picture = p->get_picture(L"Main", L"btnOk", L"Normal", {});
    EXPECT_EQ(picture.index, 2) << "declared pictures come first, then first use";
    EXPECT_EQ(picture.name, L"button");
    // The picture line holds four pairs after the name; origin is the first of them and end the
    // last.
    EXPECT_EQ(picture.origin, (SkinPoint{1, 2}));
    EXPECT_EQ(picture.end, (SkinPoint{7, 8}));
    EXPECT_FALSE(picture.stretch);

    const SkinPicture background = p->get_form_picture(L"Main", L"Background", {});
    // Read as a signed 16-bit number, 65535 would come back as -1.
    EXPECT_EQ(background.end, (SkinPoint{65535, 268})) << "picture coordinates are unsigned";
    EXPECT_TRUE(background.stretch);

    // Same names in other tables, and a prefix of a longer name, do not mix.
    EXPECT_EQ(p->get_int(L"Main", L"frmTitle", L"Size", 0), 1);
    // frmTitle has Size only as an int, so the point lookup gives the default {9, 9} and takes
    // neither the form's own Size nor the 3 4 of SizeNoButtons.
    EXPECT_EQ(p->get_point(L"Main", L"frmTitle", L"Size", {9, 9}), (SkinPoint{9, 9}));
    EXPECT_EQ(p->get_point(L"Main", L"frmTitle", L"SizeNoButtons", {}), (SkinPoint{3, 4}));
    EXPECT_EQ(p->get_form_int(L"Main", L"Columns", 0), 3);
    EXPECT_EQ(p->get_form_point(L"Main", L"Size", {}), (SkinPoint{240, 268}));
}

// The form and the control exist here, so a getter hands back the caller's value unchanged,
// negative or not. A missing form or control is reported instead, as the Reports test checks.
TEST_F(SkinPropertiesTest, MissingPropertiesGiveTheDefault) {
    auto p = load();
    const SkinPicture none;
    EXPECT_EQ(p->get_int(L"Main", L"btnOk", L"Missing", -3), -3);
    EXPECT_EQ(p->get_scaled_int(L"Main", L"btnOk", L"Missing", 7), 7);
    EXPECT_EQ(p->get_text(L"Main", L"btnOk", L"Missing", L"dflt"), L"dflt");
    EXPECT_EQ(p->get_picture(L"Main", L"btnOk", L"Missing", none), none);
    EXPECT_FALSE(p->get_font(L"Main", L"btnOk", L"Missing", {}).is_set());
    EXPECT_EQ(p->get_form_int(L"Main", L"Missing", 5), 5);
}

// 480 x 640 is twice the skin's 240 x 320, so Position -5 7 becomes -10 14 and the picture's end 7
// 8 becomes 14 16. Width stays 20 through get_int and is 40 through get_scaled_int. A default is
// returned as given, so 7 does not become 14. A font carries the factor in its scale field.
TEST_F(SkinPropertiesTest, ScaleTwoScalesLengthsButNotDefaults) {
    auto p = load({480, 640});
    ASSERT_EQ(p->skin().scale(), 2);
    EXPECT_EQ(p->get_point(L"Main", L"btnOk", L"Position", {}), (SkinPoint{-10, 14}));
    EXPECT_EQ(p->get_scaled_int(L"Main", L"btnOk", L"Width", 0), 40);
    EXPECT_EQ(p->get_int(L"Main", L"btnOk", L"Width", 0), 20);
    EXPECT_EQ(p->get_scaled_int(L"Main", L"btnOk", L"Missing", 7), 7);
    EXPECT_EQ(p->get_point(L"Main", L"btnOk", L"Missing", {3, 3}), (SkinPoint{3, 3}));
    EXPECT_EQ(p->get_picture(L"Main", L"btnOk", L"Normal", {}).end, (SkinPoint{14, 16}));
    EXPECT_EQ(p->get_font(L"Main", L"btnOk", L"Normal", {}).scale, 2);
}

TEST_F(SkinPropertiesTest, TextsAreTranslatedDefaultsAreNot) {
    auto p = load();
    testing_support::TempDir dir;
    // The word dflt is a key of this file on purpose: translate() finds it, while get_text()
    // returns the same word untouched when it is the default of a missing text.
    testing_support::write_test_file(dir.file("en.lng"), bytes_of("btnOkCaption OK\ndflt translated\n"));
    ASSERT_TRUE(p->set_language(device::decode_file_name(dir.file("en.lng"))));
    EXPECT_EQ(p->get_text(L"Main", L"btnOk", L"Text", L""), L"OK");
    EXPECT_EQ(p->get_text(L"Main", L"btnOk", L"Plain", L""), L"Not a key");
    EXPECT_EQ(p->get_text(L"Main", L"btnOk", L"Missing", L"dflt"), L"dflt");
    EXPECT_EQ(p->translate(L"dflt"), L"translated");
    EXPECT_EQ(p->translate(L"unknown"), L"unknown");
    EXPECT_EQ(p->translate_with_default(L"unknown", L"d"), L"d");
}

TEST_F(SkinPropertiesTest, KindsAndTemplates) {
    auto p = load();
    // With an empty form name, the second argument is the name of a kind instead of a control.
    EXPECT_EQ(p->get_int(L"", L"KindScroll", L"ScrollWidth", 0), 12);
    EXPECT_EQ(p->get_int(L"", L"", L"ScrollWidth", 4), 4) << "an empty kind name keeps every default";
    EXPECT_EQ(p->get_template_count(L"Main"), 2);
    EXPECT_EQ(p->get_template(L"Main", 1),
              (std::pair<std::wstring, std::wstring>{L"frmTitle", L"Auto.Frame"}));
    // Indexes start at 0, so 2 is one past the two templates and gives an empty pair.
    EXPECT_EQ(p->get_template(L"Main", 2), (std::pair<std::wstring, std::wstring>{}));
}

TEST_F(SkinPropertiesTest, Reports) {
    auto p = load();
    // The place is the name of the expected report function; an empty message leaves the text
    // unchecked.
    struct Case {
        const char* what;
        std::function<void()> call;
        const char* place;
        std::wstring message;
    };
    // A control asked of an unknown form is reported as a missing control, not a missing form, and
    // a missing kind shares report_no_form with its own wording. The lambdas delay each call until
    // report_of runs it.
    const Case cases[] = {
        {"missing control", [&] { p->get_int(L"Main", L"btnNo", L"X", 0); }, "report_no_control",
         L"Skin file {/skins/Test.skin} form {Main} has no control {btnNo}"},
        {"control of a form without variant", [&] { p->get_int(L"Nope", L"btnOk", L"X", 0); },
         "report_no_control", L"Skin file {/skins/Test.skin} form {Nope} has no control {btnOk}"},
        {"missing kind", [&] { p->get_int(L"", L"KindNone", L"X", 0); }, "report_no_form",
         L"Skin file {/skins/Test.skin} has no kind {KindNone}"},
        {"missing form", [&] { p->get_form_int(L"Nope", L"X", 0); }, "report_no_form",
         L"Skin file {/skins/Test.skin} has no form {Nope} for workarea_size=240 268. list of all "
         L"forms:\n-Main\n"},
        {"templates of a missing form", [&] { p->get_template_count(L"Nope"); }, "report_no_form", L""},
    };
    for (const Case& c : cases) {
        const testing::Report report = report_of(c.call);
        EXPECT_EQ(report.place, c.place) << c.what;
        if (!c.message.empty()) {
            EXPECT_EQ(report.message, c.message) << c.what;
        }
    }
    // A default-constructed Properties has no skin file, hence the empty braces in the expected
    // message.
    Properties empty;
    const testing::Report invalid = report_of([&] { empty.get_int(L"Main", L"btnOk", L"X", 0); });
    EXPECT_EQ(invalid.place, "report_no_skin");
    EXPECT_EQ(invalid.message, L"Skin file {} was invalid, but no check_version performed");
}

TEST_F(SkinPropertiesTest, ReportsThatReturnLeaveTheDefault) {
    auto p = load();
    // This reporter simply returns, so the getters run on past their report and must still give a
    // usable value: the caller's 9, an empty pair, a count of 0.
    const ScopedFatalReporter returning([](std::wstring_view, std::wstring_view) {});
    EXPECT_EQ(p->get_int(L"Main", L"btnNo", L"X", 9), 9);
    EXPECT_EQ(p->get_template(L"Nope", 0), (std::pair<std::wstring, std::wstring>{}));
    EXPECT_EQ(p->get_template_count(L"Nope"), 0);
}

TEST_F(SkinPropertiesTest, CachesSaveTreeSearches) {
    auto p = load();
    p->get_int(L"Main", L"btnOk", L"Width", 0);
    // Read before the reset, this is the cost of a first lookup, which has to find the form and
    // the control as well. The property counter ends at 10 and not 11 because the reset drops that
    // first lookup.
    const int after_first = p->skin().compare_counter();
    p->skin().reset_counters();
    for (int i = 0; i < 10; ++i) {
        p->get_int(L"Main", L"btnOk", L"Width", 0);
    }
    // Only the integer table of btnOk (one node) is searched again: one comparison per lookup.
    EXPECT_EQ(p->skin().compare_counter(), 10);
    EXPECT_GT(after_first, 1);
    EXPECT_EQ(p->skin().property_counter(), 10);
}

// Variant choice: the family of every form whose name begins with the requested one.
const char* const kVariants = R"(skin V
resolution 240 320
form Dlg
  point Size 240 268
  int Id 1
end
form DlgA
  point Size 300 300
  int Id 2
end
form DlgB
  point Size 240 268
  int Id 3
end
form Full
  point Size 240 320
  int Id 4
end
form FullScreen
  point Size 240 320
  int Fullscreen 1
  int Id 5
end
form Phone
  point Size 100 100
  string Devices S
  int Id 6
end
form PhoneBig
  point Size 200 200
  string Devices PS
  int Id 7
end
)";

TEST_F(SkinPropertiesTest, VariantChoice) {
    Properties p(load_test_skin(kVariants, {240, 320}));
    // Dlg and DlgB tie at 240 x 268 (DlgA does not fit); DlgB is visited later in pre-order and wins.
    EXPECT_EQ(p.get_form_int(L"Dlg", L"Id", 0), 3);
    EXPECT_EQ(p.get_form_int(L"Full", L"Id", 0), 5) << "only the Fullscreen variant may exceed the work area";
    EXPECT_EQ(p.get_form_int(L"PhoneBig", L"Id", 0), 7);
    EXPECT_EQ(p.get_form_int(L"Phone", L"Id", 0), 7) << "a Devices S variant is never chosen on Pocket PC";
    const std::wstring& list = p.skin().form_list_text();
    // A + line is a form of the requested family, here Phone's, and a - line one outside it. Phone
    // itself is listed, but without good_for_device.
    EXPECT_NE(list.find(L"+Phone Size=100 100 Devices=S\n"), std::wstring::npos)
        << std::string(list.begin(), list.end());
    EXPECT_NE(list.find(L"+PhoneBig Size=200 200 Devices=PS good_for_device\n"), std::wstring::npos);
    EXPECT_NE(list.find(L"-Dlg\n"), std::wstring::npos);
}

TEST_F(SkinPropertiesTest, VariantChoiceOnSmartphone) {
    // Declared before p, so the platform is set while the skin loads and lasts until p is gone.
    // PhoneBig is expected here too: its Devices value includes S, and its 200 x 200 is larger
    // than Phone's 100 x 100.
    const ScopedSmartphoneSkin platform(true);
    Properties p(load_test_skin(kVariants, {240, 320}));
    EXPECT_EQ(p.get_form_int(L"Phone", L"Id", 0), 7);
}

TEST_F(SkinPropertiesTest, TieGoesToThePreOrderLater) {
    Properties p(load_test_skin(kVariants, {240, 320}));
    // Pre-order of the compiled tree decides; check it against the visiting order the list records.
    p.get_form_int(L"Dlg", L"Id", 0);
    const std::wstring& list = p.skin().form_list_text();
    // The space after +Dlg keeps the search from stopping at +DlgA or +DlgB.
    EXPECT_LT(list.find(L"+Dlg "), list.find(L"+DlgB "));
}

}  // namespace
}  // namespace skinner
