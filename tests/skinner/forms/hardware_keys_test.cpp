// Hardware keys of a form: the list from the shell's registry entries, capture of the keys that have a
// command while the form is active, a button press becoming the form's command, and every button given
// back to the shell when it is no longer used.
#include "skinner/forms/hardware_keys.h"

#include "device/window/hot_keys.h"
#include "device/window/messages.h"
#include "document/settings/hardware_keys_count.h"
#include "foundation/registry.h"
#include "skinner/forms/message_loop.h"
#include "tests/skinner/forms/form_fixture.h"

namespace skinner::testing {
namespace {

constexpr const wchar_t* kKeys = L"HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\Shell\\Keys\\";

class HardwareKeysTest : public FormFixture {
  protected:
    void SetUp() override {
        FormFixture::SetUp();
        device::reset_hardware_buttons(true, {0xC1, 0xC2, 0xC4, 0x07});
        // Enumeration order is not the virtual-key order; one name ends in a non-hex character.
        for (const wchar_t* name : {L"40C1", L"40C4", L"40C2", L"XG7"}) {
            os::registry_set_string(std::wstring(kKeys) + name, L"Name", std::wstring(L"Key ") + name);
        }
        os::registry_set_string(std::wstring(kKeys) + L"40C1", L"Icon", L"\\Windows\\calendar.exe,-101");
        m_form = std::make_unique<Form>(nullptr, m_properties.get(), L"Main", &m_recorder);
        m_form->show(true);
        pump_messages();
    }
    void TearDown() override {
        m_form.reset();
        device::reset_hardware_buttons();
        FormFixture::TearDown();
    }
    void press(uint32_t vk) {
        device::MemoryScreenBackend::key(vk);
        pump_messages();
    }
    // A plain window of another program comes to the front.
    device::WindowId other_window_in_front() {
        device::register_class({"OtherProgram", device::default_window_proc, 0});
        device::CreateParams p;
        p.class_name = "OtherProgram";
        p.style = device::WS_POPUP | device::WS_VISIBLE;
        p.rect = {0, 0, 50, 50};
        const device::WindowId w = device::create_window(p);
        device::set_foreground_window(w);
        pump_messages();
        return w;
    }

    Recorder m_recorder;
    std::unique_ptr<Form> m_form;
};

TEST_F(HardwareKeysTest, ListsTheRegistryKeysInVirtualKeyOrder) {
    EXPECT_EQ(hardware_key_virtual_key(L"40C1"), 0xC1);
    EXPECT_EQ(hardware_key_virtual_key(L"40c4"), 0xC4);
    EXPECT_EQ(hardware_key_virtual_key(L"G7"), 0x07);
    EXPECT_EQ(hardware_key_virtual_key(L"GZ"), 0);
    EXPECT_EQ(hardware_key_virtual_key(L"7"), 0);
    // Lower-case digits count as upper-case ones, at both ends of their range and in either place.
    EXPECT_EQ(hardware_key_virtual_key(L"40af"), 0xAF);
    EXPECT_EQ(hardware_key_virtual_key(L"40fa"), 0xFA);
    EXPECT_EQ(hardware_key_virtual_key(L"40eB"), 0xEB);
    EXPECT_EQ(hardware_key_virtual_key(L"40g1"), 0x01);

    HardwareKeys keys(m_form.get());
    struct Want {
        int vk;
        const wchar_t* name;
    };
    const Want want[] = {{0x07, L"Key XG7"}, {0xC1, L"Key 40C1"}, {0xC2, L"Key 40C2"}, {0xC4, L"Key 40C4"}};
    ASSERT_EQ(keys.get_keys().size(), std::size(want));
    for (size_t i = 0; i < std::size(want); ++i) {
        EXPECT_EQ(keys.get_keys()[i].virtual_key, want[i].vk) << i;
        EXPECT_EQ(keys.get_keys()[i].display_name, want[i].name) << i;
        EXPECT_EQ(keys.get_keys()[i].icon, nullptr) << i;  // no icons in the drawing layer
        EXPECT_TRUE(keys.get_keys()[i].command.empty()) << i;
    }
    EXPECT_EQ(HardwareKeys::count_keys(), 4);
    EXPECT_EQ(hardware_keys_count(), 4);
}

TEST_F(HardwareKeysTest, OnlyKeysWithACommandAreTakenAndAPressBecomesTheCommand) {
    {
        HardwareKeys keys(m_form.get());
        // Listing and activation alone take nothing from the shell.
        device::send_message(m_form->get_window(), device::WM_ACTIVATE, device::WA_ACTIVE, 0);
        for (uint32_t vk : {0x07u, 0xC1u, 0xC2u, 0xC4u}) {
            EXPECT_TRUE(device::shell_holds_button(vk)) << vk;
        }
        keys.set_command(1, L"#Record#");  // 0xC1
        keys.set_command(9, L"ignored");
        EXPECT_FALSE(device::shell_holds_button(0xC1));
        EXPECT_TRUE(device::shell_holds_button(0xC2));
        press(0xC1);
        press(0xC2);  // still the shell's
        EXPECT_EQ(m_recorder.commands, std::vector<std::wstring>{L"#Record#"});
        EXPECT_EQ(device::shell_button_presses(), 1u);
        // A hot key of no listed key is ignored.
        device::send_message(m_form->get_window(), device::WM_HOTKEY, 0x99, device::make_lparam(8, 0x99));
        EXPECT_EQ(m_recorder.commands.size(), 1u);

        keys.set_command(1, L"");
        EXPECT_TRUE(device::shell_holds_button(0xC1));
        keys.set_command(3, L"#Play#");  // 0xC4
    }
    // Destroyed with the form still there: the buttons go back at once.
    EXPECT_TRUE(device::shell_holds_button(0xC4));
}

TEST_F(HardwareKeysTest, DeactivationReleasesOnlyWithTheUnmapFlag) {
    HardwareKeys keys(m_form.get());
    keys.set_command(2, L"#Stop#");  // 0xC2
    const device::WindowId other = other_window_in_front();
    EXPECT_FALSE(device::shell_holds_button(0xC2));  // without the flag it stays captured
    press(0xC2);
    EXPECT_EQ(m_recorder.commands, std::vector<std::wstring>{L"#Stop#"});

    keys.set_unmap_when_inactive(true);
    device::set_foreground_window(m_form->get_window());
    pump_messages();
    device::set_foreground_window(other);
    pump_messages();
    EXPECT_TRUE(device::shell_holds_button(0xC2));
    device::set_foreground_window(m_form->get_window());
    pump_messages();
    EXPECT_FALSE(device::shell_holds_button(0xC2));
    device::destroy_window(other);
}

TEST_F(HardwareKeysTest, TheWindowGoingGivesTheButtonsBack) {
    HardwareKeys keys(m_form.get());
    keys.set_command(0, L"#Seven#");
    EXPECT_FALSE(device::shell_holds_button(0x07));
    device::destroy_window(m_form->get_window());
    EXPECT_TRUE(device::shell_holds_button(0x07));
}

TEST_F(HardwareKeysTest, WithoutTheEntryPointThereAreNoKeys) {
    device::reset_hardware_buttons(false);
    HardwareKeys keys(m_form.get());
    EXPECT_TRUE(keys.get_keys().empty());
    keys.set_command(0, L"#Any#");
    EXPECT_TRUE(device::shell_holds_button(0xC1));
    EXPECT_EQ(HardwareKeys::count_keys(), 4);  // the count reads the registry alone
}

}  // namespace
}  // namespace skinner::testing
