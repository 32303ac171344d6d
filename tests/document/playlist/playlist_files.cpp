/*
 * Evaluates XPath queries on files by running the external xmllint tool.
 */
#include "tests/document/playlist/playlist_files.h"

#include "tests/support/outside_tool.h"

namespace testing_support {

std::string xpath(const std::string& file, const std::string& expression) {
    std::string out = run_tool({"xmllint", "--xpath", expression, file}).output;
    // The empty check must come first: back() on an empty string is undefined.
    while (!out.empty() && out.back() == '\n') {
        out.pop_back();
    }
    return out;
}

}  // namespace testing_support
