// The play lists other programs wrote (the shared fixture set, where present): each one is read, or
// refused cleanly, as the readers' rules say, and none is ever written to by being opened.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <map>

#include "device/base/text_encoding.h"
#include "document/playlist/list_asx.h"
#include "document/playlist/open_playlist.h"
#include "document/playlist/playlist_paths.h"
#include "tests/document/playlist/playlist_files.h"
#include "tests/support/outside_tool.h"
#include "tests/support/scoped_env.h"
#include "tests/support/temp_dir.h"

namespace {

namespace fs = std::filesystem;

// The folder named by TLX_PLAYLIST_FIXTURES, else the shared set beside the checkout, else nothing. A
// variable that names no folder is a mistake of the one who set it: the tests fail and say so.
fs::path fixture_folder() {
    if (const char* set = std::getenv("TLX_PLAYLIST_FIXTURES"); set && *set) {
        std::error_code error;
        if (!fs::is_directory(set, error)) {
            ADD_FAILURE() << "TLX_PLAYLIST_FIXTURES names " << set << ", which is not a folder";
            return {};
        }
        return set;
    }
    for (const char* relative : {"/../shared/fixtures/playlists", "/../../shared/fixtures/playlists"}) {
        const fs::path candidate = fs::path(std::string(TLX_SOURCE_DIR) + relative);
        if (fs::is_directory(candidate)) {
            return fs::canonical(candidate);
        }
    }
    return {};
}

#define TLX_REQUIRE_FIXTURES(folder)                                                                     \
    do {                                                                                                 \
        if (::testing::Test::HasFailure()) {                                                             \
            return;                                                                                      \
        }                                                                                                \
        if ((folder).empty()) {                                                                          \
            GTEST_SKIP() << "the shared play-list fixtures are not present (set TLX_PLAYLIST_FIXTURES)"; \
        }                                                                                                \
    } while (0)

struct Expected {
    const char* format;  // null: refused
    int items;
    const wchar_t* first_path;  // null: not checked
};

// The strict M3U reader takes only "#EXTM3U" followed by exact "#EXTINF" and path pairs: blank lines,
// comments, indented or unknown directives, missing headers and other encodings' marks are refused.
// ASX is read in any letter case, with REPEAT blocks; an ENTRYREF is counted as skipped.
const std::map<std::string, Expected> kExpected = {
    {"lizzy-playlist-iso-8859-1.m3u", {nullptr, 0, nullptr}},
    {"lizzy-playlist-utf16be-bom.m3u", {nullptr, 0, nullptr}},
    {"lizzy-playlist-utf16le-bom.m3u", {nullptr, 0, nullptr}},
    {"lizzy-playlist-utf8-bom.m3u", {nullptr, 0, nullptr}},
    {"lizzy-playlist-utf8.m3u8", {nullptr, 0, nullptr}},
    {"lizzy-test01.m3u", {nullptr, 0, nullptr}},
    {"lizzy-test01.m3u8", {nullptr, 0, nullptr}},
    {"lizzy-test02.m3u", {nullptr, 0, nullptr}},
    {"lizzy-test03.m3u", {"M3U", 5, L"Alternative/everclear_SMFTA.mp3"}},
    {"lizzy-test04.m3u", {"M3U", 5, L"mp3/3rd Bass/3rd bass - Al z A-B-Cee z.mp3"}},
    {"lizzy-test05.m3u", {nullptr, 0, nullptr}},
    {"lizzy-test06.m3u", {nullptr, 0, nullptr}},
    {"totem-O_G_Money_Snoop_Dogg.m3u", {nullptr, 0, nullptr}},
    {"totem-live-streaming.m3u", {nullptr, 0, nullptr}},
    {"totem-radioclasica.mp3.m3u",
     {"M3U", 1, L"http://195.10.10.207/rtve/radioclasica.mp3?GKID=8b5081ecad8d11e2973900163e914f68"}},
    {"totem-radios-freebox.m3u", {nullptr, 0, nullptr}},
    {"totem-relative.m3u", {nullptr, 0, nullptr}},
    {"totem-separator.m3u", {"M3U", 1, L"http://www.icradio.com/media-icrfs2/226313.mp3"}},
    {"lizzy-repeat.asx", {"ASX", 1, L"Butterfly.wmv"}},
    {"lizzy-test01.asx", {"ASX", 1, L"http://www.johnsmith.com/media/Raging_Tango.mp3"}},
    {"lizzy-test02.asx", {"ASX", 1, L"mms://windowsmediaserver/path/yourfile.asf"}},
    {"lizzy-test03.asx", {"ASX", 2, L"http://example.com/announcement.wma"}},
    {"lizzy-test04.asx", {"ASX", 1, L"(The Artist)-YourSongTitle.wma"}},
    {"lizzy-test05.asx", {"ASX", 0, nullptr}},
    {"lizzy-test06.asx", {"ASX", 1, L"mms://ucast.proseware.com/Media1.asf"}},
    {"lizzy-test07.asx", {"ASX", 1, L"mms://example.microsoft.com/media.asf"}},
    {"lizzy-test01.wax", {"ASX", 2, L"mms://windowsmediaserver/path/yourfile.asf"}},
    {"lizzy-test01.wvx", {"ASX", 3, L"mms://windowsmediaserver/path/yourfile.asf"}},
    {"totem-empty-asx.asx", {"ASX", 0, nullptr}},
};

bool is_playlist_fixture(const fs::path& file) {
    return file.filename().string().rfind("LICENSE", 0) != 0 && file.extension() != ".md";
}

TEST(FixturePlaylists, ReadAsTheRulesSay) {
    const fs::path folder = fixture_folder();
    TLX_REQUIRE_FIXTURES(folder);
    int seen = 0;
    for (const auto& entry : fs::directory_iterator(folder)) {
        if (!is_playlist_fixture(entry.path())) {
            continue;
        }
        const std::string name = entry.path().filename().string();
        const auto expected = kExpected.find(name);
        ASSERT_NE(expected, kExpected.end()) << "no expectation for the fixture " << name;
        ++seen;
        const auto list = playlist::open_playlist(device::decode_file_name(entry.path().string()));
        if (expected->second.format == nullptr) {
            EXPECT_EQ(list, nullptr) << name;
            continue;
        }
        ASSERT_NE(list, nullptr) << name;
        EXPECT_EQ(device::encode_ansi(list->format_name()), expected->second.format) << name;
        ASSERT_EQ(static_cast<int>(list->items().size()), expected->second.items) << name;
        if (expected->second.first_path != nullptr) {
            EXPECT_EQ(list->items()[0].path, expected->second.first_path) << name;
        }
        for (const PlaylistItem& item : list->items()) {
            EXPECT_TRUE(item.path.find(L'\\') == std::wstring::npos || playlist::is_url(item.path)) << name;
        }
    }
    EXPECT_EQ(seen, static_cast<int>(kExpected.size()));
}

TEST(FixturePlaylists, TitlesAndParamsOfRealAsxFiles) {
    const fs::path folder = fixture_folder();
    TLX_REQUIRE_FIXTURES(folder);
    const auto list =
        playlist::open_playlist(device::decode_file_name((folder / "lizzy-test03.asx").string()));
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->items().size(), 2u);
    EXPECT_EQ(list->items()[0].metadata.at(L"title"), L"Short Announcement to Play Before Main Stream");
    EXPECT_EQ(list->items()[0].metadata.at(L"aParameterName"), L"aParameterValue");
    EXPECT_EQ(list->items()[1].path, L"http://example.com:8080");

