/*
 * Reads a language file into a sorted map and answers lookups from it. Loading decodes the whole
 * file into one text, which a single forward scan splits into entries. Keys that miss are
 * collected in a set under a mutex; the table has no lock, so a load must finish before other
 * threads look up.
 */
#include "foundation/string_translator.h"

#include "device/base/wide_char.h"
#include "foundation/file.h"
#include "foundation/text_file_reading.h"

namespace liba {
namespace {

bool is_line_end(wchar_t c) {
    return c == L'\r' || c == L'\n';
}

}  // namespace

// The path is stored before loading, so path() returns it even when the file cannot be opened.
StringTranslator::StringTranslator(const std::wstring& path) : m_path(path) {
    load(path);
}

bool StringTranslator::load(const std::wstring& path) {
    os::File file(path, 0);
    if (file.has_error()) {
        return false;
    }
    parse(read_text(file));
    m_path = path;
    return true;
}

void StringTranslator::parse(const std::wstring& text) {
    using device::is_space_char;
    const size_t end = text.size();
    size_t p = 0;
    while (p < end) {
        while (p < end && is_space_char(text[p])) {
            ++p;
        }
        const size_t key_start = p;
        while (p < end && !is_space_char(text[p])) {
            ++p;
        }
        std::wstring key = text.substr(key_start, p - key_start);
        size_t text_start = p;
        // These two cases leave the spaces after the run alone, so "a= 12" stores " 12" where "a
        // 12" stores "12". With nothing more on the line, the next line stays an entry of its own.
        if (key.size() >= 2 && key[0] == L'/' && key[1] == L'/') {
            key.clear();
        } else if (!key.empty() && key.back() == L'=') {
            key.pop_back();
        } else {
            while (p < end && is_space_char(text[p])) {
                ++p;
            }
            text_start = p;
        }
        while (p < end && !is_line_end(text[p])) {
            ++p;
        }
        // The key is empty for a comment, a lone "=" or blanks at the end of the file.
        if (!key.empty()) {
            m_table[key] = text.substr(text_start, p - text_start);
        }
    }
}

std::wstring StringTranslator::translate(const std::wstring& key, const std::wstring& fallback) const {
    const auto it = m_table.find(key);
    if (it != m_table.end()) {
        return it->second;
    }
    const std::lock_guard<std::mutex> hold(m_missed.lock);
    m_missed.keys.insert(key);
    return fallback;
}

std::vector<std::wstring> StringTranslator::keys() const {
    std::vector<std::wstring> out;
    out.reserve(m_table.size());
    for (const auto& entry : m_table) {
        out.push_back(entry.first);
    }
    return out;
}

std::vector<std::wstring> StringTranslator::missing_keys() const {
    const std::lock_guard<std::mutex> hold(m_missed.lock);
    return {m_missed.keys.begin(), m_missed.keys.end()};
}

void StringTranslator::clear_missing_keys() {
    const std::lock_guard<std::mutex> hold(m_missed.lock);
    m_missed.keys.clear();
}

}  // namespace liba
