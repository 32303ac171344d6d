#include "device/ipc/remote_windows.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include "device/ipc/remote_request.h"
#include "device/ipc/runtime_folder.h"
#include "device/window/message_queue.h"
#include "device/window/messages.h"
#include "device/window/window.h"

namespace device {
namespace {

using remote_detail::carries;
using remote_detail::Deadline;
using remote_detail::Peer;
using remote_detail::Progress;
using remote_detail::read_available;
using remote_detail::Request;

// How long the serving side waits for a connected peer to hand over its whole request.
constexpr uint32_t kPeerReadTimeoutMs = 5000;
// Peers served at once; more wait in the listen queue until one is done.
constexpr std::size_t kMaxOpenPeers = 64;
constexpr int kListenBacklog = 64;
// After a failed accept (no descriptors left, no memory) the server waits this long, doubling up to the
// longest, before it accepts again.
constexpr int kFirstAcceptBackoffMs = 50;
constexpr int kLongestAcceptBackoffMs = 1000;
constexpr int64_t kLongestWaitMs = 24 * 3600 * 1000;

enum class ReplyStatus : uint32_t { Answered = 1, NoWindow = 2, Refused = 3 };

struct Reply {
    uint32_t status = 0;
    uint32_t reserved = 0;
    int64_t result = 0;
};

std::string socket_path(const std::string& class_name) {
    const std::string folder = runtime_folder();
    if (folder.empty() || class_name.empty() || class_name.find('/') != std::string::npos) {
        return {};
    }
    return folder + "/" + class_name + ".sock";
}

bool make_address(const std::string& path, sockaddr_un& address) {
    address = {};
    address.sun_family = AF_UNIX;
    if (path.empty() || path.size() >= sizeof(address.sun_path)) {
        return false;
    }
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    return true;
}

bool same_user(int fd) {
    ucred peer{};
    socklen_t length = sizeof peer;
    return ::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &peer, &length) == 0 && peer.uid == ::getuid();
}

Deadline deadline_after(uint32_t ms) {
    return std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
}

// Milliseconds left until the deadline, at least 0 and at most `cap`.
int ms_until(Deadline deadline, int64_t cap = 1000) {
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    return static_cast<int>(std::clamp<int64_t>(left.count(), 0, cap));
}

// Waits until the descriptor is ready for `events` or the deadline passes; false on the deadline.
bool wait_ready(int fd, short events, Deadline deadline) {
    for (;;) {
        const int left = ms_until(deadline);
        pollfd p{fd, events, 0};
        const int ready = ::poll(&p, 1, left);
        if (ready > 0) {
            return true;
        }
        if ((ready < 0 && errno != EINTR) || (ready == 0 && left == 0)) {
            return false;
        }
    }
}

// Reads the whole buffer from a non-blocking socket before the deadline; false on time-out or end.
bool read_fully(int fd, void* buffer, size_t size, Deadline deadline) {
    auto* bytes = static_cast<char*>(buffer);
    while (size > 0) {
        const ssize_t n = ::recv(fd, bytes, size, MSG_DONTWAIT);
        if (n > 0) {
            bytes += n;
            size -= static_cast<size_t>(n);
        } else if (n == 0 || (errno != EINTR && errno != EAGAIN && errno != EWOULDBLOCK) ||
                   (errno != EINTR && !wait_ready(fd, POLLIN, deadline))) {
            return false;
        }
    }
    return true;
}

// Writes the whole buffer to a non-blocking socket before the deadline: a peer that reads nothing cannot
// hold the writer once the socket's buffer is full.
bool write_fully(int fd, const void* buffer, size_t size, Deadline deadline) {
    const auto* bytes = static_cast<const char*>(buffer);
    while (size > 0) {
        const ssize_t n = ::send(fd, bytes, size, MSG_NOSIGNAL | MSG_DONTWAIT);
        if (n > 0) {
            bytes += n;
            size -= static_cast<size_t>(n);
        } else if (n == 0 || (errno != EINTR && errno != EAGAIN && errno != EWOULDBLOCK) ||
                   (errno != EINTR && !wait_ready(fd, POLLOUT, deadline))) {
            return false;
        }
    }
    return true;
}

// The window a message for the class goes to: the first made (lowest id) top-level window of the class
// that has no parent or owner, in this process.
WindowId first_window_of_class(const std::string& class_name) {
    WindowId best;
    for (WindowId w : get_top_level_windows()) {
        if (get_class_name(w) == class_name && !get_parent(w) && (!best || w.value < best.value)) {
            best = w;
        }
    }
    return best;
}

LResult deliver(WindowId window, const Request& request, const std::string& payload) {
    if (request.message == WM_COPYDATA) {
        CopyData copy;
        copy.data = static_cast<uintptr_t>(request.data);
        copy.size = static_cast<uint32_t>(payload.size());
        copy.bytes = payload.data();
        return send_message(window, WM_COPYDATA, 0, reinterpret_cast<LParam>(&copy));
    }
    return send_message(window, request.message, static_cast<WParam>(request.wparam),
                        static_cast<LParam>(request.lparam));
}

struct Server {
    ~Server() {
        if (listen_fd >= 0) {
            ::close(listen_fd);
        }
    }