    const playlist::ListASX entry_ref(device::decode_file_name((folder / "lizzy-test05.asx").string()));
    EXPECT_EQ(entry_ref.skipped_entries(), 1);
}

// Opening a list (and dumping it) never writes to it, and a list that held entries it could not read
// is not saved over its file.
TEST(FixturePlaylists, OpeningNeverRewritesAFile) {
    const fs::path folder = fixture_folder();
    TLX_REQUIRE_FIXTURES(folder);
    testing_support::TempDir copies;
    for (const auto& entry : fs::directory_iterator(folder)) {
        if (!is_playlist_fixture(entry.path())) {
            continue;
        }
        const fs::path copy = copies.path() / entry.path().filename();
        fs::copy_file(entry.path(), copy);
        fs::permissions(copy, fs::perms::owner_read | fs::perms::owner_write);
        const std::string before = testing_support::TestHome::read(copy.string());
        const auto time_before = fs::last_write_time(copy);
        const auto list = playlist::open_playlist(device::decode_file_name(copy.string()));
        EXPECT_EQ(testing_support::TestHome::read(copy.string()), before) << copy;
        EXPECT_EQ(fs::last_write_time(copy), time_before) << copy;
        if (auto* asx = dynamic_cast<playlist::ListASX*>(list.get()); asx && asx->skipped_entries() > 0) {
            EXPECT_FALSE(asx->save(device::decode_file_name(copy.string())));
            EXPECT_EQ(testing_support::TestHome::read(copy.string()), before) << copy;
        }
    }
    std::size_t count = 0;
    for ([[maybe_unused]] const auto& entry : fs::directory_iterator(copies.path())) {
        ++count;
    }
    EXPECT_EQ(count, kExpected.size()) << "opening made or left files beside the lists";
}

// A TLX_PLAYLIST_FIXTURES that names no folder fails the fixture tests with a message that says so
// (run in a second copy of this program, whose failures are expected).
TEST(FixturePlaylists, AVariableNamingNoFolderFailsWithAClearMessage) {
    testing_support::TempDir dir;
    testing_support::ScopedEnv env;
    env.set("TLX_PLAYLIST_FIXTURES", dir.file("missing"));
    const std::string self = fs::read_symlink("/proc/self/exe").string();
    const auto run = testing_support::run_tool(
        {self,
         "--gtest_filter=FixturePlaylists.ReadAsTheRulesSay:FixturePlaylists.TitlesAndParamsOfRealAsxFiles:"
         "FixturePlaylists.OpeningNeverRewritesAFile"});
    EXPECT_NE(run.exit_code, 0) << run.output;
    EXPECT_NE(
        run.output.find("TLX_PLAYLIST_FIXTURES names " + dir.file("missing") + ", which is not a folder"),
        std::string::npos)
        << run.output;
    EXPECT_NE(run.output.find("3 FAILED TESTS"), std::string::npos) << run.output;
    EXPECT_EQ(run.output.find("exception"), std::string::npos) << run.output;
}

}  // namespace
