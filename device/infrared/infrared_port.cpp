/*
 * Finds peers announced in a folder and exchanges a byte stream with one of them over a Unix or
 * TCP socket. Enumeration fills the peer table that the selector query and the connect step index
 * by device id, so the order is open, enumerate, query, connect, then send and receive. The socket
 * is non-blocking: transfers try the call first and poll only when it would block. The cancel flag
 * and event are shared by the waits and never reset, so a cancelled object cannot be used for
 * another connection.
 */
#include "device/infrared/infrared_port.h"

#include <arpa/inet.h>
#include <dirent.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <fstream>

#include "device/ipc/runtime_folder.h"

namespace device {
namespace {

constexpr std::string_view obex_class = "OBEX";
constexpr int unix_retry_ms = 20;
constexpr std::string_view selector_attribute = "IrDA:TinyTP:LsapSel";

bool is_loopback(const std::string& host) {
    if (host == "localhost") {
        return true;
    }
    in_addr v4{};
    if (inet_pton(AF_INET, host.c_str(), &v4) == 1) {
        return (ntohl(v4.s_addr) >> 24) == 127;
    }
    in6_addr v6{};
    return inet_pton(AF_INET6, host.c_str(), &v6) == 1 && IN6_IS_ADDR_LOOPBACK(&v6);
}

// "tcp HOST:PORT" (HOST may be "[::1]"); false for anything else.
bool parse_tcp_announcement(const std::string& text, std::string& host, int& port) {
    const std::string prefix = "tcp ";
    if (text.compare(0, prefix.size(), prefix) != 0) {
        return false;
    }
    std::string rest = text.substr(prefix.size());
    while (!rest.empty() && (rest.back() == '\n' || rest.back() == '\r' || rest.back() == ' ')) {
        rest.pop_back();
    }
    // The last colon is the separator because an IPv6 host has colons of its own: "[::1]:650"
    // splits into "[::1]" and "650", and the brackets then come off to give "::1".
    const size_t colon = rest.rfind(':');
    if (colon == std::string::npos || colon == 0) {
        return false;
    }
    host = rest.substr(0, colon);
    if (host.size() > 2 && host.front() == '[' && host.back() == ']') {
        host = host.substr(1, host.size() - 2);
    }
    const std::string digits = rest.substr(colon + 1);
    // At most five digits keeps std::stoi far from overflow; values such as 70000 still get this
    // far and fall to the range check below.
    if (digits.empty() || digits.size() > 5 || !std::all_of(digits.begin(), digits.end(), ::isdigit)) {
        return false;
    }
    port = std::stoi(digits);
    return port > 0 && port < 65536 && is_loopback(host);
}

int set_non_blocking(int fd) {
    const int flags = fcntl(fd, F_GETFL);
    return flags < 0 || fcntl(fd, F_SETFL, flags | O_NONBLOCK) < 0 ? errno : 0;
}

}  // namespace

InfraredSocket::InfraredSocket(std::string peer_folder) : m_folder(std::move(peer_folder)) {}

InfraredSocket::~InfraredSocket() {
    close();
    if (m_cancel_event >= 0) {
        ::close(m_cancel_event);
    }
}

int InfraredSocket::open() {
    if (m_folder.empty()) {
        m_folder = infrared_peer_folder();
    }
    // The event is made once and kept, so opening again is harmless and does not undo an earlier
    // cancel.
    if (m_cancel_event < 0) {
        m_cancel_event = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
        if (m_cancel_event < 0) {
            return errno;
        }
    }
    return 0;
}

// Rebuilds the peer table, which makes earlier device ids and pointers from find stale. The output
// is cleared first, so it is empty after an error too.
int InfraredSocket::enumerate(std::vector<InfraredDevice>& out) {
    out.clear();
    m_peers.clear();
    if (m_cancel_event < 0) {
        return EBADF;
    }
    if (m_cancelled.load()) {
        return ECANCELED;
    }
    DIR* dir = m_folder.empty() ? nullptr : opendir(m_folder.c_str());
    if (dir == nullptr) {
        return 0;  // no peer folder: nothing in range
    }
    std::vector<std::string> names;
    while (const dirent* entry = readdir(dir)) {
        if (entry->d_name[0] != '.') {
            names.emplace_back(entry->d_name);
        }
    }
    closedir(dir);
    // readdir gives no useful order; sorting makes the ids repeatable while the folder stays the
    // same.
    std::sort(names.begin(), names.end());
    for (const std::string& name : names) {
        const std::string path = m_folder + "/" + name;
        struct stat info {};
        // lstat does not follow links, so a symbolic link is neither a socket nor a regular file
        // here and is skipped below.
        if (lstat(path.c_str(), &info) != 0 || info.st_uid != geteuid()) {
            continue;  // only the user's own announcements
        }
        Peer peer;
        // Only the reported name is cut; the path keeps the full file name. Two long names may
        // therefore look alike, but their ids still differ.
        peer.name = name.substr(0, max_name_bytes);
        if (S_ISSOCK(info.st_mode)) {
            // The size limit keeps a large stray file from being read into memory.
            peer.path = path;
        } else if (S_ISREG(info.st_mode) && info.st_size < 256) {
            std::ifstream in(path);
            std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
            if (!parse_tcp_announcement(text, peer.host, peer.port)) {
                continue;
            }
            peer.is_tcp = true;
        } else {
            continue;
        }
        m_peers.push_back(std::move(peer));
    }
    for (size_t i = 0; i < m_peers.size(); ++i) {
        out.push_back({static_cast<uint32_t>(i + 1), m_peers[i].name});
    }
    return 0;
}

// Id 0 and ids past the table give null. The pointer lasts until the next enumeration clears the
// table.
const InfraredSocket::Peer* InfraredSocket::find(uint32_t device_id) const {
    return device_id >= 1 && device_id <= m_peers.size() ? &m_peers[device_id - 1] : nullptr;
}

int InfraredSocket::ias_query(uint32_t device_id, std::string_view class_name, std::string_view attribute,
                              int32_t& value) {
    const Peer* peer = find(device_id);
    if (peer == nullptr) {
        return ENODEV;
    }
    if (class_name != obex_class || attribute != selector_attribute) {
        return ENOENT;
    }
    // The selector goes back into connect, which uses it as the port of a TCP peer and ignores it
    // for a Unix socket. On errors the value is left untouched.
    value = peer->is_tcp ? peer->port : 0;
    return 0;
}

int InfraredSocket::wait_cancel(int timeout_ms) const {
    pollfd cancel_event = {m_cancel_event, POLLIN, 0};
    if (m_cancelled.load()) {
        return ECANCELED;
    }
    // The event is never read, so it stays readable after a cancel and later polls return at once.
    // A signal ends the pause early with 0, which only makes the caller retry sooner.
    if (poll(&cancel_event, 1, timeout_ms) > 0 || m_cancelled.load()) {
        return ECANCELED;
    }
    return 0;
}

// Waits for the socket or a cancel, with cancel winning when both are ready. A signal restarts the
// full timeout.
int InfraredSocket::wait(short events, int timeout_ms) const {
    pollfd fds[2] = {{m_socket.load(), events, 0}, {m_cancel_event, POLLIN, 0}};
    for (;;) {
        if (m_cancelled.load()) {
            return ECANCELED;
        }
        const int n = poll(fds, 2, timeout_ms);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n < 0) {
            return errno;
        }
        if (n == 0) {
            return ETIMEDOUT;
        }
        if (fds[1].revents != 0 || m_cancelled.load()) {
            return ECANCELED;
        }
        // Hang-up and error conditions also count as ready; the caller learns the actual error
        // from its next socket call.
        return 0;
    }
}