    std::string class_name;
    std::string path;
    int listen_fd = -1;
    ino_t inode = 0;
    std::atomic<bool> stopping{false};
};

// A sender that gave up waiting has closed its end; acting on its request now would do what it
// already reported as not done.
bool peer_is_gone(int fd) {
    char byte = 0;
    return ::recv(fd, &byte, 1, MSG_PEEK | MSG_DONTWAIT) == 0;
}

void send_reply(int fd, ReplyStatus status, LResult result = 0) {
    Reply reply;
    reply.status = static_cast<uint32_t>(status);
    reply.result = result;
    write_fully(fd, &reply, sizeof reply, deadline_after(0));  // 16 bytes always fit
}

void answer(const Server& server, const Peer& peer) {
    if (peer_is_gone(peer.fd)) {
        return;
    }
    const WindowId window = first_window_of_class(server.class_name);
    if (!window) {
        send_reply(peer.fd, ReplyStatus::NoWindow);
        return;
    }
    send_reply(peer.fd, ReplyStatus::Answered, deliver(window, peer.request, peer.payload));
}

// The serving thread's state: the open peers and the accept back-off.
class ServeLoop {
  public:
    explicit ServeLoop(std::shared_ptr<Server> server) : m_server(std::move(server)) {}
    ~ServeLoop() {
        for (const Peer& peer : m_peers) {
            ::close(peer.fd);
        }
    }

    void run() {
        while (!m_server->stopping.load()) {
            std::vector<pollfd> fds;
            const bool listening =
                m_peers.size() < kMaxOpenPeers && std::chrono::steady_clock::now() >= m_resume;
            fds.push_back({m_server->listen_fd, static_cast<short>(listening ? POLLIN : 0), 0});
            for (const Peer& peer : m_peers) {
                fds.push_back({peer.fd, POLLIN, 0});
            }
            const int ready = ::poll(fds.data(), fds.size(), next_timeout_ms(listening));
            if (ready < 0 && errno != EINTR) {
                back_off();  // not expected; never spin on it
            }
            if (m_server->stopping.load()) {
                break;
            }
            if (ready > 0) {
                serve_ready_peers(fds);
                if (listening && fds[0].revents != 0) {
                    accept_waiting();
                }
            }
            drop_late_peers();
        }
    }

  private:
    // Until the earliest peer deadline, or the end of a back-off; without either, until something
    // happens.
    int next_timeout_ms(bool listening) const {
        std::optional<Deadline> until;
        if (!listening && m_peers.size() < kMaxOpenPeers) {
            until = m_resume;
        }
        for (const Peer& peer : m_peers) {
            until = until ? std::min(*until, peer.deadline) : peer.deadline;
        }
        return until ? ms_until(*until, kLongestWaitMs) + 1 : -1;
    }

