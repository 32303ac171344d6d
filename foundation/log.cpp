#include "foundation/log.h"

#include <memory>
#include <mutex>

#include "device/base/text_encoding.h"
#include "foundation/lock.h"
#include "foundation/registry.h"

namespace os {

TextOStreamFile<wchar_t>::TextOStreamFile(const std::wstring& path) : m_file(path, 1) {
    m_file.write("\xFF\xFE", 2);
}

void TextOStreamFile<wchar_t>::write(const wchar_t* first, const wchar_t* last) {
    if (first == last) {
        return;
    }
    const std::string bytes =
        device::encode_utf16le(std::wstring_view(first, static_cast<size_t>(last - first)));
    m_file.write(bytes.data(), static_cast<int>(bytes.size()));
}

void TextOStreamFile<wchar_t>::flush() {
    m_file.flush();
}

void Log<wchar_t>::write(const wchar_t* first, const wchar_t* last) {
    liba::Lock lock(m_section);
    TextOStreamFile<wchar_t>::write(first, last);
}

void Log<wchar_t>::flush() {
    liba::Lock lock(m_section);
    TextOStreamFile<wchar_t>::flush();
}

namespace {

// The permanent face of the log. The sink behind it (the file, or nothing) is replaced under the same
// lock that every write takes.
class SwitchedLog final : public liba::TextOStream<wchar_t> {
  public:
    void follow_switch(bool on) {
        std::lock_guard lock(m_mutex);
        if (m_sink && on == m_on) {
            return;
        }
        m_sink.reset();  // closes the old file before a new one truncates it
        m_on = on;
        if (on) {
            m_sink = std::make_unique<Log<wchar_t>>(L"%app_full_name%.txt");
        } else {
            m_sink = std::make_unique<liba::TextOStreamEmpty<wchar_t>>();
        }
    }

    void write(const wchar_t* first, const wchar_t* last) override {
        std::lock_guard lock(m_mutex);
        if (m_sink) {
            m_sink->write(first, last);
        }
    }

    void flush() override {
        std::lock_guard lock(m_mutex);
        if (m_sink) {
            m_sink->flush();
        }
    }

  private:
    std::mutex m_mutex;
    std::unique_ptr<liba::TextOStream<wchar_t>> m_sink;
    bool m_on = false;
};

}  // namespace

liba::TextOStream<wchar_t>& log() {
    // Never destroyed: threads may still log while the process ends.
    static SwitchedLog* const stream = new SwitchedLog;
    uint32_t value = 0;
    registry_get_dword(L"HKEY_CURRENT_USER\\Software\\WEXA", L"Log", value);
    stream->follow_switch(value != 0);
    return *stream;
}

}  // namespace os
