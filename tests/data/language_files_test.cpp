// The language files, the palette and the system sounds shipped beside the program.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>

#include "device/base/text_encoding.h"
#include "foundation/string_translator.h"
#include "skinner/skin/properties.h"

namespace {

namespace fs = std::filesystem;

const std::string kSource = TLX_SOURCE_DIR;

// No error is checked: a file that cannot be opened reads as an empty string, so a wrong path
// shows up later as missing keys, a count that is too low or a size that does not match.
std::string read(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

std::wstring wide(const std::string& text) {
    return device::decode_ansi(text);
}

// Every key the code translates (tests/skins/language.keys) and every key the skins hold ("form.*").
std::set<std::string> required_keys() {
    // A set, so a key used by several skins is looked up and reported once.
    std::set<std::string> keys;
    std::istringstream list(read(kSource + "/tests/skins/language.keys"));
    for (std::string line; std::getline(list, line);) {
        if (line.empty() || line[0] == '#') {
            continue;
        }
        // Words are split at white space, so one line of the list may hold several keys.
        std::istringstream words(line);
        for (std::string w; words >> w;) {
            keys.insert(w);
        }
    }
    // Matches names such as form.TplExplorer.btnSortDate.Text wherever they stand in a skin
    // source, comments included.
    const std::regex skin_key(R"(form\.[A-Za-z0-9_]+\.[A-Za-z0-9_]+\.Text)");
    for (const auto& item : fs::recursive_directory_iterator(kSource + "/data/skins")) {
        const std::string ext = item.path().extension().string();
        if (ext != ".skinsrc" && ext != ".inc") {
            continue;
        }
        const std::string text = read(item.path());
        // The iterator refers to both text and skin_key without copying them, so both must be
        // named objects that outlive the loop; a temporary in either place would dangle.
        for (auto it = std::sregex_iterator(text.begin(), text.end(), skin_key); it != std::sregex_iterator();
             ++it) {
            keys.insert(it->str());
        }
    }
    return keys;
}

// The fallback handed to translate, which comes back when a key is absent. It begins with a
// control character so that no real text can be mistaken for it.
const wchar_t kMissing[] = L"\x1F missing";

TEST(LanguageFiles, EnglishHoldsEveryKeyTheCodeAndTheSkinsTranslate) {
    const liba::StringTranslator english(wide(kSource + "/data/English.lng"));
    const std::set<std::string> keys = required_keys();
    // A floor on the count: with an empty key list the loop below would have little to check and
    // would pass.
    ASSERT_GT(keys.size(), 200u);
    for (const std::string& key : keys) {
        const std::wstring text = english.translate(wide(key), kMissing);
        EXPECT_NE(text, kMissing) << "English.lng lacks " << key;
        // A key that is present with no text after it passes the check above, so emptiness is
        // tested separately.
        EXPECT_FALSE(text.empty()) << key;
    }
}

TEST(LanguageFiles, NoKeyEqualsAWordTheSkinsUseAsAValue) {
    // Skin string values pass through the language: an enum word or a kind name that is also a key would
    // be replaced by its text and stop working.
    const liba::StringTranslator english(wide(kSource + "/data/English.lng"));
    // The list is kept by hand: a word the skins start to use as a value is guarded only once it
    // is added here.
    const char* const words[] = {
        "MIN_SIDE",   "BOTH_SIDE",    "MAX_SIDE",        "RATIO",      "CENTER",          "LEFT",
        "RIGHT",      "TOP",          "VCENTER",         "BOTTOM",     "CAPTION",         "BUTTON_CLOSE",
        "BUTTON_OK",  "NOTHING",      "DatePicker",      "TimePicker", "Numbers",         "ScrollV",
        "ScrollH",    "ComboButton",  "ComboText",       "ComboList",  "ComboDropdown",   "FolderPath",
        "FolderTree", "InplaceEdit",  "TabHeader",       "TabLeft",    "TabRight",        "TplExplorer",
        "TplLevels",  "TplEqualizer", "TplMoreControls", "TplClock",   "TplSettingsPages"};
    for (const char* word : words) {
        EXPECT_EQ(english.translate(wide(word), kMissing), kMissing) << word << " is a language key";
    }
}

TEST(LanguageFiles, GermanHoldsTheMainFormsAndTheSettingsDialogsKeys) {
    const liba::StringTranslator german(wide(kSource + "/data/German.lng"));
    // Both patterns must match the whole key, hence the trailing .* here and the trailing
    // character class in the next one. A new form outside these names is not picked up by this
    // test.
    const std::regex main_key(
        R"(form\.(Main|TplExplorer|TplLevels|TplEqualizer|TplMoreControls|Settings|TplSettingsPages|TplPage[A-Za-z]+|Error)\..*)");
    const std::regex settings_key(
        R"((PlaybackMode|SettingsButtons|SettingsSchedule|TurnOffTime)[A-Za-z0-9]*)");
    for (const std::string& key : required_keys()) {
        if (std::regex_match(key, main_key) || std::regex_match(key, settings_key)) {
            EXPECT_NE(german.translate(wide(key), kMissing), kMissing) << "German.lng lacks " << key;
        }
    }
    // These keys have neither the form. prefix nor one of the settings prefixes, so the patterns
    // above pass them by and they are named one by one.
    for (const char* key : {"File", "Settings", "Help", "About", "Exit", "DynamicProcessorOff"}) {
        EXPECT_NE(german.translate(wide(key), kMissing), kMissing) << key;
    }
}

// A German user meets no key names: every key English.lng holds has its German text (a new English
// key needs its German line too).
TEST(LanguageFiles, GermanHoldsEveryKeyOfEnglish) {
    const liba::StringTranslator german(wide(kSource + "/data/German.lng"));
    std::istringstream english(read(kSource + "/data/English.lng"));
    int keys = 0;
    for (std::string line; std::getline(english, line);) {
        // Blank lines and lines that begin with two slashes hold no key. rfind with position 0
        // looks only at the start of the line, so slashes inside a text do not hide its key.
        if (line.empty() || line.rfind("//", 0) == 0) {
            continue;
        }
        // The key ends at the first space. On a line without a space find gives npos and the whole
        // line is taken as the key.
        const std::string key = line.substr(0, line.find(' '));
        ++keys;
        const std::wstring text = german.translate(wide(key), kMissing);
        EXPECT_NE(text, kMissing) << "German.lng lacks " << key;
        EXPECT_FALSE(text.empty()) << key;
    }
    // Fails when English.lng is missing or nearly empty, where the loop would have found nothing
    // to complain about.
    EXPECT_GT(keys, 200);
}

// One Properties object is kept through all three loads, so a text left over from the language
// before would show.
TEST(LanguageFiles, SwitchingLanguageChangesTheMainFormsTextsAndBack) {
    skinner::Properties properties;
    const std::wstring english = wide(kSource + "/data/English.lng");
    const std::wstring german = wide(kSource + "/data/German.lng");
    const std::wstring key = L"form.TplExplorer.btnSortDate.Text";
    ASSERT_TRUE(properties.set_language(english));
    EXPECT_EQ(properties.translate(key), L"Date");
    EXPECT_EQ(properties.translate(L"File"), L"File");
    ASSERT_TRUE(properties.set_language(german));
    EXPECT_EQ(properties.translate(key), L"Datum");
    EXPECT_EQ(properties.translate(L"File"), L"Datei");
    // Also proves that a letter outside ASCII survives the decoding of the file.
    EXPECT_EQ(properties.translate(L"form.TplMoreControls.chkTone.Text"), L"Tonh\u00f6he halten");
    ASSERT_TRUE(properties.set_language(english));
    EXPECT_EQ(properties.translate(key), L"Date");
}

// ---- The palette of the artwork: text stays legible (WCAG AA, 4.5 : 1) on every surface it is put on.

double channel(int value) {
    // Undoes the sRGB curve, from 0..255 to linear light in 0..1. Values up to 10 take the
    // straight part (10 / 255 = 0.0392); from 11 on the power applies.
    const double c = value / 255.0;
    return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

// Takes "#RRGGBB" and drops the first character before parsing. The weights add up to 1, so white
// gives 1 and black 0. An empty string makes substr throw.
double luminance(const std::string& hex) {
    const long rgb = std::stol(hex.substr(1), nullptr, 16);
    return 0.2126 * channel((rgb >> 16) & 0xFF) + 0.7152 * channel((rgb >> 8) & 0xFF) +
           0.0722 * channel(rgb & 0xFF);
}

// The lighter colour goes on top, so the order of the arguments does not matter. Black and white
// give 1.05 / 0.05 = 21, two equal colours 1.
double contrast(const std::string& a, const std::string& b) {
    const double la = luminance(a);
    const double lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

TEST(Palette, TextContrastIsAtLeastAA) {
    std::map<std::string, std::string> palette;
    // The raw string needs its own delimiter because the pattern holds a bracket followed by a
    // quote, which would end a plain one. Only unindented assignments of a six-digit colour match.
    const std::regex entry(R"re(^([A-Z_0-9]+) = "(#[0-9A-Fa-f]{6})")re");
    std::istringstream art(read(kSource + "/data/skins/make-art.py"));
    for (std::string line; std::getline(art, line);) {
        std::smatch m;
        if (std::regex_search(line, m, entry)) {
            // The matches point into line, which the next getline overwrites, so they are copied
            // into the map here. A name assigned twice keeps its last colour.
            palette[m[1]] = m[2];
        }
    }
    ASSERT_TRUE(palette.count("TEXT") && palette.count("BASE") && palette.count("LCD_BG"));
    const std::pair<const char*, const char*> pairs[] = {
        {"TEXT", "BASE"},    {"TEXT", "RAISED"}, {"TEXT", "PRESSED"}, {"TEXT", "FIELD"}, {"TEXT2", "BASE"},
        {"TEXT2", "RAISED"}, {"TEXT2", "FIELD"}, {"AMBER", "LCD_BG"}, {"FOCUS", "BASE"}, {"PLAY", "FIELD"},
    };
    for (const auto& [text, surface] : pairs) {
        // operator[] gives an empty string for a name the script does not define, and luminance
        // then throws, so a renamed colour fails the test instead of being skipped.
        EXPECT_GE(contrast(palette[text], palette[surface]), 4.5) << text << " on " << surface;
    }
}

// Text colours the skin sources give (not the disabled ones, not surfaces, fills or grid lines) read on the
// darkest surface they are put on; a title text reads on the title background given beside it (the
// calendar's title strip and chosen day).
TEST(Palette, SkinTextColoursAreLegibleOnTheBase) {
    const std::regex colour(R"re(^\s*color (\w+) (#[0-9A-Fa-f]{6}))re");
    // Searched for anywhere in the colour's name and case-sensitive, so one of these words inside
    // a longer name is enough to leave it out.
    const std::regex not_text("Disabled|Background|Grid|Fill|TitleText");
    int checked = 0;
    for (const auto& entry : fs::recursive_directory_iterator(kSource + "/data/skins")) {
        const std::string ext = entry.path().extension().string();
        if (ext != ".skinsrc" && ext != ".inc") {
            continue;
        }
        std::istringstream lines(read(entry.path()));
        int number = 0;
        // Belongs to one file and holds the latest title background seen so far, so order within
        // the file matters and nothing carries over to the next file.
        std::string title_background;
        for (std::string line; std::getline(lines, line);) {
            // Counted before any line is skipped, so the number in a failure message is the real
            // line in the skin source.
            ++number;
            std::smatch m;
            if (!std::regex_search(line, m, colour)) {
                continue;
            }
            const std::string where = entry.path().filename().string() + ":" + std::to_string(number);
            if (m[1] == "TitleBackground") {
                title_background = m[2];
            } else if (m[1] == "TitleText") {
                ++checked;
                ASSERT_FALSE(title_background.empty())
                    << where << " a title text needs its background before it";
                EXPECT_GE(contrast(m[2], title_background), 4.5) << where << " on " << title_background;
            } else if (!std::regex_search(m[1].str(), not_text)) {
                ++checked;
                // This surface has a luminance of about 0.016, so a text needs about 4.5 * 0.066 -
                // 0.05 = 0.245 to pass; even black would reach only 1.3.
                EXPECT_GE(contrast(m[2], "#1E2226"), 4.5) << where << " " << m[1] << " " << m[2];
            }
        }
    }
    EXPECT_GT(checked, 30);
}

// ---- System sounds: short PCM WAV files, 0.1 to 0.2 s.

TEST(SystemSounds, AreShortPcmWaveFiles) {
    for (const char* name : {"Voicbeep.wav", "RecEnd.wav"}) {
        const std::string bytes = read(kSource + "/data/sounds/" + name);
        // 44 bytes are the plain header: 12 for RIFF, 24 for the format chunk, 8 for the data
        // chunk's head. The fixed offsets below rely on that layout, and the assertion keeps them
        // inside the string.
        ASSERT_GE(bytes.size(), 44u) << name;
        EXPECT_EQ(bytes.substr(0, 4), "RIFF");
        EXPECT_EQ(bytes.substr(8, 8), "WAVEfmt ");
        // Little-endian. The cast to uint8_t stops bytes from 0x80 up from turning negative where
        // char is signed: 0x40 0x1F gives 0x1F40 = 8000.
        const auto u16 = [&](size_t at) {
            return int(uint8_t(bytes[at])) | int(uint8_t(bytes[at + 1])) << 8;
        };
        const auto u32 = [&](size_t at) { return uint32_t(u16(at)) | uint32_t(u16(at + 2)) << 16; };
        EXPECT_EQ(u16(20), 1) << "PCM";
        // Data bytes over bytes per second: 3200 bytes at 16000 a second last 0.2 s.
        const double seconds = double(u32(40)) / double(u32(28));
        EXPECT_GE(seconds, 0.1) << name;
        EXPECT_LE(seconds, 0.2001) << name;
    }
}

}  // namespace

namespace {

// ---- The menu bar's image strip: 17 images of 16 pixels, and the same at 32 for 192 dpi.

std::pair<int, int> png_size(const std::string& bytes) {
    // PNG numbers are big-endian: 00 00 01 10 is 272. Width and height follow the 8-byte signature
    // and the first chunk's length and type, hence offsets 16 and 20.
    const auto u32 = [&](size_t at) {
        return int(uint8_t(bytes[at])) << 24 | int(uint8_t(bytes[at + 1])) << 16 |
               int(uint8_t(bytes[at + 2])) << 8 | int(uint8_t(bytes[at + 3]));
    };
    // Too short a file, a missing one included, gives 0 by 0 and so fails the comparison without
    // reading past the end.
    return bytes.size() < 24 ? std::pair{0, 0} : std::pair{u32(16), u32(20)};
}

TEST(ToolbarStrip, HoldsSeventeenImagesAtBothSizesWithMasks) {
    const std::string folder = std::string(TLX_BINARY_DIR) + "/resources/";
    // The images stand side by side: 17 * 16 = 272 and 17 * 32 = 544.
    const std::pair<const char*, std::pair<int, int>> files[] = {
        {"toolbar.png", {272, 16}},
        {"toolbar_8.png", {272, 16}},
        {"toolbar_x2.png", {544, 32}},
        {"toolbar_x2_8.png", {544, 32}},
    };
    for (const auto& [name, size] : files) {
        EXPECT_EQ(png_size(read(folder + name)), size) << name;
    }
}

}  // namespace