    void accept_waiting() {
        while (m_peers.size() < kMaxOpenPeers) {
            const int fd = ::accept4(m_server->listen_fd, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
            if (fd < 0) {
                if (errno == EINTR || errno == ECONNABORTED || errno == EPROTO) {
                    continue;
                }
                if (errno != EAGAIN && errno != EWOULDBLOCK) {
                    back_off();  // out of descriptors or memory: the queue keeps the peer meanwhile
                    return;
                }
                m_backoff_ms = 0;
                return;
            }
            m_backoff_ms = 0;
            if (!same_user(fd)) {
                send_reply(fd, ReplyStatus::Refused);
                ::close(fd);
                continue;
            }
            Peer peer;
            peer.fd = fd;
            peer.deadline = deadline_after(kPeerReadTimeoutMs);
            m_peers.push_back(std::move(peer));
        }
    }

    void back_off() {
        m_backoff_ms =
            m_backoff_ms == 0 ? kFirstAcceptBackoffMs : std::min(2 * m_backoff_ms, kLongestAcceptBackoffMs);
        m_resume = std::chrono::steady_clock::now() + std::chrono::milliseconds(m_backoff_ms);
    }

    // fds[1..] are the peers, in order.
    void serve_ready_peers(const std::vector<pollfd>& fds) {
        std::vector<Peer> still_open;
        for (size_t i = 0; i < m_peers.size(); ++i) {
            Peer& peer = m_peers[i];
            const Progress progress = fds[i + 1].revents != 0 ? read_available(peer) : Progress::Waiting;
            if (progress == Progress::Waiting) {
                still_open.push_back(std::move(peer));
                continue;
            }
            if (progress == Progress::Complete) {
                answer(*m_server, peer);
            } else if (progress == Progress::Invalid) {
                send_reply(peer.fd, ReplyStatus::Refused);
            }
            ::close(peer.fd);
        }
        m_peers = std::move(still_open);
    }

    // A peer that has not handed over its whole request in time is let go.
    void drop_late_peers() {
        const auto now = std::chrono::steady_clock::now();
        std::erase_if(m_peers, [&](const Peer& peer) {
            if (peer.deadline > now) {
                return false;
            }
            ::close(peer.fd);
            return true;
        });
    }

    std::shared_ptr<Server> m_server;
    std::vector<Peer> m_peers;
    int m_backoff_ms = 0;
    std::chrono::steady_clock::time_point m_resume;
};

// The serving thread: it waits on the listening socket and every open peer at once, so a peer that
// sends half a request holds up no other. It owns a share of the server, so stopping never has to
// wait for it: a thread blocked in a send to the UI thread would otherwise deadlock a UI thread that
// waits for it.
void serve(std::shared_ptr<Server> server) {
    ServeLoop(std::move(server)).run();
}

std::mutex g_servers_mutex;
std::map<std::string, std::shared_ptr<Server>> g_servers;

enum class ConnectResult { Connected, Nobody, TimedOut };

// Connects before the deadline. A full listen queue (a served process that accepts nothing) would hold a
// plain connect without limit; the send time-out bounds the kernel's wait for room in the queue.
ConnectResult connect_before(int fd, const sockaddr_un& address, Deadline deadline) {
    for (;;) {
        const int left = std::max(ms_until(deadline, kLongestWaitMs), 1);
        const timeval limit{left / 1000, (left % 1000) * 1000};
        ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &limit, sizeof limit);
        if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0) {
            return ConnectResult::Connected;
        }
        if (errno == EINTR && ms_until(deadline) > 0) {
            continue;
        }
        // Any other failure means no socket, or a stale one of a process that died: nobody serves it.
        return errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR || errno == EINPROGRESS
                   ? ConnectResult::TimedOut
                   : ConnectResult::Nobody;
    }
}

