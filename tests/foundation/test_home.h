/*
 * Two environment variables carry the redirection: the constructor saves their old values and
 * points them into a temporary folder, and the destructor undoes this. The static helpers read and
 * write whole files as raw bytes.
 */
#pragma once
// Gives one test its own application folder and registry store, so the log file, the language files
// and the registry values of one test never meet another's. Puts the environment back afterwards.
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "device/base/text_encoding.h"
#include "tests/support/temp_dir.h"

namespace testing_support {

// The environment is shared by the whole process, so homes that overlap must end in reverse order
// of their making; otherwise the outer home's values would be put back last or lost.
class TestHome {
  public:
    TestHome() {
        save("TAMBERLIVOXEN_HOME", m_old_home);
        save("TAMBERLIVOXEN_REGISTRY", m_old_registry);
        setenv("TAMBERLIVOXEN_HOME", m_dir.path().c_str(), 1);
        setenv("TAMBERLIVOXEN_REGISTRY", registry().c_str(), 1);
    }
    ~TestHome() {
        restore("TAMBERLIVOXEN_HOME", m_old_home);
        restore("TAMBERLIVOXEN_REGISTRY", m_old_registry);
    }
    TestHome(const TestHome&) = delete;
    TestHome& operator=(const TestHome&) = delete;

    std::string folder() const { return m_dir.path().string(); }
    std::wstring wfolder() const { return device::decode_file_name(folder()); }
    std::string file(const std::string& name) const { return m_dir.file(name); }
    std::string registry() const { return m_dir.file("registry.reg"); }
    // "%app_full_name%.txt" for this test's home.
    std::string log_file() const {
        return file(std::filesystem::read_symlink("/proc/self/exe").filename().string() + ".txt");
    }

    // A file that cannot be opened reads as empty, which lets callers poll for one that does not
    // exist yet.
    static std::string read(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    static void write(const std::string& path, const std::string& bytes) {
        // The temporary stream closes at the end of the statement, so the bytes are written out
        // before the return.
        std::ofstream(path, std::ios::binary) << bytes;
    }

  private:
    // Tells a variable that was unset from one set to an empty text.
    struct Saved {
        bool had = false;
        std::string value;
    };
    static void save(const char* name, Saved& saved) {
        const char* v = std::getenv(name);
        saved = {v != nullptr, v ? v : ""};
    }
    static void restore(const char* name, const Saved& saved) {
        if (saved.had) {
            setenv(name, saved.value.c_str(), 1);
        } else {
            unsetenv(name);
        }
    }

    TempDir m_dir;
    Saved m_old_home;
    Saved m_old_registry;
};

}  // namespace testing_support
