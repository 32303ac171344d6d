#pragma once
// The texts the user sees, looked up by key in a language file ("*.lng" in "%app_path%").
//
// The file is read whole (UTF-16LE with FF FE, else UTF-8 or Windows-1252) and is a series of entries:
//   key text               a key is a run of non-space characters; spaces after it are skipped (line
//                          ends too, so a key alone on its line takes the next non-empty line)
//   key=  text             a key ending in "=": the text starts right after it, spaces kept
//   // anything            a comment to the end of the line
// The text runs to the end of its line, nothing trimmed. A key seen again replaces the earlier text.
// Keys compare exactly. There is no quoting and no escape.
//
// The translator remembers every key it was asked for and did not hold, so a test (or a translator at
// work on a new language) can list what the file lacks.
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <vector>

namespace liba {

class StringTranslator {
  public:
    StringTranslator() = default;
    // Loads the file; a missing one leaves the table empty.
    explicit StringTranslator(const std::wstring& path);
    virtual ~StringTranslator() = default;

    // Adds the file's entries (replacing keys already there) and remembers its path. False, and nothing
    // changed, when the file cannot be opened.
    bool load(const std::wstring& path);
    // The file's text for the key, or `fallback`. Returned as a value, so a temporary default given
    // by the caller can never be left dangling.
    std::wstring translate(const std::wstring& key, const std::wstring& fallback) const;

    const std::wstring& path() const { return m_path; }
    size_t size() const { return m_table.size(); }
    // Every key the table holds, sorted: what a language file offers, for comparing one with another.
    std::vector<std::wstring> keys() const;

    // The keys asked for since the last clear that the table did not hold, sorted, each once.
    std::vector<std::wstring> missing_keys() const;
    void clear_missing_keys();

  private:
    void parse(const std::wstring& text);

    // The missed keys, behind their own lock (lookups may come from any thread). A copy starts empty.
    struct MissedKeys {
        MissedKeys() = default;
        MissedKeys(const MissedKeys&) {}
        MissedKeys& operator=(const MissedKeys&) { return *this; }
        std::mutex lock;
        std::set<std::wstring> keys;
    };

    std::map<std::wstring, std::wstring> m_table;
    std::wstring m_path;
    mutable MissedKeys m_missed;
};

}  // namespace liba
