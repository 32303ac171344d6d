#pragma once
// What the tests of the skinned controls share: a form fixture with a skin of the test's own and solid
// pictures of the test's own, modifier keys held as the form sees them, the clipboard read and written
// as other programs would, the popup menus offered (and answered), and painting on demand.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "device/base/text_encoding.h"
#include "device/shell/menu.h"
#include "device/shell/shell_popups.h"
#include "device/system/clipboard.h"
#include "device/window/virtual_keys.h"
#include "foundation/c_active_scheduler.h"
#include "skinner/forms/message_loop.h"
#include "tests/skinner/forms/form_fixture.h"
#include "tests/support/golden_image.h"
#include "tests/support/picture_fixtures.h"

namespace skinner::testing {

// Records the notifications that reach a form, with hooks for the ones a test follows.
class ControlOwner : public Recorder {
  public:
    void on_text_changed(Control* source) override {
        if (on_text_changed_do) {
            on_text_changed_do(source);
        }
    }
    void on_selection_changed(Control* source) override {
        events.push_back(L"selection " + source->get_id());
    }
    void on_dropdown_closed(Control* source) override { events.push_back(L"closed " + source->get_id()); }
    std::function<void(Control*)> on_text_changed_do;
    std::vector<std::wstring> events;
};

class ControlsFixture : public FormFixture {
  protected:
    // The application's scheduler: grids hold the action key on one of its timers.
    void SetUp() override {
        FormFixture::SetUp();
        m_scheduler = std::make_unique<CActiveScheduler>();
    }
    void TearDown() override {
        device::set_shell_popup_listener({});
        hold_modifiers(false, false);
        pump_messages();
        m_scheduler.reset();
        FormFixture::TearDown();
    }
    // The skin, with the pictures the test put into `files.archive` packed beside it.
    void use_skin(const char* source) {
        std::vector<std::pair<std::string, std::vector<std::uint8_t>>> entries;
        for (const auto& [name, bytes] : files.archive) {
            entries.push_back({device::encode_ansi(name), bytes});
        }
        const auto file =
            testing_support::pack_test_skin(testing_support::compile_test_skin(source), "Test.skin", entries);
        PropertiesImplOptions options;
        options.workarea = ScreenSize{240, 268};
        m_properties = std::make_unique<Properties>(std::make_unique<PropertiesImpl>(
            PropertiesImpl::from_file_bytes(L"/skins/Test.skin", file, {240, 320}, options)));
    }
    // A picture of one colour; `colour` as device colours are (red | green << 8 | blue << 16).
    static skinner::PictureBytes solid_bmp(int width, int height, device::Colour colour) {
        const uint32_t r = colour & 0xFF, g = (colour >> 8) & 0xFF, b = (colour >> 16) & 0xFF;
        return testing_support::bmp_of(
            testing_support::filled_buffer(width, height, (r << 16) | (g << 8) | b));
    }
    // Shift and Ctrl as the form's key state shows them.
    static void hold_modifiers(bool ctrl, bool shift) {
        const auto set = [](uint32_t vk, bool down) {
            if (down != device::is_key_down(vk)) {
                down ? device::MemoryScreenBackend::key_down(vk) : device::MemoryScreenBackend::key_up(vk);
            }
        };
        set(device::VK_CONTROL, ctrl);
        set(device::VK_SHIFT, shift);
        pump_messages();
    }
    static std::string utf16(const std::wstring& text) { return device::encode_utf16le(text); }
    static void set_clipboard_block(const std::string& bytes) {
        ASSERT_TRUE(device::clipboard_open());
        device::clipboard_empty();
        device::clipboard_set(device::clipboard_format::unicode_text,
                              std::vector<uint8_t>(bytes.begin(), bytes.end()));
        device::clipboard_close();
    }
    static void set_clipboard_text(const std::wstring& text) {
        set_clipboard_block(utf16(text) + std::string(2, '\0'));
    }
    // The clipboard's text up to its terminator; "<none>" without text.
    static std::wstring clipboard_text() {
        if (!device::clipboard_open()) {
            return L"<busy>";
        }
        std::wstring text = L"<none>";
        if (const auto* block = device::clipboard_data(device::clipboard_format::unicode_text)) {
            text = device::decode_utf16le(std::string(block->begin(), block->end()));
            text = text.substr(0, text.find(L'\0'));
        }
        device::clipboard_close();
        return text;
    }
    // The entries (separators left out) of the popup menu that `open` shows; the menu is cancelled.
    std::vector<device::MenuEntry> offered_menu(const std::function<void()>& open) {
        std::vector<device::MenuEntry> offered;
        device::set_shell_popup_listener([&](device::ShellPopup, device::WindowId window) {
            for (const auto& e : device::popup_menu_entries(window)) {
                if ((e.flags & device::MF_SEPARATOR) == 0) {
                    offered.push_back(e);
                }
            }
            device::MemoryScreenBackend::key(device::VK_ESCAPE);
        });
        open();
        device::set_shell_popup_listener({});
        return offered;
    }
    // Chooses the n-th entry (separators not counted) of the popup menu that `open` shows.
    void choose_menu_entry(int n, const std::function<void()>& open) {
        device::set_shell_popup_listener([n](device::ShellPopup, device::WindowId window) {
            const auto entries = device::popup_menu_entries(window);
            int row = 0;
            for (int seen = -1; row < static_cast<int>(entries.size()); ++row) {
                if ((entries[static_cast<size_t>(row)].flags & device::MF_SEPARATOR) == 0 && ++seen == n) {
                    break;
                }
            }
            const device::Rect r = device::popup_menu_item_rect(window, row);
            tap({r.left + 2, r.top + 2});
        });
        open();
        device::set_shell_popup_listener({});
    }
    // Shows the form in front, as the user would find it.
    static void activate(Form& form) {
        form.show(true);
        device::set_foreground_window(form.get_window());
        pump_messages();
        if (!form.is_active()) {
            form.set_active(true);  // made in front before its window was hooked: its activation passed by
        }
    }
    // Paints what is waiting and shows it on the screen.
    void paint_now() {
        pump_messages();
        m_shell->refresh();
    }
    // The colour shown at a client point of the first form on the screen.
    device::Colour shown_colour(Point client) const {
        const Form* form = Form::get_form_list().empty() ? nullptr : Form::get_form_list().front();
        const device::Point p = form ? device::client_to_screen(form->get_window(), {client.x, client.y})
                                     : device::Point{client.x, client.y};
        return device::colour_from_pixel(m_screen->frame().pixel(p.x, p.y));
    }

    testing_support::FakeSkinFiles files;
    ControlOwner owner;
    std::unique_ptr<CActiveScheduler> m_scheduler;
};

}  // namespace skinner::testing