// Drops any earlier connection first. When a step fails after the new descriptor is stored, the
// descriptor stays in place until the next connect, close or destruction.
int InfraredSocket::connect(uint32_t device_id, int32_t selector, int timeout_ms) {
    const Peer* peer = find(device_id);
    if (peer == nullptr || m_cancel_event < 0) {
        return ENODEV;
    }
    if (m_cancelled.load()) {
        return ECANCELED;
    }
    close();
    sockaddr_storage address{};
    socklen_t length = 0;
    int family = AF_UNIX;
    if (peer->is_tcp) {
        addrinfo hints{};
        hints.ai_socktype = SOCK_STREAM;
        addrinfo* found = nullptr;
        const std::string port = std::to_string(selector);
        if (selector <= 0 || getaddrinfo(peer->host.c_str(), port.c_str(), &hints, &found) != 0 || !found) {
            return EHOSTUNREACH;
        }
        family = found->ai_family;
        length = found->ai_addrlen;
        std::memcpy(&address, found->ai_addr, length);
        freeaddrinfo(found);
    } else {
        sockaddr_un unix_address{};
        unix_address.sun_family = AF_UNIX;
        // A path exactly as long as the field is refused as well, since the terminating zero
        // copied below needs a byte.
        if (peer->path.size() >= sizeof unix_address.sun_path) {
            return ENAMETOOLONG;
        }
        std::memcpy(unix_address.sun_path, peer->path.c_str(), peer->path.size() + 1);
        length = sizeof unix_address;
        std::memcpy(&address, &unix_address, length);
    }
    const int fd = socket(family, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        return errno;
    }
    {
        // A cancel that ran before this store found no descriptor to shut down, but its flag is
        // already set, so the waits below still end with ECANCELED.
        std::lock_guard<std::mutex> lock(m_socket_mutex);
        m_socket.store(fd);
    }
    if (const int error = set_non_blocking(fd)) {
        return error;
    }
    // A Unix socket whose backlog is full answers EAGAIN and must be asked again; TCP answers EINPROGRESS
    // and reports the outcome when the socket turns writable.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
    int result = 0;
    for (;;) {
        if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), length) == 0) {
            return 0;
        }
        result = errno;
        if (result == EINTR) {
            continue;
        }
        // Only a full Unix backlog is retried; EINPROGRESS and real failures leave the loop with
        // their code in result.
        if (result != EAGAIN || family != AF_UNIX) {
            break;
        }
        if (std::chrono::steady_clock::now() >= deadline) {
            return ETIMEDOUT;
        }
        // The pause keeps the retries from spinning: a 3000 ms timeout allows roughly 150 attempts
        // 20 ms apart.
        if (const int error = wait_cancel(unix_retry_ms)) {
            return error;
        }
    }
    if (result != EINPROGRESS) {
        return result;
    }
    if (const int error = wait(POLLOUT, timeout_ms)) {
        return error;
    }
    int error = 0;
    socklen_t size = sizeof error;
    // A refused connection makes the socket ready too, so readiness alone proves nothing; SO_ERROR
    // holds 0 or the reason for the failure.
    if (getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &size) != 0) {
        return errno;
    }
    return error;
}

