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
#include <map>
#include <string>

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

  private:
    void parse(const std::wstring& text);

    std::map<std::wstring, std::wstring> m_table;
    std::wstring m_path;
};

}  // namespace liba
