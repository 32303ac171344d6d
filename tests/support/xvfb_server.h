#pragma once
// An Xvfb server on the display number it picks itself (-displayfd), for tests that drive the X11
// backend; stopped on destruction. `display()` is empty when it did not start or never let a client in.
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstddef>
#include <cstring>
#include <string>
#include <thread>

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
                   // Without it the server resets whenever its last client leaves (an xdotool look, the
                   // readiness check below) and drops a program that connects during the reset.
                   "-noreset", static_cast<char*>(nullptr));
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
            const std::string number(buffer, buffer + n - (buffer[n - 1] == '\n' ? 1 : 0));
            if (wait_until_accepting(number)) {
                m_display = ":" + number;
            }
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
    // Before any program is started on the display, one client's connection setup must succeed: a
    // generous bound for a busy machine, and a server that does not answer counts as not started.
    static bool wait_until_accepting(const std::string& number) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (std::chrono::steady_clock::now() < deadline) {
            const std::string path = "/tmp/.X11-unix/X" + number;
            if (connection_setup_succeeds(path, false) || connection_setup_succeeds(path, true)) {
                return true;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return false;
    }
    // Connects as an X client would (no authorisation data) and reads the server's answer: 1 is success.
    static bool connection_setup_succeeds(const std::string& path, bool abstract) {
        const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (fd < 0) {
            return false;
        }
        const timeval answer_wait{2, 0};  // a server that never answers is not ready either
        setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &answer_wait, sizeof answer_wait);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        const size_t offset = abstract ? 1 : 0;
        std::memcpy(address.sun_path + offset, path.data(), path.size());
        const auto length = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + offset + path.size());
        bool success = false;
        if (connect(fd, reinterpret_cast<sockaddr*>(&address), length) == 0) {
            // Little-endian byte order, protocol 11.0, empty authorisation name and data.
            const unsigned char setup[12] = {'l', 0, 11, 0, 0, 0, 0, 0, 0, 0, 0, 0};
            unsigned char answer = 0;
            success = write(fd, setup, sizeof setup) == static_cast<ssize_t>(sizeof setup) &&
                      read(fd, &answer, 1) == 1 && answer == 1;
        }
        close(fd);
        return success;
    }

    pid_t m_pid = -1;
    std::string m_display;
};

}  // namespace testing_support