RemoteSendResult send_over_socket(const std::string& class_name, const Request& request,
                                  std::string_view bytes, uint32_t timeout_ms) {
    const Deadline deadline = deadline_after(timeout_ms);
    RemoteSendResult result;
    sockaddr_un address{};
    if (!make_address(socket_path(class_name), address)) {
        return result;
    }
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        return result;
    }
    const ConnectResult connected = connect_before(fd, address, deadline);
    if (connected != ConnectResult::Connected || !same_user(fd)) {
        ::close(fd);
        result.status =
            connected == ConnectResult::TimedOut ? RemoteSendStatus::TimedOut : RemoteSendStatus::NotFound;
        return result;
    }
    Reply reply;
    const bool sent = write_fully(fd, &request, sizeof request, deadline) &&
                      write_fully(fd, bytes.data(), bytes.size(), deadline);
    const bool answered = sent && read_fully(fd, &reply, sizeof reply, deadline);
    ::close(fd);
    if (!answered) {
        result.status = RemoteSendStatus::TimedOut;
    } else if (reply.status == static_cast<uint32_t>(ReplyStatus::Answered)) {
        result.status = RemoteSendStatus::Answered;
        result.result = static_cast<LResult>(reply.result);
    }
    return result;
}

}  // namespace

bool serve_window_class(const std::string& class_name) {
    std::lock_guard<std::mutex> lock(g_servers_mutex);
    if (g_servers.count(class_name)) {
        return true;
    }
    auto server = std::make_shared<Server>();
    server->class_name = class_name;
    server->path = socket_path(class_name);
    sockaddr_un address{};
    if (!make_address(server->path, address)) {
        return false;
    }
    server->listen_fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (server->listen_fd < 0) {
        return false;
    }
    ::unlink(server->path.c_str());  // a stale socket of a process that died
    struct stat facts {};
    if (::bind(server->listen_fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::chmod(server->path.c_str(), 0600) != 0 || ::listen(server->listen_fd, kListenBacklog) != 0 ||
        ::stat(server->path.c_str(), &facts) != 0) {
        return false;  // the server closes its socket
    }
    server->inode = facts.st_ino;
    std::thread(serve, server).detach();
    g_servers.emplace(class_name, server);
    return true;
}

void stop_serving_window_class(const std::string& class_name) {
    std::shared_ptr<Server> server;
    {
        std::lock_guard<std::mutex> lock(g_servers_mutex);
        auto it = g_servers.find(class_name);
        if (it == g_servers.end()) {
            return;
        }
        server = it->second;
        g_servers.erase(it);
    }
    server->stopping = true;
    struct stat facts {};
    if (::stat(server->path.c_str(), &facts) == 0 && facts.st_ino == server->inode) {
        ::unlink(server->path.c_str());
    }
    ::shutdown(server->listen_fd, SHUT_RDWR);  // wakes the serving thread's poll
}

bool is_serving_window_class(const std::string& class_name) {
    std::lock_guard<std::mutex> lock(g_servers_mutex);
    return g_servers.count(class_name) != 0;
}

RemoteSendResult send_copy_data_to_class(const std::string& class_name, uintptr_t data,
                                         std::string_view bytes, uint32_t timeout_ms) {
    RemoteSendResult result;
    if (bytes.size() > kMaxRemoteMessageBytes) {
        return result;
    }
    if (const WindowId local = first_window_of_class(class_name)) {
        CopyData copy;
        copy.data = data;
        copy.size = static_cast<uint32_t>(bytes.size());
        copy.bytes = bytes.data();
        result.status = RemoteSendStatus::Answered;
        result.result = send_message(local, WM_COPYDATA, 0, reinterpret_cast<LParam>(&copy));
        return result;
    }
    Request request;
    request.message = WM_COPYDATA;
    request.data = data;
    request.size = static_cast<uint32_t>(bytes.size());
    return send_over_socket(class_name, request, bytes, timeout_ms);
}

RemoteSendResult send_message_to_class(const std::string& class_name, uint32_t message, WParam wparam,
                                       LParam lparam, uint32_t timeout_ms) {
    RemoteSendResult result;
    if (!carries(message) || message == WM_COPYDATA) {
        return result;
    }
    if (const WindowId local = first_window_of_class(class_name)) {
        result.status = RemoteSendStatus::Answered;
        result.result = send_message(local, message, wparam, lparam);
        return result;
    }
    Request request;
    request.message = message;
    request.wparam = wparam;
    request.lparam = lparam;
    return send_over_socket(class_name, request, {}, timeout_ms);
}

}  // namespace device
