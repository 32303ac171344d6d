/*
 * Checks that user settings survive the trip through their XML file, and what is left of them when
 * the file is missing, damaged or edited by hand. Most tests save one object, load the file into a
 * fresh one and compare the two; others write the XML themselves to reach values that saving would
 * not produce. The number of buttons comes from the hardware keys present when a settings object
 * is made, so keys have to be added before the objects under test are constructed.
 */
#include "document/settings/user_settings.h"

#include <gtest/gtest.h>

#include <functional>

#include "device/system/atomic_file.h"
#include "document/helpers/texts.h"
#include "tests/document/document_home.h"
#include "tests/support/outside_tool.h"

namespace {

using testing_support::DocumentHome;
using testing_support::TestHome;

// The search resumes behind the inserted text, so a replacement that contains the pattern is not
// replaced again. The pattern must not be empty, since an empty one matches at every position.
std::string replace(std::string text, const std::string& pattern, const std::string& with) {
    for (std::size_t at = text.find(pattern); at != std::string::npos;
         at = text.find(pattern, at + with.size())) {
        text.replace(at, pattern.size(), with);
    }
    return text;
}

DateTime at(int year, int month, int day, int hour, int minute) {
    DateTime t;
    t.set_date(year, month, day);
    t.set_time(hour, minute, 0);
    return t;
}

// Every stored field away from its default.
UserSettings changed_settings() {
    UserSettings s;
    s.channels = 2;
    s.bits = 8;
    s.samples = 44100;
    s.bitrate = 128000;
    s.codec = L"ADPCM";
    s.default_folder = true;
    s.record_folder = L"/rec/ünï";
    s.date_folder = true;
    // Holds the characters that XML has to escape, quotes of both kinds included.
    s.prefix = L"Memo <&\"'>";
    s.include_date = true;
    s.record_turn_off = 30;
    // Fractions here and below fit into six decimals, so they come back equal after being stored
    // as text.
    s.volume = 0.25;
    s.mode = PlaylistShuffle;
    s.play_turn_off = -5;
    s.associate_mp3_cmd = L"\"/usr/bin/other\" \"%1\"";
    s.associate_wav_cmd = L"w";
    s.associate_m3u_cmd = L"m";
    s.associate_ogg_cmd = L"o";
    s.associate_wma_cmd = L"a";
    s.associate_mp3_icon = L"/x,-0";
    s.associate_wav_icon = L"wi";
    s.associate_m3u_icon = L"mi";
    s.associate_ogg_icon = L"oi";
    s.associate_wma_icon = L"ai";
    s.vas_on = true;
    s.vas = 0.125;
    s.input = 0.75;
    // Two names, so a test that loads these settings back must add two hardware keys first;
    // otherwise the loaded list has another length and the comparison fails.
    s.buttons = {L"Play", L"Record"};
    s.unmap_when_inactive = false;
    // Empty on purpose: the default is Rewind, so an empty value must be stored and read as empty,
    // not taken as absent.
    s.joy_left_action = L"";
    s.joy_right_action = L"Next";
    s.equalizer = {EqualizerBand(100.0, 1.5, 0.5, true), EqualizerBand(500.0, -2.0, 1.0, false),
                   EqualizerBand(5000.0, 3.25, 2.0, true)};
    s.show_folders = false;
    s.explorer_folder = L"/music/list.m3u";
    s.sort = SortNameDesc;
    s.speed = 1.5;
    s.pitch_lock = true;
    s.schedule = {ScheduleEntry(at(2008, 3, 7, 9, 5), at(2008, 3, 7, 10, 0)),
                  ScheduleEntry(at(2009, 1, 1, 0, 0), at(2009, 1, 1, 1, 0))};
    s.booster = 3;
    s.noise = 2;
    s.limiter = 1;
    s.language = L"Deutsch";
    s.skin = L"%app_path%/skins/Other/Other.skin";
    return s;
}

TEST(UserSettings, DefaultsSizeButtonsByTheHardwareKeys) {
    DocumentHome home;
    EXPECT_TRUE(UserSettings().buttons.empty());
    // Keys added now do not change an object that already exists; the next one constructed gets
    // three empty buttons.
    DocumentHome::add_hardware_keys(3);
    const UserSettings s;
    EXPECT_EQ(s.buttons, std::vector<std::wstring>(3));
    EXPECT_EQ(s.record_folder, home.wdocuments());
    EXPECT_EQ(s.explorer_folder, home.wdocuments());
    EXPECT_EQ(s.skin, L"%app_path%/skins/Default/Default.skin");
    EXPECT_TRUE(s.input_on);
    EXPECT_EQ(language_file_path(s), L"%app_path%/English.lng");
    // An empty language gets no fallback to English: the path simply ends in "/.lng".
    UserSettings empty_language;
    empty_language.language.clear();
    EXPECT_EQ(language_file_path(empty_language), L"%app_path%/.lng");
    EXPECT_EQ(settings_file_path(), L"%app_path%/Tamberlivoxen.xml");
}

TEST(UserSettings, CopiesAreIndependent) {
    DocumentHome home;
    DocumentHome::add_hardware_keys(2);
    UserSettings source = changed_settings();
    source.input_on = false;
    UserSettings copy = source;
    EXPECT_EQ(copy, source);
    // Changing the copy's lists must not reach the source, so the lists may not be shared between
    // the two.
    copy.schedule.clear();
    copy.buttons[0] = L"Stop";
    EXPECT_EQ(source.schedule.size(), 2u);
    EXPECT_EQ(source.buttons[0], L"Play");
}

TEST(UserSettings, DefaultsSaveToTheDocumentedForm) {
    DocumentHome home;
    DocumentHome::add_hardware_keys(2);
    ASSERT_TRUE(UserSettings().save(home.wfile("s.xml")));
    // The whole file is compared, so the order of groups and attributes and the line layout are
    // fixed as well. "D" stands for the documents folder, which differs from run to run and is
    // filled in below; the quotes belong to the pattern, so no other D is touched.
    const std::string expected =
        "<?xml version=\"1.0\"?>\n"
        "<Settings>\n"
        "  <Record Codec=\"mp3\" Channels=\"1\" Bits=\"16\" Samples=\"22050\" Bitrate=\"32000\" "
        "DefaultFolder=\"false\" Folder=\"D\" DateFolder=\"false\" Prefix=\"\" IncludeDate=\"false\" "
        "TurnOff=\"0\" VASOn=\"false\" Vas=\"0.500000\" Input=\"0.500000\" />\n"
        "  <Play Volume=\"1.000000\" Mode=\"SingleOnce\" TurnOff=\"0\" AssociateMP3Cmd=\"\" "
        "AssociateWAVCmd=\"\" AssociateM3UCmd=\"\" AssociateOGGCmd=\"\" AssociateWMACmd=\"\" "
        "AssociateMP3Icon=\"\" AssociateWAVIcon=\"\" AssociateM3UIcon=\"\" AssociateOGGIcon=\"\" "
        "AssociateWMAIcon=\"\" Booster=\"0\" Noise=\"0\" Limiter=\"0\" Speed=\"1.000000\" "
        "PitchLock=\"false\" />\n"
        "  <Language Language=\"English\" />\n"
        "  <Buttons Button0=\"\" Button1=\"\" UnmapWhenInactive=\"true\" JoyLeftAction=\"Rewind\" "
        "JoyRightAction=\"Forward\" />\n"
        "  <FileExplorer ShowFolders=\"true\" Folder=\"D\" Sort=\"NAME\" />\n"
        "  <Skin Skin=\"%app_path%/skins/Default/Default.skin\" />\n"
        "  <Equalizer1 Frequency=\"200.000000\" Amplitude=\"0.000000\" Width=\"0.000000\" Active=\"false\" "
        "/>\n"
        "  <Equalizer2 Frequency=\"400.000000\" Amplitude=\"0.000000\" Width=\"0.000000\" Active=\"false\" "
        "/>\n"
        "  <Equalizer3 Frequency=\"800.000000\" Amplitude=\"0.000000\" Width=\"0.000000\" Active=\"false\" "
        "/>\n"
        "  <Schedule />\n"
        "</Settings>\n";
    EXPECT_EQ(TestHome::read(home.file("s.xml")), replace(expected, "\"D\"", "\"" + home.documents() + "\""));
}

TEST(UserSettings, EveryStoredFieldRoundTrips) {
    DocumentHome home;
    DocumentHome::add_hardware_keys(2);
    UserSettings saved = changed_settings();
    // Saved as false while the default is true: if the field were stored after all, the loaded
    // object would show false. It is then set by hand so that the comparison covers the remaining
    // fields.
    saved.input_on = false;  // not stored
    ASSERT_TRUE(saved.save(home.wfile("s.xml")));
    UserSettings loaded;
    EXPECT_TRUE(loaded.load(home.wfile("s.xml")));
    EXPECT_TRUE(loaded.input_on);
    loaded.input_on = false;
    EXPECT_EQ(loaded, saved);
}

TEST(UserSettings, EnumerationsComeBackAsThemselves) {
    DocumentHome home;
    for (int value = 0; value <= 6; ++value) {
        UserSettings saved;
        saved.sort = value;
        // There are seven sort orders but five modes, so for 5 and 6 the mode falls back to a
        // valid one.
        saved.mode = value <= 4 ? value : PlaylistRepeat;
        ASSERT_TRUE(saved.save(home.wfile("s.xml")));
        UserSettings loaded;
        loaded.load(home.wfile("s.xml"));
        EXPECT_EQ(loaded.sort, value);
        EXPECT_EQ(loaded.mode, saved.mode);
    }
}

TEST(UserSettings, DoublesComeBackToSixDecimals) {
    DocumentHome home;
    UserSettings saved;
    saved.volume = 0.1234567;
    ASSERT_TRUE(saved.save(home.wfile("s.xml")));
    UserSettings loaded;
    loaded.load(home.wfile("s.xml"));
    // The stored text is rounded, not cut: 0.1234567 is written as 0.123457.
    EXPECT_DOUBLE_EQ(loaded.volume, 0.123457);
}

// One attribute of a hand-written file, and what the loaded field becomes.
TEST(UserSettings, MissingOrMalformedValuesKeepTheirDefaults) {
    // Numbers are read from the front of the text: "2 words" gives 2 and "0.25xyz" gives 0.25,
    // while plain letters give 0. Text that is blank or stops short, such as "-" or "1e", keeps
    // the default. A whole number that is too large is clamped to 2147483647, but 1e400 keeps the
    // default 0.5. Mode and sort names must match exactly, case and spaces included.
    const struct {
        const char* group;
        const char* attribute;
        const char* text;
        // Gets the whole object, so a row can also check what must not happen: Button5 with two
        // hardware keys must not make the list longer.
        std::function<bool(const UserSettings&)> check;
    } cases[] = {
        {"Record", "Channels", "2 words", [](const UserSettings& s) { return s.channels == 2; }},
        {"Record", "Channels", "letters", [](const UserSettings& s) { return s.channels == 0; }},
        {"Record", "Channels", "", [](const UserSettings& s) { return s.channels == 1; }},
        {"Record", "Channels", "  ", [](const UserSettings& s) { return s.channels == 1; }},
        {"Record", "Channels", "-", [](const UserSettings& s) { return s.channels == 1; }},
        {"Record", "Channels", "99999999999999",
         [](const UserSettings& s) { return s.channels == 2147483647; }},
        {"Record", "Vas", "0.25xyz", [](const UserSettings& s) { return s.vas == 0.25; }},
        {"Record", "Vas", "abc", [](const UserSettings& s) { return s.vas == 0.0; }},
        {"Record", "Vas", "", [](const UserSettings& s) { return s.vas == 0.5; }},
        {"Record", "Vas", "1e", [](const UserSettings& s) { return s.vas == 0.5; }},
        {"Record", "Vas", "1e400", [](const UserSettings& s) { return s.vas == 0.5; }},
        {"Record", "VASOn", "yes", [](const UserSettings& s) { return !s.vas_on; }},
        {"Record", "VASOn", "TRUE", [](const UserSettings& s) { return s.vas_on; }},
        {"Record", "VASOn", "1", [](const UserSettings& s) { return s.vas_on; }},
        {"Play", "Mode", "playlistshuffle", [](const UserSettings& s) { return s.mode == SingleOnce; }},
        {"Play", "Mode", "PlaylistShuffle", [](const UserSettings& s) { return s.mode == PlaylistShuffle; }},
        {"FileExplorer", "Sort", "date_desc", [](const UserSettings& s) { return s.sort == SortName; }},
        {"FileExplorer", "Sort", "DATE_DESC", [](const UserSettings& s) { return s.sort == SortDateDesc; }},
        {"FileExplorer", "Sort", " NAME", [](const UserSettings& s) { return s.sort == SortName; }},
        {"Equalizer2", "Active", "on", [](const UserSettings& s) { return !s.equalizer[1].active; }},
        {"Equalizer2", "Frequency", "123.5",
         [](const UserSettings& s) { return s.equalizer[1].frequency == 123.5; }},
        {"Buttons", "Button5", "Play", [](const UserSettings& s) { return s.buttons.size() == 2; }},
        {"Buttons", "Button1", "Play", [](const UserSettings& s) { return s.buttons[1] == L"Play"; }},
        {"Unknown", "Channels", "4", [](const UserSettings& s) { return s.channels == 1; }},
    };
    DocumentHome home;
    DocumentHome::add_hardware_keys(2);
    for (const auto& c : cases) {
        // Puts Skin first and adds an unknown attribute and an unknown element, none of which may
        // disturb the value under test.
        const std::string xml = std::string("<Settings><Skin Skin='x'/><") + c.group + " " + c.attribute +
                                "='" + c.text + "' Other='1'/><Extra/></Settings>";
        TestHome::write(home.file("s.xml"), xml);
        UserSettings s;
        s.load(home.wfile("s.xml"));
        EXPECT_TRUE(c.check(s)) << xml;
        EXPECT_EQ(s.skin, L"x") << "groups in another order still load";
    }
}

// Files that are there but hold no settings document. Each keeps every default, and load says so, so
// that the caller does not save over what the user had (a missing file is no such case).
std::vector<std::pair<std::string, std::string>> unreadable_settings_files() {
    UserSettings good;
    good.prefix = L"Memo";
    TestHome home;
    good.save(device::decode_file_name(home.file("good.xml")));
    // A real saved file is the source for the half one, which therefore breaks off with its root
    // element still open.
    const std::string whole = TestHome::read(home.file("good.xml"));
    std::string nested = "<Settings>";
    // Opens elements and closes none; a reader that recurses once per level could run out of stack
    // here instead of reporting failure.
    for (int i = 0; i < 200000; ++i) {
        nested += "<Record>";
    }
    // The garbage entry gives its length because it holds a zero byte, where a plain C string
    // would end. The entities entry is well-formed XML and is refused all the same. The last one
    // has a readable Record group, whose two channels must not be taken over from under a wrong
    // root.
    return {
        {"empty", ""},
        {"cut in half", whole.substr(0, whole.size() / 2)},
        {"garbage", std::string("\x89PNG\r\n\x1a\n\0\xff garbage \x01", 19)},
        {"not xml", "not xml"},
        {"entities",
         "<?xml version=\"1.0\"?>\n<!DOCTYPE Settings [<!ENTITY p \"Memo\">]>\n"
         "<Settings><Record Prefix=\"&p;\"/></Settings>"},
        {"nested 200,000 deep", nested},
        {"another root", "<Other><Record Channels='2'/></Other>"},
    };
}

TEST(UserSettings, MissingOrBrokenFilesKeepEveryDefault) {
    DocumentHome home;
    DocumentHome::add_hardware_keys(1);
    // Made after the key was added, so its button list has the same length as that of the objects
    // compared with it.
    const UserSettings defaults;
    for (const auto& [what, content] : unreadable_settings_files()) {
        TestHome::write(home.file("s.xml"), content);
        UserSettings s;
        // Makes the object differ from the defaults beforehand, so a failed load has to reset it
        // and cannot pass by leaving it alone.
        s.schedule.push_back(ScheduleEntry());
        EXPECT_FALSE(s.load(home.wfile("s.xml"))) << what;
        EXPECT_EQ(s, defaults) << what;
        EXPECT_EQ(TestHome::read(home.file("s.xml")), content) << what << ": loading never writes";
    }
    UserSettings s;
    // A missing file counts as success, as on a first start: there is nothing that a later save
    // could destroy.
    EXPECT_TRUE(s.load(home.wfile("missing.xml")));
    EXPECT_EQ(s, defaults);
}

// File names need not be UTF-8: a value holding such bytes, whether written by hand or chosen in the
// program (where each stands as U+DC00 + byte), comes back byte for byte.
TEST(UserSettings, BytesThatAreNotUtf8KeepTheirBytes) {
    DocumentHome home;
    // Mixes a lone E9 and the bytes FF and FE, which are not valid UTF-8, with a proper two-byte
    // é, so both kinds must get through side by side in one value.
    const std::string folder = "/rec/caf\xE9 \xFF\xFE/\xC3\xA9t\xC3\xA9";
    TestHome::write(home.file("s.xml"),
                    "<Settings><Record Folder=\"" + folder + "\" Prefix=\"\xE9\"/><Skin Skin=\"" + folder +
                        "/x.skin\"/><FileExplorer Folder=\"" + folder + "\"/></Settings>");
    UserSettings loaded;
    ASSERT_TRUE(loaded.load(home.wfile("s.xml")));
    EXPECT_EQ(loaded.record_folder, device::decode_file_name(folder));
    // The way back matters too: E9 is held as U+DCE9 and must become the single byte E9 again, or
    // the folder would no longer be found on disk.
    EXPECT_EQ(device::encode_file_name(loaded.record_folder), folder);
    ASSERT_TRUE(loaded.save(home.wfile("again.xml")));
    // Looks at the raw bytes of the file, since a reload alone would not show whether they had
    // been written in some other notation.
    const std::string again = TestHome::read(home.file("again.xml"));
    EXPECT_NE(again.find("Folder=\"" + folder + "\""), std::string::npos) << again;
    EXPECT_NE(again.find("Prefix=\"\xE9\""), std::string::npos) << again;
    EXPECT_NE(again.find("Skin=\"" + folder + "/x.skin\""), std::string::npos) << again;
    UserSettings reloaded;
    ASSERT_TRUE(reloaded.load(home.wfile("again.xml")));
    EXPECT_EQ(reloaded, loaded);
}

// A save that stops before it is complete (a crash, a full disk) must leave the last good file.
TEST(UserSettings, ASaveCutOffNeverReplacesAGoodFile) {
    DocumentHome home;
    UserSettings good = changed_settings();
    // No hardware keys are added in this test, so a loaded object has no buttons; with names left
    // in, the comparison at the end would fail.
    good.buttons.clear();
    ASSERT_TRUE(good.save(home.wfile("s.xml")));
    const std::string before = TestHome::read(home.file("s.xml"));
    // Makes the save stop after writing, before the new file takes the old one's name. The switch
    // stays on until it is turned off, so it is cleared at once; the last save below then fails
    // only because its folder does not exist.
    device::set_replace_stops_before_rename(true);
    // Saves defaults, which differ from the good file, so a replacement would show in the bytes.
    const bool saved = UserSettings().save(home.wfile("s.xml"));
    device::set_replace_stops_before_rename(false);
    EXPECT_FALSE(saved);
    EXPECT_EQ(TestHome::read(home.file("s.xml")), before);
    UserSettings loaded;
    loaded.load(home.wfile("s.xml"));
    EXPECT_EQ(loaded, good);
    EXPECT_FALSE(UserSettings().save(home.wfile("no/such/folder/s.xml")));
}

TEST(UserSettings, XmllintAcceptsTheFile) {
    TLX_REQUIRE_TOOL("xmllint");
    DocumentHome home;
    DocumentHome::add_hardware_keys(2);
    ASSERT_TRUE(changed_settings().save(home.wfile("s.xml")));
    const std::string path = home.file("s.xml");
    // An independent parser must find the file well-formed; xmllint then exits with 0.
    EXPECT_EQ(testing_support::run_tool({"xmllint", "--noout", path}).exit_code, 0);
    const auto xpath = [&](const std::string& expression) {
        std::string out = testing_support::run_tool({"xmllint", "--xpath", expression, path}).output;
        // The tool ends its output with a line break, which is no part of the value.
        while (!out.empty() && out.back() == '\n') {
            out.pop_back();
        }
        return out;
    };
    EXPECT_EQ(xpath("string(/Settings/Play/@Mode)"), "PlaylistShuffle");
    // The expected text is unescaped because the parser has already resolved the entities in the
    // attribute.
    EXPECT_EQ(xpath("string(/Settings/Record/@Prefix)"), "Memo <&\"'>");
    // XPath counts from 1, so this is the second schedule entry.
    EXPECT_EQ(xpath("string(/Settings/Schedule/Task[2]/@Begin)"), "2009 01 01 00 00 00");
    // Record, Play, Language, Buttons, FileExplorer, Skin, three equalizer bands and Schedule make
    // ten; a new group changes this number.
    EXPECT_EQ(xpath("count(/Settings/*)"), "10");
    EXPECT_EQ(xpath("name(/Settings/*[4])"), "Buttons");
}

}  // namespace
