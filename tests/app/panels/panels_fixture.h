#pragma once
// The panels on a container of the tests' own that reads the main form of the default skin as the
// build compiled it, in English, with a document on the in-memory devices.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "device/base/text_encoding.h"
#include "skinner/controls/auto_controls.h"
#include "skinner/forms/container.h"
#include "skinner/skin/properties.h"
#include "tests/document/document_fixture.h"
#include "tests/skinner/forms/form_fixture.h"

namespace app_testing {

inline std::wstring built_file(const std::string& name) {
    return device::decode_file_name(std::string(TLX_BINARY_DIR) + "/" + name);
}

class PanelsTest : public testing_support::DocumentFixture {
  protected:
    void SetUp() override {
        DocumentFixture::SetUp();
        document();
        load_skin({240, 320});
    }
    // The main form's container on a screen of that size (the skin's scale follows it).
    void load_skin(skinner::ScreenSize screen) {
        m_main.reset();
        m_properties =
            std::make_unique<skinner::Properties>(built_file("skins/Default/Default.skin"), screen);
        ASSERT_TRUE(m_properties->skin().is_valid());
        ASSERT_TRUE(m_properties->set_language(built_file("English.lng")));
        m_main = std::make_unique<skinner::Container>(nullptr, m_properties.get(), L"Main", 0, &m_owner);
    }
    void TearDown() override {
        m_main.reset();
        DocumentFixture::TearDown();
    }

    // The settings as the file on disk holds them now.
    UserSettings saved_settings() const {
        UserSettings s;
        EXPECT_TRUE(s.load(expanded_path(settings_file_path())));
        return s;
    }

    skinner::AutoControlsInstalled m_auto;
    skinner::testing::Recorder m_owner;
    std::unique_ptr<skinner::Properties> m_properties;
    std::unique_ptr<skinner::Container> m_main;
};

}  // namespace app_testing
