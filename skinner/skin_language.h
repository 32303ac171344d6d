#pragma once
// The language the skin properties translate stored texts through: a table from key to text.
//
// FIXME: the program's language translator is built separately; once merged, an adapter over it is the
// default language and the loader below reads its files. Until then the default loader refuses every
// file, so only an installed loader (tests) gives a language.
#include <functional>
#include <map>
#include <memory>
#include <string>

namespace skinner {

class SkinLanguage {
  public:
    virtual ~SkinLanguage() = default;
    // The text for `key`, or null when the language has none.
    virtual const std::wstring* find(const std::wstring& key) const = 0;
};

// A language held as a plain table; empty means "no language".
class TableLanguage : public SkinLanguage {
  public:
    TableLanguage() = default;
    explicit TableLanguage(std::map<std::wstring, std::wstring> table) : m_table(std::move(table)) {}
    const std::wstring* find(const std::wstring& key) const override {
        const auto it = m_table.find(key);
        return it == m_table.end() ? nullptr : &it->second;
    }

  private:
    std::map<std::wstring, std::wstring> m_table;
};

// Loads a language file; null when it cannot be read.
using SkinLanguageLoader = std::function<std::unique_ptr<SkinLanguage>(const std::wstring& path)>;

// The loader the skin properties use; an empty function restores the default. Returns the previous one.
SkinLanguageLoader set_skin_language_loader(SkinLanguageLoader loader);
std::unique_ptr<SkinLanguage> load_skin_language(const std::wstring& path);

}  // namespace skinner
