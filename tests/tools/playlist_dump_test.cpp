// The developer tool playlist-dump, run as a program on lists the test writes.
#include <gtest/gtest.h>

#include <filesystem>

#include "tests/foundation/test_home.h"
#include "tests/support/outside_tool.h"
#include "tests/support/temp_dir.h"

namespace {

using testing_support::TempDir;
using testing_support::TestHome;

std::string tool() {
    return std::string(TLX_BINARY_DIR) + "/tools/playlist-dump";
}

// A macro because GTEST_SKIP returns from the function it stands in; inside a helper function it
// would leave only the helper and the test would run on.
#define TLX_REQUIRE_DUMP()                                                   \
    do {                                                                     \
        if (!std::filesystem::exists(tool())) {                              \
            GTEST_SKIP() << "playlist-dump is not built (" << tool() << ")"; \
        }                                                                    \
    } while (0)

// The list is named .m3u but holds ASX, so the format has to be told from the content.
TEST(PlaylistDump, PrintsTheFormatAndEveryItem) {
    TLX_REQUIRE_DUMP();
    TempDir dir;
    TestHome::write(dir.file("list.m3u"),
                    "<ASX version='3.0'><ENTRY><REF HREF='Songs\\a.wav'/><TITLE>First</TITLE>"
                    "<PARAM name='artist' value='Me'/></ENTRY><ENTRY><REF HREF='http://h/s'/></ENTRY></ASX>");
    const auto result = testing_support::run_tool({tool(), dir.file("list.m3u")});
    EXPECT_EQ(result.exit_code, 0);
    // The whole output is compared, so order and spacing count. The backslash of the first path
    // becomes a slash and the path is resolved against the list's folder, while the web address
    // stays as it is. The second entry has no TITLE and still prints a title line, with a space
    // after the colon.
    EXPECT_EQ(result.output,
              "format: ASX\n"
              "items: 2\n"
              "item 1\n"
              "  path: Songs/a.wav\n"
              "  resolved: " +
                  dir.file("Songs/a.wav") +
                  "\n"
                  "  duration: unknown\n"
                  "  title: First\n"
                  "  metadata artist: Me\n"
                  "  metadata title: First\n"
                  "item 2\n"
                  "  path: http://h/s\n"
                  "  resolved: http://h/s\n"
                  "  duration: unknown\n"
                  "  title: \n");
}

// Lengths in the log are milliseconds: 1500 prints as 1.500000 s, and a StartNext of 500 as a
// start offset of -0.500000 s.
TEST(PlaylistDump, PrintsTimingOfPlayLogs) {
    TLX_REQUIRE_DUMP();
    TempDir dir;
    TestHome::write(dir.file("a.mtr"),
                    "<Log version='multitracker' HeaderID='7' Name='Show' StartTime='2008 03 07 09 05 00'>"
                    "<LogEvent><MediaLocation>/m/a.wav</MediaLocation><MediaLength>1500</MediaLength>"
                    "<StartNext>500</StartNext><Track>3</Track><MediaTitle>A</MediaTitle></LogEvent></Log>");
    const auto result = testing_support::run_tool({tool(), dir.file("a.mtr")});
    EXPECT_EQ(result.exit_code, 0);
    EXPECT_NE(
        result.output.find("format: mtr\nheader: id 7, name Show, created 2008 03 07 09 05 00\nitems: 1\n"),
        std::string::npos)
        << result.output;
    EXPECT_NE(result.output.find("  duration: 1.500000 s\n  title: A\n  track: 3\n"), std::string::npos);
    EXPECT_NE(result.output.find("  timing: start offset -0.500000 s"), std::string::npos);
}

TEST(PlaylistDump, SaysWhyAFileWasRefused) {
    TLX_REQUIRE_DUMP();
    TempDir dir;
    const struct {
        const char* content;
        const char* reason;
    } cases[] = {
        {"#EXTM3U\n#EXTINF:1,\na.wav\n\n",
         "refused: not M3U (line 4: expected \"#EXTINF:<seconds>,<title>\"); not XML"},
        {"#EXTM3U\n#EXTINF:1,\n", "refused: not M3U (line 3: the path line after \"#EXTINF\" is missing)"},
        {"a.wav\n", "refused: not M3U (line 1: the first line is not exactly \"#EXTM3U\")"},
        {"<Settings/>", "the XML root <Settings> is neither ASX nor Log"},
    };
    for (const auto& c : cases) {
        TestHome::write(dir.file("bad.m3u"), c.content);
        const auto result = testing_support::run_tool({tool(), dir.file("bad.m3u")});
        // Status 1 means a refused list; a call without arguments gives 2, as checked at the end.
        EXPECT_EQ(result.exit_code, 1) << c.content;
        // Only part of the output is searched for, since the last reason is given without its
        // beginning.
        EXPECT_NE(result.output.find(c.reason), std::string::npos) << result.output;
        // The tool must leave a list it refuses unchanged.
        EXPECT_EQ(TestHome::read(dir.file("bad.m3u")), c.content);
    }
    // No file of this name was written to the folder, and here the message must be the entire
    // output.
    EXPECT_EQ(testing_support::run_tool({tool(), dir.file("missing.m3u")}).output,
              "refused: the file does not exist\n");
    EXPECT_EQ(testing_support::run_tool({tool()}).exit_code, 2);
}

}  // namespace
