// The Makefile's commands that the README gives a new user: each is a target make knows.
#include <gtest/gtest.h>

#include <string>

#include "tests/support/outside_tool.h"

namespace {

TEST(MakeTargets, TheReadmeCommandsExist) {
    TLX_REQUIRE_TOOL("make");
    for (const char* target : {"run", "test", "asan", "tsan", "fuzz", "bench", "deps"}) {
        // A dry run: make only prints what it would do.
        const auto dry = testing_support::run_tool({"make", "-n", "-C", TLX_SOURCE_DIR, target});
        EXPECT_EQ(dry.exit_code, 0) << "make " << target << ":\n" << dry.output;
    }
}

}  // namespace
