/*
 * Builds GDI fonts from the skin's font descriptions and shares them between Font handles through
 * a cache keyed by text and scale. FontRep parses the description and owns the GDI font, while a
 * Font only points to a cache entry. Handles report their births, deaths and uses to the cache, so
 * each change of the entry pointer has to be paired with an acquire, add_use or release.
 */
#include "skinner/draw/font.h"

#include <cwctype>
#include <optional>

#include "device/gdi/font.h"
#include "device/gdi/gdi.h"
#include "foundation/text_parsing.h"
#include "skinner/skin/skin_file/skin_report.h"

namespace skinner {
namespace {

constexpr size_t kMaxFaceLength = 31;

// One integer as the skin's texts hold them (liba::text_to_int); nullopt when none is there. Moves
// `at` past it.
std::optional<int> read_int(std::wstring_view text, size_t& at) {
    const wchar_t* first = text.data() + at;
    const wchar_t* last = text.data() + text.size();
    int value = 0;
    const wchar_t* end = liba::text_to_int(value, first, last);
    if (end == nullptr)
        return std::nullopt;
    at = size_t(end - text.data());
    return value;
}

}  // namespace

FontRep::FontRep(std::wstring_view description, int scale) {
    size_t at = 0;
    // The description starts with four integers: height, bold, italic, underline. Each is read
    // only if the one before was found, so "12 1 0" stops at underline and the constructor returns
    // before creating a font.
    const auto height = read_int(description, at);
    const auto bold = height ? read_int(description, at) : std::nullopt;
    const auto italic = bold ? read_int(description, at) : std::nullopt;
    const auto underline = italic ? read_int(description, at) : std::nullopt;
    if (!underline)
        return;
    while (at < description.size() && std::iswspace(description[at]))
        ++at;
    // Cut to 31 characters because a GDI face name holds 32 including the closing zero.
    m_face = std::wstring(description.substr(at, kMaxFaceLength));

    skin_log(L"Creating font: {" + std::wstring(description) + L"}\n");
    skin_log(L"height=" + std::to_wstring(*height) + L" name.scale=" + std::to_wstring(scale) + L"}\n");
    const int pixel_height = *height * scale;
    // A negative height makes GDI match the character height instead of the cell height. Height 12
    // at scale 1 gives -(12 * 96) / 72 = -16; fractions are cut towards zero, so 10 gives -13.
    m_logical_height = -(pixel_height * 96) / 72;
    const int dpi = device::get_device_caps(device::screen_dc(), device::DeviceCap::LogPixelsY);
    skin_log(L"dpiy=" + std::to_wstring(dpi) + L" log_font.lfHeight=" + std::to_wstring(m_logical_height) +
             L"}\n");
    m_weight = *bold != 0 ? 700 : 400;
    m_italic = *italic != 0;
    m_underline = *underline != 0;
    m_font = device::create_font({m_logical_height, m_weight, m_italic, m_underline, m_face});
    if (!m_font)
        skin_log(L"ERROR: FontRep::FontRep() Failed to create font\n");
}

FontRep::~FontRep() {
    if (m_font)
        device::delete_font(m_font);
}

Font::Font() {
    Cache::handle_born();
}

Font::Font(int scale) : m_scale(scale) {
    Cache::handle_born();
}

Font::Font(const Font& other) : m_entry(other.m_entry), m_scale(other.m_scale) {
    Cache::handle_born();
    Cache::add_use(m_entry);
}

Font& Font::operator=(const Font& other) {
    // Handles on the same entry, self-assignment included, skip the exchange, so the entry is not
    // released just before it is used again.
    if (m_entry != other.m_entry) {
        Cache::release(m_entry);
        m_entry = other.m_entry;
        Cache::add_use(m_entry);
    }
    return *this;
}

Font::~Font() {
    release();
    Cache::handle_died();
}

void Font::release() {
    Cache::release(m_entry);
    m_entry = nullptr;
}

const wchar_t* Font::set_spec(const wchar_t* first, const wchar_t* last) {
    const std::wstring text(first, last);
    // The new entry is acquired before the old one is released, so setting the same text again
    // finds the entry still held by this handle.
    Cache::Slot* entry =
        Cache::acquire(FontKey{text, m_scale}, [&] { return std::make_unique<FontRep>(text, m_scale); });
    release();
    m_entry = entry;
    return last;
}

const FontRep* Font::get_rep() const {
    // Null until a description has been set, so callers have to check.
    return m_entry == nullptr ? nullptr : m_entry->second.rep.get();
}

size_t Font::cache_size() {
    return Cache::size();
}

}  // namespace skinner