// The timeout limits each wait for buffer space, not the whole transfer, so a slow but steady peer
// can take longer. After an error the caller cannot tell how many bytes went out.
int InfraredSocket::send_all(const void* data, size_t size, int timeout_ms) {
    const auto* bytes = static_cast<const uint8_t*>(data);
    while (size > 0) {
        if (m_cancelled.load()) {
            return ECANCELED;
        }
        // The descriptor is loaded anew in each round, so a close between rounds shows up as
        // ENOTCONN.
        const int fd = m_socket.load();
        if (fd < 0) {
            return ENOTCONN;
        }
        const ssize_t sent = ::send(fd, bytes, size, MSG_NOSIGNAL);
        if (sent > 0) {
            bytes += sent;
            size -= static_cast<size_t>(sent);
            continue;
        }
        if (sent < 0 && errno == EINTR) {
            continue;
        }
        if (sent < 0 && errno != EAGAIN && errno != EWOULDBLOCK) {
            return errno;
        }
        if (const int error = wait(POLLOUT, timeout_ms)) {
            return error;
        }
    }
    return 0;
}

int InfraredSocket::recv_some(void* buffer, size_t size, size_t& got, int timeout_ms) {
    got = 0;
    for (;;) {
        if (m_cancelled.load()) {
            return ECANCELED;
        }
        const int fd = m_socket.load();
        if (fd < 0) {
            return ENOTCONN;
        }
        const ssize_t n = ::recv(fd, buffer, size, 0);
        if (n >= 0) {
            got = static_cast<size_t>(n);
            // Cancel shuts the socket down, which makes recv return 0 just like a peer's close;
            // checking the flag again tells the two apart.
            return m_cancelled.load() ? ECANCELED : 0;
        }
        if (errno == EINTR) {
            continue;
        }
        if (errno != EAGAIN && errno != EWOULDBLOCK) {
            return errno;
        }
        if (const int error = wait(POLLIN, timeout_ms)) {
            return error;
        }
    }
}

