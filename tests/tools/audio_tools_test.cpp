// The developer tools audio-probe and mp3-encode, run as programs: they refuse what holds no sound and
// say why a write failed.
#include <gtest/gtest.h>

#include <filesystem>

#include "tests/support/outside_tool.h"
#include "tests/support/temp_dir.h"
#include "tests/support/wav_files.h"

namespace {

using testing_support::run_tool;
using testing_support::TempDir;

std::string tool(const std::string& name) {
    return std::string(TLX_BINARY_DIR) + "/tools/" + name;
}

// Standard output and error of a shell command, and its exit status.
testing_support::ToolResult shell(const std::string& command) {
    return run_tool({"sh", "-c", command + " 2>&1"});
}

TEST(AudioProbe, AFileWithoutSoundIsNotReportedAsDecoded) {
    TempDir dir;
    testing_support::write_file(dir.file("empty.mp3"), {});
    testing_support::write_file(
        dir.file("header.wav"),
        testing_support::riff_file({{"fmt ", testing_support::pcm_fmt(1, 1, 8000, 16)}, {"data", {}}}));
    const auto empty = run_tool({tool("audio-probe"), dir.file("empty.mp3")});
    EXPECT_EQ(empty.exit_code, 1);
    EXPECT_NE(empty.output.find("the file is empty"), std::string::npos) << empty.output;
    const auto header =
        shell(tool("audio-probe") + " " + dir.file("header.wav") + " --decode " + dir.file("out.wav"));
    EXPECT_EQ(header.exit_code, 1);
    EXPECT_NE(header.output.find("holds no sound to decode"), std::string::npos) << header.output;
    EXPECT_FALSE(std::filesystem::exists(dir.file("out.wav")));
}

TEST(Mp3Encode, AFailedWriteSaysWhy) {
    TLX_REQUIRE_TOOL("prlimit");
    TempDir dir;
    testing_support::write_file(
        dir.file("in.wav"),
        testing_support::riff_file(
            {{"fmt ", testing_support::pcm_fmt(1, 2, 44100, 16)},
             {"data", testing_support::to_bytes(testing_support::test_signal(441000, 2, 44100))}}));
    // A file may not grow past 10000 bytes (the kernel's signal for it ignored, as a full disk sends
    // none): the disk is full for the encoder's output.
    const auto full = shell("trap '' XFSZ; prlimit --fsize=10000 " + tool("mp3-encode") + " -b 128 " +
                            dir.file("in.wav") + " " + dir.file("out.mp3"));
    EXPECT_EQ(full.exit_code, 1);
    EXPECT_NE(full.output.find("File too large"), std::string::npos) << full.output;
    const auto missing =
        shell(tool("mp3-encode") + " " + dir.file("in.wav") + " " + dir.file("no/such/out.mp3"));
    EXPECT_EQ(missing.exit_code, 1);
    EXPECT_NE(missing.output.find("No such file or directory"), std::string::npos) << missing.output;
}

}  // namespace
