/*
 * Turns a font description into a usable face and keeps the glyphs drawn from it. make_font_face()
 * cuts the name to its limit, then either builds the box face or passes the name through the alias
 * table to fontconfig and hands the file it finds to FreeType. Afterwards glyph() calls the
 * subclass's render() on the first request for a character and answers from the face's own map
 * from then on.
 */
#include "device/gdi/font_face.h"

#include <fontconfig/fontconfig.h>

#include <cstdlib>
#include <cwctype>

#include "device/base/diagnostics.h"
#include "device/base/text_encoding.h"
#include "device/gdi/box_font_face.h"
#include "device/gdi/freetype_font_face.h"

namespace device::gdi_detail {
namespace {

// The handheld's faces and the family that stands in for each. Anything else is asked of fontconfig
// by its own name, and fontconfig's answer for an unknown family is the default sans face.
struct FaceAlias {
    const wchar_t* face;
    const char* family;
};
constexpr FaceAlias kFaceAliases[] = {
    {L"Tahoma", "DejaVu Sans"},
    {L"Arial", "DejaVu Sans"},
    {L"Verdana", "DejaVu Sans"},
    {L"Segoe UI", "DejaVu Sans"},
    {L"MS Sans Serif", "DejaVu Sans"},
    {L"Courier New", "DejaVu Sans Mono"},
    {L"Courier", "DejaVu Sans Mono"},
    {L"Times New Roman", "DejaVu Serif"},
    {L"", "DejaVu Sans"},
};

// Folds case one wide character at a time, so "TAHOMA" matches "Tahoma", while a trailing space
// makes the lengths differ and fails.
bool same_face(std::wstring_view a, std::wstring_view b) {
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i) {
        if (std::towlower(a[i]) != std::towlower(b[i]))
            return false;
    }
    return true;
}

// An empty path means nothing was found; the index picks one face inside a file that holds
// several.
struct FoundFile {
    std::string path;
    int index = 0;
};

FoundFile match_with_fontconfig(const std::string& family, const FontSpec& spec) {
    // fontconfig's configuration lives for the process and is freed at exit, so leak checkers stay quiet.
    static const bool ready = [] {
        // Runs once per process: a failed start is remembered, and every later call answers an
        // empty path without trying again.
        if (FcInit() != FcTrue)
            return false;
        std::atexit(FcFini);
        return true;
    }();
    if (!ready)
        return {};
    FcPattern* pattern = FcPatternCreate();
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
    // Weights collapse to two requests: 600 asks for regular, 700 for bold.
    FcPatternAddInteger(pattern, FC_WEIGHT, spec.weight >= 700 ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
    FcPatternAddInteger(pattern, FC_SLANT, spec.italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
    FcPatternAddBool(pattern, FC_SCALABLE, FcTrue);
    // FcFontMatch needs both substitutions done first: the configuration's rules, then defaults
    // for whatever the pattern leaves unset.
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    FcPattern* match = FcFontMatch(nullptr, pattern, &result);
    FoundFile found;
    FcChar8* file = nullptr;
    if (match != nullptr && FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch) {
        // The string belongs to the match pattern, so it is copied before that pattern is
        // destroyed.
        found.path = reinterpret_cast<const char*>(file);
        int index = 0;
        if (FcPatternGetInteger(match, FC_INDEX, 0, &index) == FcResultMatch)
            found.index = index;
    }
    if (match != nullptr)
        FcPatternDestroy(match);
    FcPatternDestroy(pattern);
    return found;
}

}  // namespace

std::string family_for(std::wstring_view face) {
    for (const FaceAlias& alias : kFaceAliases) {
        if (same_face(face, alias.face))
            return alias.family;
    }
    return encode_ansi(face);
}

const Glyph& FontFace::glyph(char32_t c) {
    auto it = m_glyphs.find(c);
    if (it != m_glyphs.end())
        return it->second;
    // A glyph left empty by a failed render is stored too and not tried again. Rehashing the map
    // does not move its elements, so a reference handed out earlier stays valid as more glyphs are
    // added.
    Glyph g = c < 0x20 ? Glyph{} : render(c);
    return m_glyphs.emplace(c, std::move(g)).first->second;
}

std::unique_ptr<FontFace> make_font_face(const FontSpec& spec) {
    const std::wstring_view face = std::wstring_view(spec.face).substr(0, 31);
    // Compared exactly, case included, unlike the names in the alias table.
    if (face == kTestBoxFace)
        return std::make_unique<BoxFontFace>(spec);
    const FoundFile found = match_with_fontconfig(family_for(face), spec);
    if (!found.path.empty()) {
        if (auto font = FreeTypeFontFace::load(found.path, found.index, spec))
            return font;
    }
    diagnostic(L"gdi: no font file for face '" + std::wstring(face) + L"'");
    return nullptr;
}

}  // namespace device::gdi_detail
