#pragma once
// One test's own application folder, documents folder and registry store, so the settings file, the
// hardware-key list and new recordings of one test never meet another's. Puts the environment back.
#include <cstdlib>
#include <filesystem>
#include <string>

#include "device/base/text_encoding.h"
#include "foundation/path_macros.h"
#include "foundation/registry.h"
#include "tests/foundation/test_home.h"

namespace testing_support {

class DocumentHome {
  public:
    DocumentHome() {
        const char* old = std::getenv("TAMBERLIVOXEN_DOCUMENTS");
        m_had_documents = old != nullptr;
        m_old_documents = old ? old : "";
        std::filesystem::create_directories(documents());
        setenv("TAMBERLIVOXEN_DOCUMENTS", documents().c_str(), 1);
        os::reload_special_folders();
    }
    ~DocumentHome() {
        if (m_had_documents) {
            setenv("TAMBERLIVOXEN_DOCUMENTS", m_old_documents.c_str(), 1);
        } else {
            unsetenv("TAMBERLIVOXEN_DOCUMENTS");
        }
        os::reload_special_folders();
    }
    DocumentHome(const DocumentHome&) = delete;
    DocumentHome& operator=(const DocumentHome&) = delete;

    std::string folder() const { return m_home.folder(); }
    std::wstring wfolder() const { return m_home.wfolder(); }
    std::string file(const std::string& name) const { return m_home.file(name); }
    std::wstring wfile(const std::string& name) const { return device::decode_file_name(file(name)); }
    std::string documents() const { return m_home.file("Documents"); }
    std::wstring wdocuments() const { return device::decode_file_name(documents()); }

    // Gives the device `count` hardware keys.
    static void add_hardware_keys(int count) {
        for (int i = 0; i < count; ++i) {
            std::wstring key = L"HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\Shell\\Keys\\";
            key += static_cast<wchar_t>(L'A' + i);
            os::registry_set_string(key, L"Name", L"Key");
        }
    }

  private:
    TestHome m_home;
    bool m_had_documents = false;
    std::string m_old_documents;
};

}  // namespace testing_support
