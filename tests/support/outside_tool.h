#pragma once
// Outside programs that check our output (iconv, xmllint, sfconvert, ...). A test asks for one by name
// and skips itself with a clear message when the program is not installed.
#include <string>
#include <vector>

namespace testing_support {

// The full path of an executable found on PATH, or an empty text.
std::string find_tool(const std::string& name);

struct ToolResult {
    int exit_code = -1;
    std::string output;  // standard output only
};

// Runs a program with an argument vector (no shell), feeding `input` to its standard input.
ToolResult run_tool(const std::vector<std::string>& argv, const std::string& input = {});

}  // namespace testing_support

// Skips the current test when the named program is missing.
#define TLX_REQUIRE_TOOL(name)                                                  \
    do {                                                                        \
        if (::testing_support::find_tool(name).empty()) {                       \
            GTEST_SKIP() << "outside tool '" << (name) << "' is not installed"; \
        }                                                                       \
    } while (0)
