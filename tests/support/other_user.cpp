/*
 * Runs a command under the ids of nobody by putting a setpriv call in front of it, and can start
 * this test program again that way for a single test. Nothing here checks the preconditions when
 * running; callers ask why_no_other_user first.
 */
#include "tests/support/other_user.h"

#include <grp.h>
#include <pwd.h>
#include <unistd.h>

#include <filesystem>

namespace testing_support {
namespace {

// Used for both the user and the group id when the system has no entry for nobody.
constexpr uid_t kNobody = 65534;

}  // namespace

std::string why_no_other_user() {
    if (::geteuid() != 0) {
        return "acting as another user needs root (as in CI); this run is not root";
    }
    if (find_tool("setpriv").empty()) {
        return "acting as another user needs setpriv (util-linux), which is not installed";
    }
    return {};
}

uid_t other_user_uid() {
    const passwd* user = ::getpwnam("nobody");
    return user ? user->pw_uid : kNobody;
}

gid_t other_user_gid() {
    const passwd* user = ::getpwnam("nobody");
    return user ? user->pw_gid : kNobody;
}

ToolResult run_as_other_user(const std::vector<std::string>& argv) {
    // Clearing the groups keeps root's supplementary groups from passing to the command. The "--"
    // ends setpriv's own options, so those in argv reach the program.
    std::vector<std::string> command = {"setpriv", "--reuid=" + std::to_string(other_user_uid()),
                                        "--regid=" + std::to_string(other_user_gid()), "--clear-groups",
                                        "--"};
    command.insert(command.end(), argv.begin(), argv.end());
    return run_tool(command);
}

int run_test_as_other_user(const std::string& full_test_name) {
    // Resolved here because in the child the same link would name setpriv.
    const std::string self = std::filesystem::read_symlink("/proc/self/exe").string();
    return run_as_other_user({self, "--gtest_also_run_disabled_tests", "--gtest_filter=" + full_test_name})
        .exit_code;
}

}  // namespace testing_support
