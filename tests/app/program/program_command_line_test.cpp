// The built program's answers to a person at a terminal: --help and --version answer and end before
// anything starts; without a display (and without asking for the in-memory screen) it says so and
// ends with 1, but a scheduled start still records, unseen.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "tests/app/program/program_process.h"

namespace app_testing {
namespace {

namespace fs = std::filesystem;

class ProgramCommandLineTest : public ::testing::Test {
  protected:
    // No display and no choice of backend: what a start from a text console or over ssh sees.
    std::map<std::string, std::string> console() const {
        auto env = m_home.environment("");
        env.erase("TAMBERLIVOXEN_DISPLAY_BACKEND");
        return env;
    }
    // Runs the program to its end (at most 20 s); its exit code, and its output in `output`.
    int run(const std::map<std::string, std::string>& env, const std::vector<std::string>& args,
            std::string& output) {
        const std::string log = m_home.file("run.log");
        ProgramProcess program(env, args, log);
        const int code = program.wait_exit(20);
        output = read_all(log);
        return code;
    }
    std::string settings_file() const { return m_home.app() + "/Tamberlivoxen.xml"; }

    ProgramHome m_home;
};

TEST_F(ProgramCommandLineTest, HelpAndVersionAnswerAndEndBeforeAnythingStarts) {
    struct Case {
        const char* argument;
        std::vector<std::string> says;
    };
    const std::vector<Case> cases{
        {"--help",
         {"Usage: tamberlivoxen [FILE | -hide]\n", "  -hide ", "TAMBERLIVOXEN_SCREEN=WxH", "240x320",
          "640x480", "TAMBERLIVOXEN_ALSA_DEVICE=NAME", "TAMBERLIVOXEN_PLATFORM=NAME",
          "TAMBERLIVOXEN_DISPLAY_BACKEND=memory", "  recordings  " + m_home.documents() + " ",
          "  settings    " + settings_file() + "\n", "  log         " + m_home.app() + "/tamberlivoxen.txt",
          "\"Log\"", m_home.file("registry.txt")}},
        {"-h", {"Usage: tamberlivoxen [FILE | -hide]\n"}},
        {"--version", {"WEXA Tamberlivoxen v1.75\n"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.argument);
        std::string output;
        EXPECT_EQ(run(console(), {c.argument}, output), 0) << output;
        for (const std::string& text : c.says) {
            EXPECT_NE(output.find(text), std::string::npos) << "missing \"" << text << "\" in:\n" << output;
        }
        EXPECT_EQ(output.find("no X display"), std::string::npos) << output;
        EXPECT_FALSE(fs::exists(settings_file())) << "no document was built";
    }
    std::string output;
    run(console(), {"--version"}, output);
    EXPECT_EQ(output, "WEXA Tamberlivoxen v1.75\n");
}

TEST_F(ProgramCommandLineTest, WithoutADisplayItSaysSoAndEnds) {
    const std::string wav = m_home.documents() + "/a.wav";
    std::ofstream(wav) << "RIFF";
    for (const std::vector<std::string>& args :
         std::vector<std::vector<std::string>>{{}, {"-hide"}, {wav}, {"--help", "--version"}}) {
        SCOPED_TRACE(args.empty() ? std::string("(no arguments)") : args[0]);
        std::string output;
        EXPECT_EQ(run(console(), args, output), 1) << output;
        EXPECT_NE(output.find("no X display"), std::string::npos) << output;
        EXPECT_NE(output.find("TAMBERLIVOXEN_DISPLAY_BACKEND=memory"), std::string::npos) << output;
        EXPECT_FALSE(fs::exists(settings_file())) << "the program ended before its document";
    }
}

TEST_F(ProgramCommandLineTest, AScheduledStartStillRunsWithoutADisplay) {
    auto env = console();
    const std::string shot = m_home.file("started.png");
    env["TAMBERLIVOXEN_SCREENSHOT"] = shot;  // saved from the running loop; without a window it then closes
    std::string output;
    EXPECT_EQ(run(env, {"AppRunAtTime"}, output), 0) << output;
    EXPECT_TRUE(fs::exists(shot)) << output;
    EXPECT_TRUE(fs::exists(settings_file())) << "it ran and saved its settings";
    EXPECT_NE(output.find("runs without a window"), std::string::npos) << output;
}

}  // namespace
}  // namespace app_testing
