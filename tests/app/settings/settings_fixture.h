#pragma once
// The settings dialog on a headless screen (240 x 320 unless a fixture asks for another size) with a
// document, in a program folder of the test's own that holds the built skins and language files, as an
// installed program would.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "app/settings/settings_form.h"
#include "device/base/clock.h"
#include "device/base/text_encoding.h"
#include "device/screen/memory/memory_screen_backend.h"
#include "device/screen/screen.h"
#include "device/shell/shell.h"
#include "device/window/message_queue.h"
#include "device/window/window.h"
#include "document/associations/file_associations.h"
#include "document/settings/dialog_properties.h"
#include "explorer/file_operations/error_form.h"
#include "foundation/path_macros.h"
#include "skinner/controls/auto_controls.h"
#include "skinner/forms/message_loop.h"
#include "skinner/skin/properties.h"
#include "tests/document/document_fixture.h"

namespace app_testing {

inline std::string built(const std::string& name) {
    return std::string(TLX_BINARY_DIR) + "/" + name;
}

class SettingsTest : public testing_support::DocumentFixture {
  protected:
    virtual device::Size screen_size() const { return {240, 320}; }

    void SetUp() override {
        DocumentFixture::SetUp();
        const device::Size size = screen_size();
        auto backend = std::make_unique<device::MemoryScreenBackend>(size);
        m_backend = backend.get();
        m_screen = std::make_unique<device::Screen>(std::move(backend));
        m_shell = std::make_unique<device::Shell>(*m_screen);
        install_folder("skins/settings");
        install_folder("skins/Default");
        install("English.lng");
        install("German.lng");
        testing_support::DocumentHome::add_hardware_keys(3);
        set_association_store(&m_registry_store);
        document();
        m_main_properties =
            std::make_unique<skinner::Properties>(expanded_path(L"%app_path%/skins/Default/Default.skin"),
                                                  skinner::ScreenSize{size.width, size.height});
        ASSERT_TRUE(m_main_properties->set_language(expanded_path(L"%app_path%/English.lng")));
        ASSERT_TRUE(dialog_properties().skin().is_valid());
        ASSERT_TRUE(dialog_properties().set_language(expanded_path(L"%app_path%/English.lng")));
        m_main = std::make_unique<skinner::Form>(nullptr, m_main_properties.get(), L"Main");
    }
    void TearDown() override {
        m_main.reset();
        destroy_dialog_properties();
        m_main_properties.reset();
        set_association_store(nullptr);
        DocumentFixture::TearDown();
        m_shell.reset();
        m_screen.reset();
        device::Message msg;
        while (device::peek_message(msg, device::kNoWindow, 0, 0, device::PeekMode::Remove)) {
        }
    }

    // Copies a built file into the program folder under the same relative name.
    void install(const std::string& name) {
        const std::filesystem::path target = path(name);
        std::filesystem::create_directories(target.parent_path());
        std::filesystem::copy_file(built(name), target, std::filesystem::copy_options::overwrite_existing);
    }
    void install_folder(const std::string& name) {
        std::filesystem::create_directories(path(name));
        std::filesystem::copy(
            built(name), path(name),
            std::filesystem::copy_options::overwrite_existing | std::filesystem::copy_options::recursive);
    }
    std::string path(const std::string& name) const {
        return device::encode_file_name(expanded_path(L"%app_path%")) + "/" + name;
    }

    // Runs what waits in the queue (taps, keys, paints) as the forms' loop does.
    static void pump_messages() { skinner::pump_messages(); }
    // A tap at a point of a form.
    static void tap(skinner::Form& form, skinner::Point p) {
        device::MemoryScreenBackend::tap(device::client_to_screen(form.get_window(), {p.x, p.y}));
        pump_messages();
    }

    // Runs `step` every 5 ms on the real clock, inside whatever loop runs, until it answers true. The
    // caller destroys the returned window.
    static device::WindowId start_script(std::function<bool()> step) {
        device::Clock::use_real();
        device::register_class({"SettingsTestScript", device::default_window_proc, 0});
        device::CreateParams params;
        params.class_name = "SettingsTestScript";
        params.message_only = true;
        const device::WindowId script = device::create_window(params);
        device::set_window_proc(
            script, [script, step = std::move(step)](device::WindowId w, uint32_t m, device::WParam wp,
                                                     device::LParam lp) {
                if (m != device::WM_TIMER) {
                    return device::default_window_proc(w, m, wp, lp);
                }
                if (step()) {
                    device::kill_timer(script, 1);
                }
                return device::LResult{0};
            });
        device::set_timer(script, 1, 5);
        return script;
    }

    // A script that waits for the dialog skin's error form, reads its caption and message and closes it
    // (the caller destroys the returned window).
    static device::WindowId start_error_reader(std::wstring& caption, std::wstring& message) {
        return start_script([&caption, &message] {
            auto* error = dynamic_cast<ErrorForm*>(skinner::Form::get_modal_form());
            if (error == nullptr || !device::is_window_visible(error->get_window())) {
                return false;
            }
            if (auto* frame = dynamic_cast<skinner::ControlFrame*>(error->find_control(L"frmMessage"))) {
                message = frame->get_text();
            }
            if (auto* frame = dynamic_cast<skinner::ControlFrame*>(error->find_control(L"frmCaption"))) {
                caption = frame->get_text();
            }
            error->close();
            return true;
        });
    }

    std::unique_ptr<SettingsForm> open(UserSettings& settings) {
        return std::make_unique<SettingsForm>(m_main.get(), &dialog_properties(), &settings);
    }

    // Chooses the named language file on the language page and applies the page, as closing the dialog
    // does: the open windows switch at once.
    static void choose_language(SettingsForm& form, const std::wstring& name, UserSettings& settings) {
        SettingsLanguage& page = form.language();
        const auto& items = page.languages().items();
        const auto it = std::find(items.begin(), items.end(), name);
        ASSERT_NE(it, items.end());
        page.languages().set_selected_index(static_cast<int>(it - items.begin()));
        page.apply(settings);
    }

    UserSettings saved_settings() const {
        UserSettings s;
        EXPECT_TRUE(s.load(expanded_path(settings_file_path())));
        return s;
    }

    skinner::AutoControlsInstalled m_auto;
    device::MemoryScreenBackend* m_backend = nullptr;
    std::unique_ptr<device::Screen> m_screen;
    std::unique_ptr<device::Shell> m_shell;
    RegistryAssociationStore m_registry_store;
    std::unique_ptr<skinner::Properties> m_main_properties;
    std::unique_ptr<skinner::Form> m_main;
};

}  // namespace app_testing
