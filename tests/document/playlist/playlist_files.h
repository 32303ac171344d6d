#pragma once
// Small play-list files made by the tests themselves.
#include <string>

#include "device/base/text_encoding.h"
#include "tests/foundation/test_home.h"
#include "tests/support/temp_dir.h"

namespace testing_support {

class PlaylistFolder {
  public:
    std::string file(const std::string& name) const { return m_dir.file(name); }
    std::wstring wfile(const std::string& name) const { return device::decode_file_name(file(name)); }
    std::wstring wfolder() const { return device::decode_file_name(m_dir.path().string()); }
    // Writes the bytes and returns the file's path.
    std::wstring write(const std::string& name, const std::string& bytes) const {
        TestHome::write(file(name), bytes);
        return wfile(name);
    }
    std::string read(const std::string& name) const { return TestHome::read(file(name)); }

  private:
    TempDir m_dir;
};

// FF FE and the UTF-16LE code units of the text.
inline std::string utf16le_file(const std::wstring& text) {
    return "\xFF\xFE" + device::encode_utf16le(text);
}

// The standard output of xmllint --xpath without its final line end.
std::string xpath(const std::string& file, const std::string& expression);

}  // namespace testing_support
