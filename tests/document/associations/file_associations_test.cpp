// Taking and giving back the file types, on the desktop's defaults in temporary XDG folders (never the
// user's own), checked with xdg-mime, desktop-file-validate and gio, and on the emulated registry.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "device/base/text_encoding.h"
#include "device/system/desktop_entries.h"
#include "document/associations/file_associations.h"
#include "foundation/path_macros.h"
#include "foundation/registry.h"
#include "tests/foundation/test_home.h"
#include "tests/support/outside_tool.h"
#include "tests/support/scoped_env.h"

namespace {

namespace fs = std::filesystem;

// A file that cannot be opened reads as an empty string, because the stream sets its fail state
// and does not throw. A check that some text is absent therefore also passes when the file does
// not exist.
std::string read_text(const std::string& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// An output stream makes no folders, so the parents come first. Earlier content is replaced, and
// the temporary stream closes at the end of its statement, so the next read sees the whole text.
void write_text(const std::string& path, const std::string& text) {
    fs::create_directories(fs::path(path).parent_path());
    std::ofstream(path) << text;
}

// The mode is replaced, not added to: only the owner may read, write and run the file. Without the
// execute bit the script would not count as a program.
void write_program(const std::string& path, const std::string& script = "#!/bin/sh\n") {
    write_text(path, script);
    fs::permissions(path, fs::perms::owner_all);
}

std::string narrow(const std::wstring& text) {
    return device::encode_file_name(text);
}

// Each test gets its own home folder, with every XDG location pointing inside it. The tests call
// the association code, then judge it by the text of the lists and entries, and by xdg-mime where
// it is installed.
class DesktopAssociationsTest : public ::testing::Test {
  protected:
    void SetUp() override {
        m_env.set("XDG_CONFIG_HOME", config());
        m_env.set("XDG_DATA_HOME", data());
        m_env.set("XDG_CONFIG_DIRS", m_home.folder() + "/etc");
        m_env.set("XDG_DATA_DIRS", m_home.folder() + "/share");
        // Only the system's program folders are searched, so a launcher in the developer's own bin
        // folder cannot change which id the program takes. install_under puts its own folder in
        // front.
        m_env.set("PATH", "/usr/bin:/bin");
        // A named desktop brings a list of its own into the lookup, ahead of mimeapps.list. The
        // test that needs one sets this variable itself.
        m_env.unset("XDG_CURRENT_DESKTOP");
        m_env.unset("DESKTOP_SESSION");
        fs::create_directories(config());
        // The folder must exist even when no entry is written: the installed-entry test iterates
        // over it, and a directory iterator throws on a missing folder.
        fs::create_directories(applications());
        // xdg-mime names only handlers whose program exists: make ours and the other player's.
        write_program(program());
        // The Exec line that install_other_player writes points at this script.
        write_program(m_home.folder() + "/bin/other");
    }
    // Expanded at each call and not stored, since the test of odd paths moves the program folder
    // through TAMBERLIVOXEN_HOME between calls.
    std::string program() const { return narrow(expand_path_macros(L"%app_full_name%")); }
    std::string config() const { return m_home.folder() + "/config"; }
    std::string data() const { return m_home.folder() + "/data"; }
    std::string applications() const { return data() + "/applications"; }
    std::string mimeapps() const { return config() + "/mimeapps.list"; }
    // The id this copy of the program goes by, and its entry in the user's applications folder.
    std::string own_id() const { return narrow(DesktopAssociationStore::own_desktop_id()); }
    std::string own_entry() const { return applications() + "/" + own_id(); }
    // Another program's desktop entry, so xdg-mime accepts it as a handler.
    void install_other_player(const std::string& id = "otherplayer.desktop") {
        // The id is also the file name, so two calls with different ids give two separate handlers
        // for the same types.
        write_text(applications() + "/" + id,
                   "[Desktop Entry]\nType=Application\nName=Other\nExec=" + m_home.folder() +
                       "/bin/other %f\nMimeType=audio/x-wav;audio/x-mpegurl;\n");
    }
    // The program installed under a prefix by `make install`: its launcher on the PATH links to the
    // program, and the shipped desktop entry (Exec=tamberlivoxen) sits in `entries`.
    std::string install_under(const std::string& entries, const std::string& runs) {
        const std::string bin = m_home.folder() + "/prefix/bin";
        fs::create_directories(bin);
        // create_symlink throws if the link is already there, so a test that installs twice must
        // remove the prefix folder in between.
        fs::create_symlink(runs, bin + "/tamberlivoxen");
        // The new folder goes first, so the bare program name in the shipped Exec line is found
        // here before any copy in the system folders.
        m_env.set("PATH", bin + ":/usr/bin:/bin");
        const std::string shipped =
            read_text(std::string(TLX_SOURCE_DIR) + "/data/desktop/tamberlivoxen.desktop");
        write_text(entries + "/tamberlivoxen.desktop", shipped);
        // The caller keeps the text to show later that the installed entry has not changed by a
        // single byte.
        return shipped;
    }
    // Gives the id that the desktop's own lookup finds for the type, or an empty string when there
    // is no default handler.
    std::string xdg_default(const std::string& type) {
        const testing_support::ToolResult r =
            testing_support::run_tool({"xdg-mime", "query", "default", type});
        std::string out = r.output;
        // The empty check comes first because back() may not be called on an empty string, which
        // is what a type without a handler gives.
        while (!out.empty() && (out.back() == '\n' || out.back() == ' ')) {
            out.pop_back();
        }
        return out;
    }
    // The tool is optional: without it the xdg-mime checks are left out, and those on the files'
    // text still run.
    bool has_xdg_mime() const { return !testing_support::find_tool("xdg-mime").empty(); }

    // Being declared first, it outlives m_env, whose values name paths in this folder.
    testing_support::TestHome m_home;
    testing_support::ScopedEnv m_env;
};

TEST_F(DesktopAssociationsTest, ATypeNobodyHadGoesBackToNobody) {
    UserSettings s;
    // The first four flags stand for wav, mp3, m3u and ogg. True takes the type or keeps it, false
    // gives it back, and the settings carry the previous handler from one call to the next.
    associate_file_types(s, true, false, false, false, false);
    // Two states must stay apart: this value says the type is held and had no handler before,
    // while an empty string says the type is not held.
    EXPECT_EQ(s.associate_wav_cmd, kNoPreviousHandler);
    EXPECT_EQ(s.associate_wav_icon, L"");
    EXPECT_EQ(s.associate_mp3_cmd, L"") << "only the types asked for";
    EXPECT_NE(read_text(mimeapps()).find("audio/x-wav=" + own_id() + ";"), std::string::npos);
    EXPECT_EQ(read_text(mimeapps()).find("audio/mpeg"), std::string::npos);
    // Run from here (no installed entry runs it), the program has an entry of its own, marked as ours.
    EXPECT_NE(own_id(), "tamberlivoxen.desktop");
    // Searching backwards from position 0 can match only at the very start, so this is a test for
    // the prefix.
    EXPECT_EQ(own_id().rfind("tamberlivoxen-", 0), 0u) << own_id();
    EXPECT_NE(read_text(own_entry()).find("\nX-Tamberlivoxen-Associations=true\n"), std::string::npos);
    EXPECT_FALSE(fs::exists(applications() + "/tamberlivoxen.desktop"));
    // The type already names our own id here. Saving that id as the previous handler would make a
    // later release hand the type back to ourselves.
    associate_file_types(s, true, false, false, false, false);  // the next start
    EXPECT_EQ(s.associate_wav_cmd, kNoPreviousHandler);
    if (has_xdg_mime()) {
        EXPECT_EQ(xdg_default("audio/x-wav"), own_id());
    }
    associate_file_types(s, false, false, false, false, false);
    EXPECT_EQ(s.associate_wav_cmd, L"");
    EXPECT_EQ(read_text(mimeapps()).find("audio/x-wav"), std::string::npos) << "our line is gone, not kept";
    EXPECT_FALSE(fs::exists(own_entry())) << "no type held";
    if (has_xdg_mime()) {
        EXPECT_EQ(xdg_default("audio/x-wav"), "");
    }
}

TEST_F(DesktopAssociationsTest, AnotherHandlerIsKeptThroughARestartAndGivenBack) {
    install_other_player();
    // The same audio/x-wav line stands in two groups, and only the one under [Default
    // Applications] may change. The comment, the blank line and the text/plain line show that the
    // rest of the file survives.
    const std::string before =
        "# mine\n[Added Associations]\naudio/x-wav=otherplayer.desktop;\n\n[Default Applications]\n"
        "text/plain=editor.desktop;\naudio/x-wav=otherplayer.desktop;\n";
    write_text(mimeapps(), before);
    UserSettings s;
    associate_file_types(s, true, false, false, false, false);
    EXPECT_EQ(s.associate_wav_cmd, L"otherplayer.desktop");
    const std::string taken = read_text(mimeapps());
    EXPECT_NE(taken.find("# mine\n[Added Associations]\naudio/x-wav=otherplayer.desktop;\n"),
              std::string::npos)
        << taken;
    EXPECT_NE(taken.find("text/plain=editor.desktop;"), std::string::npos);
    if (has_xdg_mime()) {
        EXPECT_EQ(xdg_default("audio/x-wav"), own_id());
    }
    // The next start finds ours in place and writes nothing.
    fs::remove(own_entry());
    // The entry has just been deleted while the list still names it. Any rewrite would bring the
    // file back, so its absence afterwards shows that the call stopped at finding our id in place.
    associate_file_types(s, true, false, false, false, false);
    EXPECT_EQ(read_text(mimeapps()), taken);
    EXPECT_FALSE(fs::exists(own_entry())) << "no write at all";
    EXPECT_EQ(s.associate_wav_cmd, L"otherplayer.desktop");
    associate_file_types(s, false, false, false, false, false);
    EXPECT_EQ(s.associate_wav_cmd, L"");
    EXPECT_EQ(read_text(mimeapps()), before) << "every line as it was";
    if (has_xdg_mime()) {
        EXPECT_EQ(xdg_default("audio/x-wav"), "otherplayer.desktop");
    }
}

TEST_F(DesktopAssociationsTest, ATakeoverIsTakenBackAtTheNextStart) {
    UserSettings s;
    associate_file_types(s, false, false, false, true, false);
    ASSERT_EQ(s.associate_ogg_cmd, kNoPreviousHandler);
    // Both MIME types of ogg go to the other program, as if it had made itself the default between
    // two runs.
    write_text(mimeapps(),
               "[Default Applications]\naudio/ogg=thief.desktop;\naudio/x-vorbis+ogg=thief.desktop;\n");
    associate_file_types(s, false, false, false, true, false);
    // The saved value moves from "nobody" to the newest handler, so a later release gives the type
    // to the program that held it last. Both MIME types had the same handler, so its id is saved
    // once.
    EXPECT_EQ(s.associate_ogg_cmd, L"thief.desktop");
    EXPECT_NE(read_text(mimeapps()).find("audio/ogg=" + own_id() + ";\naudio/x-vorbis+ogg=" + own_id() + ";"),
              std::string::npos);
}

TEST_F(DesktopAssociationsTest, AFailedWriteChangesNoSavedValue) {
    fs::remove_all(config());
    // With a plain file at the folder's path, no list can be created below it, whatever rights the
    // user running the test has.
    write_text(config(), "a file where the folder should be");
    UserSettings s;
    associate_file_types(s, true, true, false, false, false);
    // A value saved here would claim a type that was never taken, and a later release would then
    // act on it.
    EXPECT_EQ(s.associate_wav_cmd, L"");
    EXPECT_EQ(s.associate_mp3_cmd, L"");
}

// `make install PREFIX=~/.local` (the user's own applications folder) or under /usr/local (a data
// folder of the desktop): the associations name the installed entry and never change or remove it.
TEST_F(DesktopAssociationsTest, AnInstalledEntryIsNamedAndNeverChangedOrRemoved) {
    // The first folder belongs to the user's data folder and the second to XDG_DATA_DIRS, so both
    // places where an installed entry can be found are tried.
    for (const std::string& entries : {applications(), m_home.folder() + "/share/applications"}) {
        SCOPED_TRACE(entries);
        const std::string shipped = install_under(entries, program());
        // The launcher is a link to this very program, so the installed entry counts as ours to
        // name, and no second one is needed.
        EXPECT_EQ(own_id(), "tamberlivoxen.desktop");
        UserSettings s;
        associate_file_types(s, true, false, true, false, false);
        EXPECT_EQ(s.associate_wav_cmd, kNoPreviousHandler);
        EXPECT_NE(read_text(mimeapps()).find("audio/x-wav=tamberlivoxen.desktop;"), std::string::npos);
        EXPECT_EQ(read_text(entries + "/tamberlivoxen.desktop"), shipped) << "its Icon and GenericName stay";
        if (has_xdg_mime()) {
            EXPECT_EQ(xdg_default("audio/x-wav"), "tamberlivoxen.desktop");
        }
        associate_file_types(s, false, false, false, false, false);
        EXPECT_EQ(s.associate_wav_cmd, L"");
        EXPECT_EQ(read_text(entries + "/tamberlivoxen.desktop"), shipped) << "the menu keeps the program";
        // The distance between a directory iterator and the end iterator is the number of files: 1
        // when the shipped entry itself lies in this folder, 0 when it lies under share.
        EXPECT_EQ(std::distance(fs::directory_iterator(applications()), fs::directory_iterator()),
                  entries == applications() ? 1 : 0)
            << "no entry of our own was written";
        // Both removals prepare the next round: the launcher link could not be made again, and an
        // entry left in the user's folder would raise the second round's count from 0 to 1.
        fs::remove_all(m_home.folder() + "/prefix");
        fs::remove(entries + "/tamberlivoxen.desktop");
    }
}

// An installed copy elsewhere (the build tree runs while ~/.local holds an installed program): its entry
// runs the other copy, so this one keeps to an id of its own and leaves that entry alone.
TEST_F(DesktopAssociationsTest, AnotherCopysInstalledEntryIsLeftAloneAndThisCopyUsesItsOwnId) {
    // The launcher has the right name, but its link leads to the other script. What the launcher
    // resolves to decides the id, not the name of the entry.
    const std::string shipped = install_under(applications(), m_home.folder() + "/bin/other");
    EXPECT_NE(own_id(), "tamberlivoxen.desktop");
    UserSettings s;
    associate_file_types(s, true, false, false, false, false);
    EXPECT_EQ(read_text(applications() + "/tamberlivoxen.desktop"), shipped);
    EXPECT_TRUE(fs::exists(own_entry()));
    associate_file_types(s, false, false, false, false, false);
    EXPECT_FALSE(fs::exists(own_entry()));
    EXPECT_EQ(read_text(applications() + "/tamberlivoxen.desktop"), shipped);
}

TEST_F(DesktopAssociationsTest, AnEntryWeDidNotWriteUnderOurIdIsNeverReplacedOrRemoved) {
    // This text lacks the X-Tamberlivoxen-Associations line that entries written by the program
    // carry.
    const std::string theirs = "[Desktop Entry]\nType=Application\nName=Someone's\nExec=/bin/true\n";
    write_text(own_entry(), theirs);
    UserSettings s;
    associate_file_types(s, true, false, false, false, false);
    EXPECT_EQ(s.associate_wav_cmd, L"") << "not taken: our entry could not be written";
    EXPECT_EQ(read_text(own_entry()), theirs);
    // The refused takeover left this value empty, so it is set by hand to make the release below
    // deal with a held type.
    s.associate_wav_cmd = kNoPreviousHandler;  // settings from a run that held the type
    associate_file_types(s, false, false, false, false, false);
    EXPECT_EQ(read_text(own_entry()), theirs) << "not ours to remove";
}

// M3U has two MIME types; each keeps its own handler, and each gets its own back.
TEST_F(DesktopAssociationsTest, EachMimeTypeOfATypeGetsItsOwnHandlerBack) {
    install_other_player();
    install_other_player("lists.desktop");
    struct Case {
        std::string before;
        std::wstring saved;
    };
    // The saved text joins the handlers with ";" in the order of the MIME types. If only the
    // second type had one, the first place stays empty, giving ";lists.desktop"; if both had the
    // same one, the id stands once.
    const Case cases[] = {
        {"[Default "
         "Applications]\naudio/x-mpegurl=otherplayer.desktop;\napplication/"
         "vnd.apple.mpegurl=lists.desktop;\n",
         L"otherplayer.desktop;lists.desktop"},
        {"[Default Applications]\napplication/vnd.apple.mpegurl=lists.desktop;\n", L";lists.desktop"},
        {"[Default "
         "Applications]\naudio/x-mpegurl=lists.desktop;\napplication/vnd.apple.mpegurl=lists.desktop;\n",
         L"lists.desktop"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.before);
        // The whole list is overwritten and the settings are new, so nothing is carried over from
        // the case before.
        write_text(mimeapps(), c.before);
        UserSettings s;
        associate_file_types(s, false, false, true, false, false);
        EXPECT_EQ(s.associate_m3u_cmd, c.saved);
        EXPECT_NE(
            read_text(mimeapps())
                .find("audio/x-mpegurl=" + own_id() + ";\napplication/vnd.apple.mpegurl=" + own_id() + ";\n"),
            std::string::npos)
            << read_text(mimeapps());
        associate_file_types(s, false, false, true, false, false);  // a start: ours on both, nothing to do
        EXPECT_EQ(s.associate_m3u_cmd, c.saved);
        associate_file_types(s, false, false, false, false, false);
        EXPECT_EQ(s.associate_m3u_cmd, L"");
        const std::string after = read_text(mimeapps());
        for (const char* type : {"audio/x-mpegurl=", "application/vnd.apple.mpegurl="}) {
            const size_t was = c.before.find(type);
            const size_t is = after.find(type);
            // Either both texts have the line or neither does. The assertion also ends the test
            // before substr could be called with npos, which would throw.
            ASSERT_EQ(is == std::string::npos, was == std::string::npos) << type << "\n" << after;
            if (was != std::string::npos) {
                // Compares from the type up to the line's end. In the first case the
                // audio/x-mpegurl line starts at 23 and its newline is at 59, so 36 characters are
                // compared.
                EXPECT_EQ(after.substr(is, after.find('\n', is) - is),
                          c.before.substr(was, c.before.find('\n', was) - was));
            }
        }
    }
}

// A desktop reads its own list before mimeapps.list: a type another program took there is seen at
// start, and taken back where the desktop reads it (xdg-mime's generic lookup agrees).
TEST_F(DesktopAssociationsTest, TheDesktopsOwnListIsReadFirstAndWrittenWhereItCounts) {
    // xdg-mime reports only handlers that are installed, so the rival needs a real entry.
    install_other_player("thief.desktop");
    m_env.set("XDG_CURRENT_DESKTOP", "X-Generic");
    UserSettings s;
    associate_file_types(s, true, false, false, false, false);
    ASSERT_EQ(s.associate_wav_cmd, kNoPreviousHandler);
    // The list's name is the desktop's name in lower case followed by "-mimeapps.list".
    const std::string desktops_own = config() + "/x-generic-mimeapps.list";
    write_text(desktops_own, "[Default Applications]\naudio/x-wav=thief.desktop;\n");
    if (has_xdg_mime()) {
        EXPECT_EQ(xdg_default("audio/x-wav"), "thief.desktop");
    }
    associate_file_types(s, true, false, false, false, false);  // the next start notices
    EXPECT_EQ(s.associate_wav_cmd, L"thief.desktop");
    EXPECT_EQ(read_text(desktops_own), "[Default Applications]\naudio/x-wav=" + own_id() + ";\n");
    if (has_xdg_mime()) {
        EXPECT_EQ(xdg_default("audio/x-wav"), own_id());
    }
    associate_file_types(s, false, false, false, false, false);
    // The handler goes back into the list it was taken from; a line in mimeapps.list alone would
    // lose to this one.
    EXPECT_EQ(read_text(desktops_own), "[Default Applications]\naudio/x-wav=thief.desktop;\n");
}

TEST_F(DesktopAssociationsTest, AMimeappsListThatIsALinkStaysALink) {
    const std::string kept = m_home.folder() + "/dotfiles/mimeapps.list";
    write_text(kept, "[Default Applications]\ntext/plain=editor.desktop;\n");
    // Replacing the file by renaming a new one over it would turn the link into a plain file and
    // leave the linked list out of date. The text must go to the link's target.
    fs::create_symlink(kept, mimeapps());
    UserSettings s;
    associate_file_types(s, true, false, false, false, false);
    EXPECT_TRUE(fs::is_symlink(mimeapps()));
    EXPECT_EQ(read_text(kept),
              "[Default Applications]\ntext/plain=editor.desktop;\naudio/x-wav=" + own_id() + ";\n");
}

// The entry names every type the program is the opener of, as the shipped one does.
TEST_F(DesktopAssociationsTest, TheEntriesNameEveryTypeTheProgramTakes) {
    const std::string list = DesktopAssociationStore::mime_type_list();
    for (const wchar_t* extension : {L"wav", L"mp3", L"m3u", L"ogg", L"wma"}) {
        for (const std::wstring& type : DesktopAssociationStore::mime_types(extension)) {
            // The ";" ends the search text so that a longer type name starting the same way cannot
            // match. The last type in the list needs it too.
            EXPECT_NE(list.find(narrow(type) + ";"), std::string::npos) << narrow(type);
        }
    }
    // With a newline on both sides the whole line must be equal, so an extra type fails as well as
    // a missing one.
    EXPECT_NE(DesktopAssociationStore::desktop_entry().find("\nMimeType=" + list + "\n"), std::string::npos);
    const std::string shipped =
        read_text(std::string(TLX_SOURCE_DIR) + "/data/desktop/tamberlivoxen.desktop");
    // The shipped file is kept by hand beside the code, so a type added to the code's list must be
    // added there in the same form.
    EXPECT_NE(shipped.find("\nMimeType=" + list + "\n"), std::string::npos) << shipped;
}

// A program folder whose path holds the characters an Exec line must quote or escape: the entry is
// valid, its Exec names the program, the desktop's defaults name the entry, and launched through GLib
// it runs that program with the file.
TEST_F(DesktopAssociationsTest, AProgramPathWithCharactersToQuoteMakesAValidEntryThatStartsIt) {
    TLX_REQUIRE_TOOL("desktop-file-validate");
    // The blank in the name shows whether the file arrives as one argument or is split in two.
    const std::string file = m_home.folder() + "/a song.wav";
    // "%f" is a folder name here but a field code in an Exec line: left unescaped, it would be
    // replaced by the file's path at launch.
    for (const std::string folder : {"plain", "with blank", "double\"quote", "back`tick", "dol$lar",
                                     "back\\slash", "per%cent", "%f", "the rest: 'single' ;&|<>~*?#()"}) {
        SCOPED_TRACE(folder);
        const std::string home = m_home.folder() + "/apps/" + folder;
        m_env.set("TAMBERLIVOXEN_HOME", home);
        const std::string ran = m_home.folder() + "/ran";
        // A result left by the round before would end the wait at once and be compared with the
        // wrong path.
        fs::remove(ran);
        // The script records its own path and its first argument with "|" between them, which
        // shows both what was started and what it was given.
        write_program(program(), "#!/bin/sh\nprintf '%s|%s' \"$0\" \"$1\" > '" + ran + "'\n");
        UserSettings s;
        associate_file_types(s, true, false, false, false, false);
        ASSERT_EQ(s.associate_wav_cmd, kNoPreviousHandler);
        const auto validated = testing_support::run_tool({"desktop-file-validate", own_entry()});
        EXPECT_EQ(validated.exit_code, 0) << validated.output << read_text(own_entry());
        const auto exec = device::desktop_entry_value(device::decode_file_name(own_entry()), "Exec");
        ASSERT_TRUE(exec.has_value());
        // Reading the path back out of the Exec value must undo each layer of quoting and escaping
        // and give the plain path again.
        EXPECT_EQ(narrow(device::exec_program(*exec)), program()) << *exec;
        if (has_xdg_mime()) {
            EXPECT_EQ(xdg_default("audio/x-wav"), own_id());
        }
        // GLib refuses to load an entry whose program path holds "%%", the escape the entry format
        // asks for "%": no launch to try there.
        if (!testing_support::find_tool("gio").empty() && folder.find('%') == std::string::npos) {
            testing_support::run_tool({"gio", "launch", own_entry(), file});
            // The launched program runs on its own, so its result may come after gio has returned.
            // The limit turns a launch that never happens into a failed check and not an endless
            // wait.
            const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
            while (!fs::exists(ran) && std::chrono::steady_clock::now() < deadline) {
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
            }
            EXPECT_EQ(read_text(ran), program() + "|" + file);
        }
        associate_file_types(s, false, false, false, false, false);
        EXPECT_FALSE(fs::exists(own_entry()));
    }
}

// These tests call the step for a single type directly, with two strings in place of the settings:
// a takeover fills them with the previous command and icon, and a release reads them back.
class RegistryAssociationsTest : public ::testing::Test {
  protected:
    testing_support::TestHome m_home;
    RegistryAssociationStore m_store;
    const FileTypeRow m_wav{L"wav", L"wavfile", L"Voice Recording"};
};

TEST_F(RegistryAssociationsTest, ATypeNobodyHadGetsOurClassAndGoesBack) {
    std::wstring cmd;
    std::wstring icon;
    associate_file_type(m_store, true, m_wav, cmd, icon);
    EXPECT_EQ(cmd, kNoPreviousHandler);
    std::wstring value;
    // An empty value name means the key's default value. The extension's key names a class, and
    // the command is found under that class.
    ASSERT_TRUE(os::registry_get_string(L"HKEY_CLASSES_ROOT\\.wav", L"", value));
    EXPECT_EQ(value, L"wavfile");
    ASSERT_TRUE(os::registry_get_string(L"HKEY_CLASSES_ROOT\\wavfile\\Shell\\Open\\Command", L"", value));
    EXPECT_EQ(value, m_store.own_command());
    EXPECT_EQ(value.front(), L'"');
    // The last four characters are the closing quote, a blank and %1: the program's path is
    // quoted, the file's placeholder is not.
    EXPECT_EQ(value.substr(value.size() - 4), L"\" %1");
    associate_file_type(m_store, false, m_wav, cmd, icon);
    EXPECT_EQ(cmd, L"");
    std::wstring read_cmd;
    std::wstring read_icon;
    EXPECT_FALSE(m_store.read(m_wav, read_cmd, read_icon)) << "nobody opens the type again";
}

TEST_F(RegistryAssociationsTest, AnotherProgramsClassIsKeptAndItsCommandRestored) {
    os::registry_set_string(L"HKEY_CLASSES_ROOT\\.wav", L"", L"otherclass");
    os::registry_set_string(L"HKEY_CLASSES_ROOT\\otherclass\\Shell\\Open\\Command", L"", L"other.exe %1");
    os::registry_set_string(L"HKEY_CLASSES_ROOT\\otherclass\\DefaultIcon", L"", L"other.exe,-1");
    std::wstring cmd;
    std::wstring icon;
    // Here the extension keeps pointing at the other program's class; the takeover changes the
    // command and icon inside that class, so these two are what must be saved.
    associate_file_type(m_store, true, m_wav, cmd, icon);
    EXPECT_EQ(cmd, L"other.exe %1");
    EXPECT_EQ(icon, L"other.exe,-1");
    std::wstring value;
    os::registry_get_string(L"HKEY_CLASSES_ROOT\\.wav", L"", value);
    EXPECT_EQ(value, L"otherclass");
    // The release writes back from cmd and icon, so they must be the same strings that the
    // takeover filled.
    associate_file_type(m_store, false, m_wav, cmd, icon);
    os::registry_get_string(L"HKEY_CLASSES_ROOT\\otherclass\\Shell\\Open\\Command", L"", value);
    EXPECT_EQ(value, L"other.exe %1");
    os::registry_get_string(L"HKEY_CLASSES_ROOT\\otherclass\\DefaultIcon", L"", value);
    EXPECT_EQ(value, L"other.exe,-1");
    EXPECT_EQ(cmd, L"");
}

}  // namespace