// Each piece gets a fresh timeout. On failure the buffer may already hold the first part of the
// data.
int InfraredSocket::recv_exact(void* buffer, size_t size, int timeout_ms) {
    auto* bytes = static_cast<uint8_t*>(buffer);
    while (size > 0) {
        size_t got = 0;
        if (const int error = recv_some(bytes, size, got, timeout_ms)) {
            return error;
        }
        if (got == 0) {
            return ECONNRESET;
        }
        bytes += got;
        size -= got;
    }
    return 0;
}

void InfraredSocket::cancel() {
    // Only the first call does the work. The flag is set before the event is signalled, so a woken
    // waiter already sees it.
    if (m_cancelled.exchange(true)) {
        return;
    }
    if (m_cancel_event >= 0) {
        const uint64_t one = 1;
        [[maybe_unused]] const ssize_t written = ::write(m_cancel_event, &one, sizeof one);
    }
    std::lock_guard<std::mutex> lock(m_socket_mutex);  // the descriptor cannot be closed and reused meanwhile
    const int fd = m_socket.load();
    if (fd >= 0) {
        shutdown(fd, SHUT_RDWR);
    }
}

// Swapping in -1 makes repeated calls harmless. The cancel event and flag are left as they are.
void InfraredSocket::close() {
    std::lock_guard<std::mutex> lock(m_socket_mutex);
    const int fd = m_socket.exchange(-1);
    if (fd >= 0) {
        ::close(fd);
    }
}

std::string infrared_peer_folder() {
    const std::string runtime = runtime_folder();
    if (runtime.empty()) {
        return {};
    }
    const std::string folder = runtime + "/infrared";
    // The result is ignored because the folder usually exists already; if it could not be made,
    // enumeration simply finds no peers.
    mkdir(folder.c_str(), 0700);
    return folder;
}

int announce_infrared_tcp_peer(const std::string& folder, const std::string& name, const std::string& host,
                               int port) {
    // A slash in the name would place the file outside the given folder.
    if (!is_loopback(host) || port <= 0 || port > 65535 || name.empty() ||
        name.find('/') != std::string::npos) {
        return EINVAL;
    }
    const std::string path = folder + "/" + name;
    std::ofstream out(path, std::ios::trunc);
    if (!out) {
        return errno != 0 ? errno : EIO;
    }
    // An IPv6 host needs brackets to keep its colons apart from the port: "::1" with port 650
    // becomes "tcp [::1]:650", the form the parser undoes.
    out << "tcp " << (host.find(':') != std::string::npos ? "[" + host + "]" : host) << ':' << port << '\n';
    return out.good() ? 0 : EIO;
}

}  // namespace device
