#pragma once
// Acting as a second user (nobody) in tests of what one user's files and sockets must not let another
// do. Only root can switch users; the tests run as root in CI and skip themselves, saying why, elsewhere.
// The switch goes through setpriv(1), so no user is created.
#include <sys/types.h>

#include <string>
#include <vector>

#include "tests/support/outside_tool.h"

namespace testing_support {

// Why this process cannot act as another user, or an empty text when it can.
std::string why_no_other_user();
uid_t other_user_uid();
gid_t other_user_gid();

// Runs a program as the other user, with this process's environment.
ToolResult run_as_other_user(const std::vector<std::string>& argv);
// Runs one (disabled) test of this test program as the other user and gives its exit code: the way a
// test puts a body of its own into the other user's process.
int run_test_as_other_user(const std::string& full_test_name);

}  // namespace testing_support

#define TLX_REQUIRE_OTHER_USER()                                                            \
    do {                                                                                    \
        if (const std::string why = ::testing_support::why_no_other_user(); !why.empty()) { \
            GTEST_SKIP() << why;                                                            \
        }                                                                                   \
    } while (0)
