#include "device/ipc/remote_request.h"

#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "device/ipc/remote_windows.h"
#include "device/window/messages.h"

namespace device::remote_detail {
namespace {

bool same_user(int fd) {
    ucred peer{};
    socklen_t length = sizeof peer;
    return ::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &peer, &length) == 0 && peer.uid == ::getuid();
}

}  // namespace

Deadline deadline_after(uint32_t ms) {
    return std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
}

bool read_fully(int fd, void* buffer, size_t size, Deadline deadline) {
    auto* bytes = static_cast<char*>(buffer);
    while (size > 0) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) {
            return false;
        }
        pollfd p{fd, POLLIN, 0};
        const int ready = ::poll(&p, 1, static_cast<int>(std::min<int64_t>(left.count(), 1000)));
        if (ready < 0 && errno != EINTR) {
            return false;
        }
        if (ready <= 0) {
            continue;
        }
        const ssize_t n = ::recv(fd, bytes, size, 0);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            return false;
        }
        bytes += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

bool write_fully(int fd, const void* buffer, size_t size) {
    const auto* bytes = static_cast<const char*>(buffer);
    while (size > 0) {
        const ssize_t n = ::send(fd, bytes, size, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            return false;
        }
        bytes += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

bool carries(uint32_t message) {
    return message == WM_COPYDATA || (message >= WM_USER && message <= 0x7FFF);
}

Received receive_request(int fd, Deadline deadline, Request& request, std::string& payload) {
    payload.clear();
    if (!same_user(fd) || !read_fully(fd, &request, sizeof request, deadline) ||
        request.magic != kRequestMagic || !carries(request.message) ||
        request.size > kMaxRemoteMessageBytes) {
        return Received::Refused;
    }
    payload.resize(request.size);
    if (request.size > 0 && !read_fully(fd, payload.data(), payload.size(), deadline)) {
        payload.clear();
        return Received::Cut;
    }
    return Received::Taken;
}

}  // namespace device::remote_detail
