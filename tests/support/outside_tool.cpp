/*
 * Looks programs up on PATH and runs them with pipes on standard input and output. A run starts
 * the child, closes the parent's copies of the child's pipe ends, moves data in one poll loop
 * until the output ends, and then reaps the child. An exit code of -1 means that the program was
 * never started; standard error is not redirected.
 */
#include "tests/support/outside_tool.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <sstream>

extern char** environ;

namespace testing_support {

std::string find_tool(const std::string& name) {
    // A name with a slash is taken as a path and not searched for.
    if (name.find('/') != std::string::npos) {
        return access(name.c_str(), X_OK) == 0 ? name : std::string();
    }
    const char* path = std::getenv("PATH");
    std::stringstream dirs(path ? path : "/usr/bin:/bin");
    std::string dir;
    while (std::getline(dirs, dir, ':')) {
        // An empty PATH entry, as in "/bin::/usr/bin", means the current folder.
        const std::string candidate = (dir.empty() ? "." : dir) + "/" + name;
        struct stat st {};
        // Folders usually pass the X_OK test too, so only regular files count.
        if (stat(candidate.c_str(), &st) == 0 && S_ISREG(st.st_mode) &&
            access(candidate.c_str(), X_OK) == 0) {
            return candidate;
        }
    }
    return {};
}

ToolResult run_tool(const std::vector<std::string>& argv, const std::string& input) {
    ToolResult result;
    if (argv.empty()) {
        return result;
    }
    int to_child[2];
    int from_child[2];
    // Close-on-exec leaves the child just the copies made as 0 and 1. If it inherited the write
    // end of its own input, it would never see the end of that input.
    if (pipe2(to_child, O_CLOEXEC) != 0 || pipe2(from_child, O_CLOEXEC) != 0) {
        return result;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, to_child[0], 0);
    posix_spawn_file_actions_adddup2(&actions, from_child[1], 1);
    std::vector<char*> args;
    for (const auto& a : argv) {
        args.push_back(const_cast<char*>(a.c_str()));
    }
    args.push_back(nullptr);
    const std::string program = find_tool(argv[0]);
    pid_t pid = 0;
    // The resolved path is what runs, while the child's argv[0] stays as the caller gave it.
    const int spawned = program.empty()
                            ? ENOENT
                            : posix_spawn(&pid, program.c_str(), &actions, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(to_child[0]);
    // While the parent held this write end, reading the output would never reach its end.
    close(from_child[1]);
    if (spawned != 0) {
        close(to_child[1]);
        close(from_child[0]);
        return result;
    }
    // Feed the input and drain the output together, so that neither pipe can fill up and stall the child.
    signal(SIGPIPE, SIG_IGN);
    size_t written = 0;
    int in_fd = to_child[1];
    // With nothing to feed, closing at once lets a child that reads its input see the end straight
    // away.
    if (input.empty()) {
        close(in_fd);
        in_fd = -1;
    }
    char buffer[65536];
    for (;;) {
        pollfd fds[2] = {{from_child[0], POLLIN, 0}, {in_fd, POLLOUT, 0}};
        // Once the input is closed, only the output entry is polled.
        if (poll(fds, in_fd >= 0 ? 2 : 1, -1) < 0) {
            if (errno == EINTR)
                continue;
            break;
        }
        if (in_fd >= 0 && (fds[1].revents & (POLLOUT | POLLERR | POLLHUP))) {
            const ssize_t n = write(in_fd, input.data() + written, input.size() - written);
            if (n > 0)
                written += static_cast<size_t>(n);
            // A failed write, such as EPIPE from a child that stopped reading, ends the feeding
            // but not the collecting of output.
            if (n < 0 || written == input.size()) {
                close(in_fd);
                in_fd = -1;
            }
        }
        // A hang-up also leads to a read, because output may still be in the pipe; the loop ends
        // only when read returns nothing or fails.
        if (fds[0].revents & (POLLIN | POLLHUP | POLLERR)) {
            const ssize_t n = read(from_child[0], buffer, sizeof buffer);
            if (n <= 0)
                break;
            result.output.append(buffer, static_cast<size_t>(n));
        }
    }
    if (in_fd >= 0)
        close(in_fd);
    close(from_child[0]);
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    // A child ended by a signal gives 128 plus its number, as in shells: signal 9 gives 137.
    result.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    return result;
}

}  // namespace testing_support
