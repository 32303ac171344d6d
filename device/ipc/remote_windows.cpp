#include "device/ipc/remote_windows.h"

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
#include <thread>
#include <vector>

#include "device/ipc/remote_request.h"
#include "device/ipc/runtime_folder.h"
#include "device/window/message_queue.h"
#include "device/window/messages.h"
#include "device/window/window.h"

namespace device {
namespace {

// How long the serving side waits for a connected peer to hand over its whole request.
constexpr int kPeerReadTimeoutMs = 5000;

using remote_detail::carries;
using remote_detail::Deadline;
using remote_detail::deadline_after;
using remote_detail::read_fully;
using remote_detail::Received;
using remote_detail::Request;
using remote_detail::write_fully;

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
    std::string class_name;
    std::string path;
    int listen_fd = -1;
    ino_t inode = 0;
    std::atomic<bool> stopping{false};
};

void answer_one(Server& server, int fd) {
    Reply reply;
    reply.status = static_cast<uint32_t>(ReplyStatus::Refused);
    Request request;
    std::string payload;
    const Received received =
        remote_detail::receive_request(fd, deadline_after(kPeerReadTimeoutMs), request, payload);
    if (received == Received::Refused) {
        write_fully(fd, &reply, sizeof reply);
        return;
    }
    if (received == Received::Cut) {
        return;
    }
    const WindowId window = first_window_of_class(server.class_name);
    if (!window) {
        reply.status = static_cast<uint32_t>(ReplyStatus::NoWindow);
    } else {
        reply.result = deliver(window, request, payload);
        reply.status = static_cast<uint32_t>(ReplyStatus::Answered);
    }
    write_fully(fd, &reply, sizeof reply);
}

// The serving thread. It owns a share of the server, so stopping never has to wait for it: a thread
// blocked in a send to the UI thread would otherwise deadlock a UI thread that waits for it.
void serve(std::shared_ptr<Server> server) {
    for (;;) {
        const int fd = ::accept4(server->listen_fd, nullptr, nullptr, SOCK_CLOEXEC);
        if (server->stopping.load()) {
            if (fd >= 0)
                ::close(fd);
            break;
        }
        if (fd < 0) {
            if (errno == EINTR || errno == ECONNABORTED)
                continue;
            break;
        }
        answer_one(*server, fd);
        ::close(fd);
    }
    ::close(server->listen_fd);
}

std::mutex g_servers_mutex;
std::map<std::string, std::shared_ptr<Server>> g_servers;

RemoteSendResult send_over_socket(const std::string& class_name, const Request& request,
                                  std::string_view bytes, uint32_t timeout_ms) {
    RemoteSendResult result;
    sockaddr_un address{};
    if (!make_address(socket_path(class_name), address)) {
        return result;
    }
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        return result;
    }
    if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || !same_user(fd)) {
        ::close(fd);  // no socket, or a stale one of a process that died: nobody serves the class
        return result;
    }
    Reply reply;
    const bool sent =
        write_fully(fd, &request, sizeof request) && write_fully(fd, bytes.data(), bytes.size());
    const bool answered = sent && read_fully(fd, &reply, sizeof reply, deadline_after(timeout_ms));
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
    server->listen_fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (server->listen_fd < 0) {
        return false;
    }
    ::unlink(server->path.c_str());  // a stale socket of a process that died
    struct stat facts {};
    if (::bind(server->listen_fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::listen(server->listen_fd, 8) != 0 || ::stat(server->path.c_str(), &facts) != 0) {
        ::close(server->listen_fd);
        return false;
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
    ::shutdown(server->listen_fd, SHUT_RDWR);  // wakes the accept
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
