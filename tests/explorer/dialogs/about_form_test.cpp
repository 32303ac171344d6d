// The About box: the logo chosen by size, the version line, OK closing the box, and the two buttons
// handing their addresses to the desktop opener (a recording script of the test's own); addresses that
// are not http or https never leave the program.
#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "explorer/dialogs/form_about.h"
#include "tests/explorer/dialogs/explorer_forms_fixture.h"
#include "tests/support/golden_image.h"
#include "tests/support/picture_fixtures.h"

namespace explorer_testing {
namespace {

using testing_support::TestHome;

// SetUp points the program at a recording script, a click makes the form start it, and wait_opened
// reads back the address it was given. Logo files must be written before a FormAbout is built.
class AboutFormTest : public ExplorerFormsTest {
  protected:
    void SetUp() override {
        ExplorerFormsTest::SetUp();
        opened = m_home.file("opened");
        // The script writes to a temporary name and then renames it, so wait_opened cannot find
        // the file half written. printf adds no newline, which lets the tests compare the address
        // exactly.
        const std::string script = m_home.file("opener");
        TestHome::write(script, "#!/bin/sh\nprintf '%s' \"$1\" > '" + opened + ".tmp'\nmv '" + opened +
                                    ".tmp' '" + opened + "'\n");
        // The script is started as a program, so its owner needs the execute bit.
        chmod(script.c_str(), 0700);
        setenv("TAMBERLIVOXEN_OPENER", script.c_str(), 1);
        std::filesystem::create_directories(m_home.file("fun"));
    }
    void TearDown() override {
        // The variable belongs to the whole process; left set, it would reach later tests.
        unsetenv("TAMBERLIVOXEN_OPENER");
        ExplorerFormsTest::TearDown();
    }
    // A PNG of one colour. Its size is what matters: the tests tell by the width which logo the
    // box chose.
    void logo(const std::string& name, int width, int height) {
        const auto bytes = testing_support::png_of(testing_support::filled_buffer(width, height, 0x3E9EFF));
        TestHome::write(m_home.file("fun/" + name + ".png"), std::string(bytes.begin(), bytes.end()));
    }
    // What the opener got, once it ran; "" when nothing was started within five seconds.
    std::string wait_opened(int tries = 500) {
        // The opener is a process of its own and finishes at some later moment, hence the polling:
        // 500 tries of 10 ms make the five seconds.
        for (int i = 0; i < tries; ++i) {
            if (std::filesystem::exists(opened)) {
                const std::string text = TestHome::read(opened);
                // Removed so that the next wait reports a new start and not this one again.
                std::filesystem::remove(opened);
                return text;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return "";
    }
    void click(skinner::Control& control) { control.get_container()->on_click(&control, {}); }
    // The logos the build renders for the program folder.
    void shipped_logos() {
        for (const char* name : {"logo_s.png", "logo_m.png"}) {
            // Overwriting lets the copy succeed when a logo of that name is already there.
            std::filesystem::copy_file(std::string(TLX_BINARY_DIR) + "/fun/" + name,
                                       m_home.file(std::string("fun/") + name),
                                       std::filesystem::copy_options::overwrite_existing);
        }
    }

    std::string opened;
};

TEST(AboutAddresses, OnlyWebAddressesOpen) {
    // The scheme is matched whole and without regard to case, so HTTPS passes and httpx does not.
    // A line break refuses an otherwise good address, and a bare language key such as WEXA_URL is
    // no address either.
    const struct {
        const wchar_t* url;
        bool opens;
    } cases[] = {
        {L"https://tamberlivoxen.example.org/", true},
        {L"http://example.org/a?b=1", true},
        {L"HTTPS://EXAMPLE.ORG", true},
        {L"file:///etc/passwd", false},
        {L"javascript:alert(1)", false},
        {L"/usr/bin/xterm", false},
        {L"WEXA_URL", false},
        {L"", false},
        {L"https://a.example/\nb", false},
        {L"httpx://example.org", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(dialogs::is_web_address(c.url), c.opens) << device::encode_file_name(c.url);
    }
}

TEST_F(AboutFormTest, MiddleLogoIsUsedWhenItFitsTheFrame) {
    use_screen({240, 320}, "skins/settings/dialogs.skin");
    // The about skin's logo frame is 120 x 60 at scale 1.
    const struct {
        // A logo exactly as large as the frame still fits; one pixel more in either direction
        // falls back to the small logo. No middle logo here is 30 wide, so the picture's width
        // shows which of the two was taken.
        int width, height;
        bool middle;
    } cases[] = {{120, 60, true}, {121, 60, false}, {120, 61, false}, {40, 20, true}};
    for (const auto& c : cases) {
        logo("logo_s", 30, 15);
        logo("logo_m", c.width, c.height);
        dialogs::FormAbout about(nullptr, m_properties.get(), L"About", L"WEXA Tamberlivoxen v1.75");
        // The cases above rest on this frame width, so a changed skin stops the test here.
        ASSERT_EQ(about.logo().get_size().x, 120);
        about.show(true);
        EXPECT_TRUE(about.logo().is_visible());
        EXPECT_EQ(about.logo().get_picture().get_size().x, c.middle ? c.width : 30)
            << c.width << "x" << c.height;
    }
}

TEST_F(AboutFormTest, TheShippedLogosFitTheFrameOnBothScreens) {
    shipped_logos();
    const struct {
        device::Size screen;
        // The 240 wide logo is too large for the 120 wide frame of the small screen, so the small
        // one is expected there.
        int logo_width;  // the small logo on the small screen, the middle one on the large
    } cases[] = {{{240, 320}, 120}, {{480, 640}, 240}};
    for (const auto& c : cases) {
        use_screen(c.screen, "skins/settings/dialogs.skin");
        dialogs::FormAbout about(nullptr, m_properties.get(), L"About", L"WEXA Tamberlivoxen v1.75");
        about.show(true);
        EXPECT_TRUE(about.logo().is_visible()) << c.screen.width;
        EXPECT_EQ(about.logo().get_picture().get_size().x, c.logo_width) << c.screen.width;
    }
}

TEST_F(AboutFormTest, WithoutLogosTheLogoAndItsButtonHide) {
    use_screen({240, 320}, "skins/settings/dialogs.skin");
    dialogs::FormAbout about(nullptr, m_properties.get(), L"About", L"WEXA Tamberlivoxen v1.75");
    about.show(true);
    // There is no portal.txt in this test, so the name stays empty.
    EXPECT_TRUE(about.portal_name().empty());
    EXPECT_FALSE(about.logo().is_visible());
    EXPECT_FALSE(about.logo_button().is_visible());
    EXPECT_EQ(about.product().get_text(), L"WEXA Tamberlivoxen v1.75");
}

TEST_F(AboutFormTest, ButtonsOpenTheTranslatedAddresses) {
    use_screen({240, 320}, "skins/settings/dialogs.skin");
    logo("logo_s", 30, 15);
    dialogs::FormAbout about(nullptr, m_properties.get(), L"About", L"WEXA Tamberlivoxen v1.75");
    click(about.maker_button());
    EXPECT_EQ(wait_opened(), "https://tamberlivoxen.example.org/");
    click(about.logo_button());
    // Both buttons lead to the same address. The first wait removed the record, so this one proves
    // that the second click started the opener too.
    EXPECT_EQ(wait_opened(), "https://tamberlivoxen.example.org/");
}

TEST_F(AboutFormTest, PortalNameChoosesTheLogoAndItsAddress) {
    // Only the word after Portal becomes the name, without the line break. It is the prefix of the
    // language keys that name the logos and the address.
    TestHome::write(m_home.file("portal.txt"), "Portal Acme\n");
    // The shipped English texts are kept and the portal's keys added behind them. WEXA_URL becomes
    // a file address, which the maker button must refuse to open.
    TestHome::write(m_home.file("extra.lng"),
                    TestHome::read(std::string(TLX_BINARY_DIR) + "/English.lng") +
                        "\nAcme_LOGO_S acme_s\nAcme_LOGO_M acme_m\nAcme_LOGO_URL https://acme.example/\n"
                        "WEXA_URL file:///etc/passwd\n");
    use_screen({240, 320}, "skins/settings/dialogs.skin");
    ASSERT_TRUE(m_properties->set_language(device::decode_file_name(m_home.file("extra.lng"))));
    logo("acme_s", 30, 15);
    logo("acme_m", 100, 50);
    dialogs::FormAbout about(nullptr, m_properties.get(), L"About", L"WEXA Tamberlivoxen v1.75");
    EXPECT_EQ(about.portal_name(), L"Acme");
    // acme_m at 100 x 50 fits the 120 x 60 frame, so it is preferred to acme_s.
    EXPECT_EQ(about.logo().get_picture().get_size().x, 100);
    click(about.logo_button());
    EXPECT_EQ(wait_opened(), "https://acme.example/");
    click(about.maker_button());  // not a web address: nothing starts
    // Nothing is expected, so the wait runs to its end; 50 tries keep that to half a second.
    EXPECT_EQ(wait_opened(50), "");
}

TEST_F(AboutFormTest, OkClosesTheModalBox) {
    use_screen({480, 640}, "skins/settings/dialogs.skin");
    shipped_logos();
    dialogs::FormAbout about(nullptr, m_properties.get(), L"About", L"WEXA Tamberlivoxen v1.75");
    // Queued first, because do_modal blocks until the box closes and the click has to come from
    // inside its loop.
    script({[&] {
        paint_now();
        keep_screen("about-480x640");
        skinner::Control* ok = about.find_control(L"btnOk");
        ASSERT_NE(ok, nullptr);
        click(*ok);
    }});
    about.do_modal();
    EXPECT_TRUE(script_done());  // the loop ended after the click
}

}  // namespace
}  // namespace explorer_testing
