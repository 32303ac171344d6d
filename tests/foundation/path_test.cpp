/*
 * Checks the path helpers, which work on text: expanding macros, taking paths apart, joining and
 * comparing them. Macros are resolved from environment variables, so the tests set these to fixed
 * folders and compare exact strings; the folders need not exist. The comparing functions expand
 * macros first and then go by characters, with case and whole folder names taken into account.
 */
#include <gtest/gtest.h>

#include "foundation/path_macros.h"
#include "foundation/path_text.h"
#include "tests/foundation/test_home.h"

namespace {

using testing_support::TestHome;

// The name macros give the running program's name, which here is the test binary, so it is asked
// from the system and not written down.
std::wstring exe_name() {
    return device::decode_file_name(std::filesystem::read_symlink("/proc/self/exe").filename().string());
}

TEST(PathMacros, ExpandOnlyALeadingMacroSpelledExactly) {
    TestHome home;
    setenv("TAMBERLIVOXEN_HOME", "/Program Files/A", 1);
    setenv("TAMBERLIVOXEN_DOCUMENTS", "/home/u/Documents", 1);
    setenv("TAMBERLIVOXEN_SYSTEM", "/usr/share/tlx/system", 1);
    // Makes the special folders follow the variables just set, and is needed again after each
    // change to them. The home is picked up without it, as ComparesAsLinuxDoes shows.
    os::reload_special_folders();
    const std::wstring exe = exe_name();
    // Only one macro at the very start is replaced: a second one right behind it stays as text,
    // and so does one after "x" or in capitals.
    const struct {
        std::wstring path;
        std::wstring expanded;
    } cases[] = {
        {L"%app_path%/skins/Default/Default.skin", L"/Program Files/A/skins/Default/Default.skin"},
        {L"%app_full_name%.txt", L"/Program Files/A/" + exe + L".txt"},
        {L"%app_name%", exe},
        {L"%my_documents%/My Recordings", L"/home/u/Documents/My Recordings"},
        {L"%windows%/Voicbeep.wav", L"/usr/share/tlx/system/Voicbeep.wav"},
        {L"x%app_path%/a", L"x%app_path%/a"},
        {L"%APP_PATH%/a", L"%APP_PATH%/a"},
        {L"%app_path%%app_path%", L"/Program Files/A%app_path%"},
        {L"a\\b/c", L"a\\b/c"},  // separators stay as they are
        {L"", L""},
        {L"%", L"%"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(expand_path_macros(c.path), c.expanded) << c.path;
        EXPECT_EQ(expanded_path(c.path), c.expanded) << c.path;
    }
    EXPECT_EQ(os::special_folder(5), L"/home/u/Documents");
    EXPECT_EQ(os::special_folder(36), L"/usr/share/tlx/system");
    // Here this is the folder above the home, /Program Files for /Program Files/A. An unknown
    // number gives empty text.
    EXPECT_EQ(os::special_folder(38), L"/Program Files");
    EXPECT_EQ(os::special_folder(99), L"");
    EXPECT_EQ(os::module_file_name(), L"/Program Files/A/" + exe);
    // An empty special folder leaves the rest alone.
    setenv("TAMBERLIVOXEN_DOCUMENTS", "", 1);
    // HOME and XDG_DOCUMENTS_DIR go too, so that nothing is left to derive a documents folder
    // from. The macro then becomes empty text and "/x" remains.
    unsetenv("HOME");
    unsetenv("XDG_DOCUMENTS_DIR");
    os::reload_special_folders();
    EXPECT_EQ(expand_path_macros(L"%my_documents%/x"), L"/x");
    unsetenv("TAMBERLIVOXEN_DOCUMENTS");
    unsetenv("TAMBERLIVOXEN_SYSTEM");
    os::reload_special_folders();
}

TEST(PathText, TakesPathsApartAndJoinsThem) {
    // Either slash separates, and folder keeps its last one, so folder + file gives the path
    // again. dot is an index into the whole path: 5 in a/b\c.txt. A dot inside a folder name is
    // not counted (-1), while a dot at the very end has an index, 11 in /music/song., but an empty
    // extension.
    const struct {
        std::wstring path;
        std::wstring folder, file, extension, without_ext, parent, base;
        int dot;
    } cases[] = {
        {L"a/b\\c.txt", L"a/b\\", L"c.txt", L"txt", L"a/b\\c", L"a/b\\", L"c", 5},
        {L"/dir.old/file", L"/dir.old/", L"file", L"", L"/dir.old/file", L"/dir.old/", L"file", -1},
        {L"file.tar.gz", L"", L"file.tar.gz", L"gz", L"file.tar", L"", L"file.tar", 8},
        {L"/a/b/", L"/a/b/", L"", L"", L"/a/b/", L"/a/", L"", -1},
        {L"/", L"/", L"", L"", L"/", L"", L"", -1},
        {L"", L"", L"", L"", L"", L"", L"", -1},
        {L".hidden", L"", L".hidden", L"hidden", L"", L"", L"", 0},
        {L"/music/song.", L"/music/", L"song.", L"", L"/music/song", L"/music/", L"song", 11},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.path.begin(), c.path.end()));
        EXPECT_EQ(folder_of(c.path), c.folder);
        EXPECT_EQ(file_name_of(c.path), c.file);
        EXPECT_EQ(extension_of(c.path), c.extension);
        EXPECT_EQ(without_extension(c.path), c.without_ext);
        EXPECT_EQ(parent_folder_of(c.path), c.parent);
        EXPECT_EQ(base_name_of(c.path), c.base);
        EXPECT_EQ(extension_dot_index(c.path), c.dot);
    }
    // One separator is taken off, not all of them.
    EXPECT_EQ(without_trailing_slash(L"/a//"), L"/a/");
    EXPECT_EQ(without_trailing_slash(L"a\\"), L"a");
    EXPECT_EQ(change_extension(L"/r/rec.wav", L"mp3"), L"/r/rec.mp3");
    // With no extension to replace, the dot is added as well.
    EXPECT_EQ(change_extension(L"/r/rec", L"mp3"), L"/r/rec.mp3");
    // An empty folder adds no slash, since "/x" would be a path from the root; a folder that ends
    // in a slash gets no second one.
    EXPECT_EQ(join_path(L"", L"x"), L"x");
    EXPECT_EQ(join_path(L"/a/", L"x"), L"/a/x");
    EXPECT_EQ(join_path(L"/a", L"x"), L"/a/x");
    EXPECT_EQ(join_path(L"/", L"x"), L"/x");
    EXPECT_EQ(os::to_lower(L"ABC \u00C9\u00D6"), L"abc \u00E9\u00F6");
}

