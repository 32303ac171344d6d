/*
 * Builds a working explorer panel around a temporary folder and records what the panel asks,
 * reports and offers. SetUp prepares the sound device, the dialog skin and the document; a test
 * then writes its files and calls open(), which stores the location in the settings before it
 * makes the form and the panel. The hooks capture the fixture, so a test steers the panel through
 * `answer` and `chosen` and afterwards reads the collected questions, errors and menus.
 */
#pragma once
// The explorer panel in the default skin's main form over a temporary folder, with a document on the
// in-memory sound device, the dialog skin for its questions and progress, and hooks that answer
// questions, record messages and choose popup entries without a modal loop.
#include <memory>
#include <string>
#include <vector>

#include "device/sound/memory/memory_sound_backend.h"
#include "device/sound/sound_backend.h"
#include "document/document.h"
#include "explorer/panel_file_explorer.h"
#include "tests/explorer/explorer_panel_fixture.h"
#include "tests/support/wav_files.h"

namespace explorer_testing {

class PanelFixture : public ExplorerPanelFixture {
  protected:
    void SetUp() override {
        ExplorerPanelFixture::SetUp();
        // The in-memory device is installed before the document is made, so no document here
        // exists without it.
        m_backend = std::make_shared<device::MemorySoundBackend>();
        device::set_sound_backend(m_backend);
        const std::string skin = std::string(TLX_BINARY_DIR) + "/skins/settings/settings.skin";
        m_dialogs = std::make_unique<skinner::Properties>(device::decode_ansi(skin), screen_size());
        ASSERT_TRUE(
            m_dialogs->set_language(device::decode_ansi(std::string(TLX_SOURCE_DIR) + "/data/English.lng")));
        m_document = std::make_unique<Document>();
    }
    void TearDown() override {
        // Taken down in reverse order of use: the panel was given raw pointers to the form and the
        // dialogs, so it goes before both, and the sound device is removed only once the document
        // is gone.
        m_panel.reset();
        m_form.reset();
        m_document.reset();
        m_dialogs.reset();
        device::set_sound_backend(nullptr);
        ExplorerPanelFixture::TearDown();
    }
    // The panel opened at `location` (saved as the last location first).
    PanelFileExplorer& open(const std::wstring& location) {
        UserSettings settings = m_document->settings();
        settings.explorer_folder = location;
        m_document->set_settings(settings);
        // Replaces the form before the panel. A test that opens a second time must reset m_panel
        // first, since the old panel was given a pointer to the old form.
        m_form = std::make_unique<skinner::Form>(nullptr, m_properties.get(), L"Main");
        ExplorerHooks hooks;
        hooks.dialogs = m_dialogs.get();
        hooks.confirm = [this](const std::wstring& message, const std::wstring&) {
            questions.push_back(message);
            return answer;
        };
        hooks.error = [this](const std::wstring& message, const std::wstring&) { errors.push_back(message); };
        // Stands in for the modal menu: it returns the id of the entry to run at once.
        hooks.popup = [this](const skinner::MenuItem& root, skinner::Point) {
            menus.push_back(root);
            return chosen;
        };
        m_panel = std::make_unique<PanelFileExplorer>(m_form.get(), L"PanelFileExplorer", 0, hooks);
        return *m_panel;
    }
    std::vector<std::wstring> names(ControlListFiles& list) {
        std::vector<std::wstring> out;
        for (const auto& row : list.rows()) {
            out.push_back(row.name);
        }
        return out;
    }
    bool exists(const std::string& name) { return std::filesystem::exists(m_dir.path() / name); }
    // Adds the first row of that name to the selection and leaves other rows selected, so two
    // calls select two files.
    void select(ControlListFiles& list, const std::wstring& name) {
        for (size_t i = 0; i < list.rows().size(); ++i) {
            if (list.rows()[i].name == name) {
                list.set_row_selected(static_cast<int>(i), true);
                return;
            }
        }
        ADD_FAILURE() << "no row " << device::encode_ansi(name);
    }
    // Types a name into the running in-place edit and ends it.
    void type_and_commit(PanelFileExplorer& panel, const std::wstring& text, bool commit = true) {
        ControlListFiles& list = panel.file_list();
        // Text set without a running edit would rename nothing, so the helper stops here if the
        // command did not start one.
        ASSERT_EQ(list.get_inplace_control(), &list.rename_edit()) << "no edit running";
        list.rename_edit().set_text(text);
        list.end_inplace_edit(commit);
    }

    std::shared_ptr<device::MemorySoundBackend> m_backend;
    std::unique_ptr<skinner::Properties> m_dialogs;
    std::unique_ptr<Document> m_document;
    std::unique_ptr<skinner::Form> m_form;
    std::unique_ptr<PanelFileExplorer> m_panel;
    bool answer = true;
    std::wstring chosen;
    std::vector<std::wstring> questions;
    std::vector<std::wstring> errors;
    std::vector<skinner::MenuItem> menus;
};

}  // namespace explorer_testing
