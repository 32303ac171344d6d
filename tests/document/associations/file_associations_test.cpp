// Taking and giving back the file types, on the desktop's defaults in temporary XDG folders (never the
// user's own), checked with xdg-mime and desktop-file-validate, and on the emulated registry; the
// desktop entry of a program whose path holds reserved characters, started through GLib's gio.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "device/base/text_encoding.h"
#include "document/associations/file_associations.h"
#include "foundation/path_macros.h"
#include "foundation/registry.h"
#include "tests/foundation/test_home.h"
#include "tests/support/outside_tool.h"
#include "tests/support/scoped_env.h"

namespace {

std::string read_text(const std::string& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

void write_text(const std::string& path, const std::string& text) {
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream(path) << text;
}

// The arguments a desktop entry's Exec key stands for, read by the entry format's rules: the value's
// own escapes (\s \n \t \r \\) first, then arguments split at blanks, where an argument with a reserved
// character must be in double quotes and inside them ", `, $ and \ take a backslash. Empty when the
// key is missing or breaks a rule.
std::vector<std::string> exec_arguments(const std::string& entry) {
    const size_t key = entry.find("\nExec=");
    if (key == std::string::npos) {
        return {};
    }
    const size_t from = key + 6;
    const std::string raw = entry.substr(from, entry.find('\n', from) - from);
    std::string value;
    for (size_t i = 0; i < raw.size(); ++i) {
        if (raw[i] != '\\' || i + 1 == raw.size()) {
            value += raw[i];
            continue;
        }
        const char next = raw[++i];
        value += next == 's' ? ' ' : next == 'n' ? '\n' : next == 't' ? '\t' : next == 'r' ? '\r' : next;
    }
    const std::string reserved = " \t\n\"'\\><~|&;$*?#()`";
    std::vector<std::string> arguments;
    size_t i = 0;
    while (i < value.size()) {
        if (value[i] == ' ') {
            ++i;
            continue;
        }
        std::string argument;
        if (value[i] == '"') {
            for (++i; i < value.size() && value[i] != '"'; ++i) {
                if (value[i] == '`' || value[i] == '$') {
                    return {};  // must take a backslash
                }
                if (value[i] == '\\') {
                    if (i + 1 == value.size() ||
                        std::string("\"`$\\").find(value[i + 1]) == std::string::npos) {
                        return {};
                    }
                    ++i;
                }
                argument += value[i];
            }
            if (i == value.size()) {
                return {};  // no closing quote
            }
            ++i;
        } else {
            for (; i < value.size() && value[i] != ' '; ++i) {
                if (reserved.find(value[i]) != std::string::npos) {
                    return {};  // a reserved character outside quotes
                }
                argument += value[i];
            }
        }
        arguments.push_back(argument);
    }
    return arguments;
}

class DesktopAssociationsTest : public ::testing::Test {
  protected:
    void SetUp() override {
        for (const char* name : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CONFIG_DIRS", "XDG_DATA_DIRS",
                                 "XDG_CURRENT_DESKTOP", "DESKTOP_SESSION"}) {
            const char* old = std::getenv(name);
            m_saved.emplace_back(name, old != nullptr ? std::optional<std::string>(old) : std::nullopt);
        }
        setenv("XDG_CONFIG_HOME", config().c_str(), 1);
        setenv("XDG_DATA_HOME", data().c_str(), 1);
        setenv("XDG_CONFIG_DIRS", (m_home.folder() + "/etc").c_str(), 1);
        setenv("XDG_DATA_DIRS", (m_home.folder() + "/share").c_str(), 1);
        unsetenv("XDG_CURRENT_DESKTOP");
        unsetenv("DESKTOP_SESSION");
        std::filesystem::create_directories(config());
        std::filesystem::create_directories(applications());
        // xdg-mime names only handlers whose program exists: make ours and the other player's.
        const std::string program = device::encode_file_name(expand_path_macros(L"%app_full_name%"));
        write_text(program, "#!/bin/sh\n");
        write_text(m_home.folder() + "/bin/other", "#!/bin/sh\n");
        for (const std::string& p : {program, m_home.folder() + "/bin/other"}) {
            std::filesystem::permissions(p, std::filesystem::perms::owner_all);
        }
    }
    void TearDown() override {
        for (const auto& [name, value] : m_saved) {
            if (value) {
                setenv(name.c_str(), value->c_str(), 1);
            } else {
                unsetenv(name.c_str());
            }
        }
    }
    std::string config() const { return m_home.folder() + "/config"; }
    std::string data() const { return m_home.folder() + "/data"; }
    std::string applications() const { return data() + "/applications"; }
    std::string mimeapps() const { return config() + "/mimeapps.list"; }
    // Another program's desktop entry, so xdg-mime accepts it as a handler.
    void install_other_player() {
        write_text(applications() + "/otherplayer.desktop",
                   "[Desktop Entry]\nType=Application\nName=Other\nExec=" + m_home.folder() +
                       "/bin/other %f\nMimeType=audio/x-wav;\n");
    }
    std::string xdg_default(const std::string& type) {
        const testing_support::ToolResult r =
            testing_support::run_tool({"xdg-mime", "query", "default", type});
        std::string out = r.output;
        while (!out.empty() && (out.back() == '\n' || out.back() == ' ')) {
            out.pop_back();
        }
        return out;
    }

    testing_support::TestHome m_home;
    DesktopAssociationStore m_store;
    std::vector<std::pair<std::string, std::optional<std::string>>> m_saved;
};

TEST_F(DesktopAssociationsTest, ATypeNobodyHadGoesBackToNobody) {
    UserSettings s;
    associate_file_types(s, true, false, false, false, false);
    EXPECT_EQ(s.associate_wav_cmd, kNoPreviousHandler);
    EXPECT_EQ(s.associate_wav_icon, L"");
    EXPECT_EQ(s.associate_mp3_cmd, L"") << "only the types asked for";
    EXPECT_NE(read_text(mimeapps()).find("audio/x-wav=tamberlivoxen.desktop;"), std::string::npos);
    EXPECT_EQ(read_text(mimeapps()).find("audio/mpeg"), std::string::npos);
    EXPECT_TRUE(std::filesystem::exists(applications() + "/tamberlivoxen.desktop"));
    associate_file_types(s, true, false, false, false, false);  // the next start
    EXPECT_EQ(s.associate_wav_cmd, kNoPreviousHandler);
    if (!testing_support::find_tool("xdg-mime").empty()) {
        EXPECT_EQ(xdg_default("audio/x-wav"), "tamberlivoxen.desktop");
    }
    associate_file_types(s, false, false, false, false, false);
    EXPECT_EQ(s.associate_wav_cmd, L"");
    EXPECT_EQ(read_text(mimeapps()).find("audio/x-wav"), std::string::npos) << "our line is gone, not kept";
    EXPECT_FALSE(std::filesystem::exists(applications() + "/tamberlivoxen.desktop")) << "no type held";
    if (!testing_support::find_tool("xdg-mime").empty()) {
        EXPECT_EQ(xdg_default("audio/x-wav"), "");
    }
}

TEST_F(DesktopAssociationsTest, AnotherHandlerIsKeptThroughARestartAndGivenBack) {
    install_other_player();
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
    if (!testing_support::find_tool("xdg-mime").empty()) {
        EXPECT_EQ(xdg_default("audio/x-wav"), "tamberlivoxen.desktop");
    }
    // The next start finds ours in place and writes nothing.
    std::filesystem::remove(applications() + "/tamberlivoxen.desktop");
    associate_file_types(s, true, false, false, false, false);
    EXPECT_EQ(read_text(mimeapps()), taken);
    EXPECT_FALSE(std::filesystem::exists(applications() + "/tamberlivoxen.desktop")) << "no write at all";
    EXPECT_EQ(s.associate_wav_cmd, L"otherplayer.desktop");
    associate_file_types(s, false, false, false, false, false);
    EXPECT_EQ(s.associate_wav_cmd, L"");
    EXPECT_EQ(read_text(mimeapps()), before) << "every line as it was";
    if (!testing_support::find_tool("xdg-mime").empty()) {
        EXPECT_EQ(xdg_default("audio/x-wav"), "otherplayer.desktop");
    }
}

TEST_F(DesktopAssociationsTest, ATakeoverIsTakenBackAtTheNextStart) {
    UserSettings s;
    associate_file_types(s, false, false, false, true, false);
    ASSERT_EQ(s.associate_ogg_cmd, kNoPreviousHandler);
    write_text(mimeapps(),
               "[Default Applications]\naudio/ogg=thief.desktop;\naudio/x-vorbis+ogg=thief.desktop;\n");
    associate_file_types(s, false, false, false, true, false);
    EXPECT_EQ(s.associate_ogg_cmd, L"thief.desktop");
    EXPECT_NE(read_text(mimeapps())
                  .find("audio/ogg=tamberlivoxen.desktop;\naudio/x-vorbis+ogg=tamberlivoxen.desktop;"),
              std::string::npos);
}

TEST_F(DesktopAssociationsTest, AFailedWriteChangesNoSavedValue) {
    std::filesystem::remove_all(config());
    write_text(config(), "a file where the folder should be");
    UserSettings s;
    associate_file_types(s, true, true, false, false, false);
    EXPECT_EQ(s.associate_wav_cmd, L"");
    EXPECT_EQ(s.associate_mp3_cmd, L"");
}

TEST_F(DesktopAssociationsTest, DesktopEntryIsValid) {
    TLX_REQUIRE_TOOL("desktop-file-validate");
    const std::string path = m_home.folder() + "/tamberlivoxen.desktop";
    write_text(path, DesktopAssociationStore::desktop_entry());
    const testing_support::ToolResult r = testing_support::run_tool({"desktop-file-validate", path});
    EXPECT_EQ(r.exit_code, 0) << r.output;
    EXPECT_NE(DesktopAssociationStore::desktop_entry().find(" %f\n"), std::string::npos);
}

// Program folders with the characters the entry format reserves (all but the field code's "%", and the
// control characters), alone and together: the entry stays valid and its Exec key starts the program
// itself, as the format's rules read it and as GLib's launcher starts it.
TEST_F(DesktopAssociationsTest, AProgramPathWithReservedCharactersStartsThatProgram) {
    const bool validator = !testing_support::find_tool("desktop-file-validate").empty();
    const bool launcher = !testing_support::find_tool("gio").empty();
    for (const std::string name :
         {"price$5", "back\\slash", "tick`s", "a;b", "every $HOME `id` \"q\" \\b 's' ;&|<>*?#()~"}) {
        SCOPED_TRACE(name);
        const std::string folder = m_home.folder() + "/" + name;
        std::filesystem::create_directories(folder);
        testing_support::ScopedEnv env;
        env.set("TAMBERLIVOXEN_HOME", folder);
        const std::string program = device::encode_file_name(expand_path_macros(L"%app_full_name%"));
        ASSERT_EQ(program.rfind(folder + "/", 0), 0u);
        const std::string noted = m_home.folder() + "/started.txt";
        std::filesystem::remove(noted);
        write_text(program, "#!/bin/sh\nprintf '%s\\n' \"$0\" \"$@\" > '" + noted + "'\n");
        std::filesystem::permissions(program, std::filesystem::perms::owner_all);

        const std::string entry = DesktopAssociationStore::desktop_entry();
        EXPECT_EQ(exec_arguments(entry), (std::vector<std::string>{program, "%f"})) << entry;
        const std::string path = m_home.folder() + "/tamberlivoxen.desktop";
        write_text(path, entry);
        if (validator) {
            const testing_support::ToolResult r = testing_support::run_tool({"desktop-file-validate", path});
            EXPECT_EQ(r.exit_code, 0) << r.output;
        }
        if (!launcher) {
            continue;
        }
        const std::string file = m_home.folder() + "/a sound.wav";
        const testing_support::ToolResult launched = testing_support::run_tool({"gio", "launch", path, file});
        ASSERT_EQ(launched.exit_code, 0) << launched.output;
        // The launcher does not wait for the program: wait for its note (bounded for a busy machine).
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (read_text(noted).empty() && std::chrono::steady_clock::now() < until) {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        EXPECT_EQ(read_text(noted), program + "\n" + file + "\n");
    }
    if (!launcher) {
        GTEST_SKIP() << "gio (GLib's launcher) is not installed: the entry was checked by its rules only";
    }
}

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
    ASSERT_TRUE(os::registry_get_string(L"HKEY_CLASSES_ROOT\\.wav", L"", value));
    EXPECT_EQ(value, L"wavfile");
    ASSERT_TRUE(os::registry_get_string(L"HKEY_CLASSES_ROOT\\wavfile\\Shell\\Open\\Command", L"", value));
    EXPECT_EQ(value, m_store.own_command());
    EXPECT_EQ(value.front(), L'"');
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
    associate_file_type(m_store, true, m_wav, cmd, icon);
    EXPECT_EQ(cmd, L"other.exe %1");
    EXPECT_EQ(icon, L"other.exe,-1");
    std::wstring value;
    os::registry_get_string(L"HKEY_CLASSES_ROOT\\.wav", L"", value);
    EXPECT_EQ(value, L"otherclass");
    associate_file_type(m_store, false, m_wav, cmd, icon);
    os::registry_get_string(L"HKEY_CLASSES_ROOT\\otherclass\\Shell\\Open\\Command", L"", value);
    EXPECT_EQ(value, L"other.exe %1");
    os::registry_get_string(L"HKEY_CLASSES_ROOT\\otherclass\\DefaultIcon", L"", value);
    EXPECT_EQ(value, L"other.exe,-1");
    EXPECT_EQ(cmd, L"");
}

}  // namespace
