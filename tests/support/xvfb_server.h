#pragma once
// An Xvfb server on the display number it picks itself (-displayfd), for tests that drive the X11
// backend; stopped on destruction. `display()` is empty when it did not start.
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <string>

namespace testing_support {

class XvfbServer {
  public:
    // `screen` is the server's screen as WIDTHxHEIGHTxDEPTH.
    explicit XvfbServer(const char* screen = "320x400x24") {
        int fds[2];
        if (pipe(fds) != 0) {
            return;
        }
        m_pid = fork();
        if (m_pid == 0) {
            close(fds[0]);
            const std::string fd = std::to_string(fds[1]);
            execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", screen, "-nolisten", "tcp",
                   static_cast<char*>(nullptr));
            _exit(127);
        }
        close(fds[1]);
        char buffer[16] = {};
        ssize_t n = 0;
        ssize_t got;
        while (n < 15 && (got = read(fds[0], buffer + n, 15 - n)) > 0) {
            n += got;
            if (buffer[n - 1] == '\n') {
                break;
            }
        }
        close(fds[0]);
        if (n > 0) {
            m_display = ":" + std::string(buffer, buffer + n - (buffer[n - 1] == '\n' ? 1 : 0));
        }
    }
    ~XvfbServer() {
        if (m_pid > 0) {
            kill(m_pid, SIGTERM);
            waitpid(m_pid, nullptr, 0);
        }
    }
    XvfbServer(const XvfbServer&) = delete;
    XvfbServer& operator=(const XvfbServer&) = delete;
    const std::string& display() const { return m_display; }

  private:
    pid_t m_pid = -1;
    std::string m_display;
};

}  // namespace testing_support