TEST(PathText, ComparesAsLinuxDoes) {
    TestHome home;
    setenv("TAMBERLIVOXEN_HOME", "/opt/A", 1);
    // One slash at the end is ignored on either side. So "/" equals empty text, but "/a//" is left
    // as "/a/" and differs from "/a".
    const struct {
        std::wstring a, b;
        bool same;
    } same_cases[] = {
        {L"/Storage Card/Music/", L"/Storage Card/Music", true},
        {L"/storage card/music", L"/Storage Card/Music", false},  // Linux names differ by case
        {L"%app_path%/skins", L"/opt/A/skins/", true},
        {L"/a//", L"/a", false},
        {L"/", L"", true},
    };
    for (const auto& c : same_cases) {
        EXPECT_EQ(same_path(c.a, c.b), c.same) << std::string(c.a.begin(), c.a.end());
    }
    // The prefix has to end where a folder name ends: "/Music" holds "/Music/Album" but not
    // "/Music Backup", and %app_path%, here /opt/A, does not hold /opt/AB.
    const struct {
        std::wstring prefix, path;
        bool inside;
    } prefix_cases[] = {
        {L"/Music", L"/Music", true},
        {L"/Music", L"/Music/", true},
        {L"/Music/", L"/Music/Album/song.mp3", true},
        {L"/Music", L"/Music/Album", true},
        {L"/Music", L"/Music Backup", false},
        {L"/Music", L"/Music Backup/Album", false},
        {L"/Music", L"/Musi", false},
        {L"/music", L"/Music/Album", false},
        {L"/", L"/anything", true},
        {L"%app_path%", L"/opt/A/skins", true},
        {L"%app_path%", L"/opt/AB", false},
    };
    for (const auto& c : prefix_cases) {
        EXPECT_EQ(path_starts_with(c.prefix, c.path), c.inside)
            << std::string(c.prefix.begin(), c.prefix.end()) << " / "
            << std::string(c.path.begin(), c.path.end());
    }
}

}  // namespace
