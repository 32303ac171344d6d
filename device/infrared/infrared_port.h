#pragma once
// The infrared port: the socket calls an IrDA client makes (enumerate the devices in range, the IAS query
// for a service's selector, connect, send, receive, shut down, close), carried over stream sockets on the
// local machine. Linux has no IrDA sockets any more, so a peer "comes into range" by announcing itself in
// the peer folder ("infrared" in the per-user runtime folder):
//  - a Unix socket in the folder is a device named after the socket file; its OBEX selector is 0;
//  - a regular file holding "tcp HOST:PORT" is a device named after the file, reached over TCP; its
//    OBEX selector is PORT. Only loopback hosts are accepted: beaming never leaves the machine.
// Device ids are 1-based positions in the name-sorted folder of the last enumeration.
//
// Every call answers 0 or an errno value. All waits poll the socket together with a cancel event, so
// `cancel` (any thread) wakes a connect, send or receive in progress; it also shuts the socket down both
// ways. Sends never raise SIGPIPE (MSG_NOSIGNAL): a peer that hung up is EPIPE.
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace device {

struct InfraredDevice {
    uint32_t device_id = 0;
    std::string name;  // at most 22 bytes, as an IrDA stack reports it
};

class InfraredSocket {
  public:
    static constexpr size_t max_name_bytes = 22;
    static constexpr int connect_timeout_ms = 3000;
    static constexpr int io_timeout_ms = 10000;

    // peer_folder empty: infrared_peer_folder().
    explicit InfraredSocket(std::string peer_folder = {});
    ~InfraredSocket();
    InfraredSocket(const InfraredSocket&) = delete;
    InfraredSocket& operator=(const InfraredSocket&) = delete;

    // Makes the cancel event (the "socket" of an IrDA stack); EMFILE and the like on failure.
    int open();
    int enumerate(std::vector<InfraredDevice>& out);
    // The integer attribute of a service: class "OBEX", attribute "IrDA:TinyTP:LsapSel" only.
    int ias_query(uint32_t device_id, std::string_view class_name, std::string_view attribute,
                  int32_t& value);
    int connect(uint32_t device_id, int32_t selector, int timeout_ms = connect_timeout_ms);
    int send_all(const void* data, size_t size, int timeout_ms = io_timeout_ms);
    // got = 0 means the peer closed the stream.
    int recv_some(void* buffer, size_t size, size_t& got, int timeout_ms = io_timeout_ms);
    // Exactly size bytes; ECONNRESET when the peer closes before.
    int recv_exact(void* buffer, size_t size, int timeout_ms = io_timeout_ms);
    // Any thread; sticky.
    void cancel();
    void close();

  private:
    struct Peer {
        std::string name;
        bool is_tcp = false;
        std::string path;  // the Unix socket
        std::string host;  // TCP
        int port = 0;
    };
    const Peer* find(uint32_t device_id) const;
    int wait(short events, int timeout_ms) const;
    // Pauses up to timeout_ms; ECANCELED when cancelled meanwhile, else 0.
    int wait_cancel(int timeout_ms) const;

    std::string m_folder;
    std::vector<Peer> m_peers;
    int m_cancel_event = -1;
    std::atomic<int> m_socket{-1};
    std::mutex m_socket_mutex;  // installing and closing the descriptor against a concurrent cancel
    std::atomic<bool> m_cancelled{false};
};

// "infrared" in the runtime folder; created (0700) when missing. Empty without a runtime folder.
std::string infrared_peer_folder();
// Writes the announcement of a TCP peer ("tcp HOST:PORT"); 0 or errno (EINVAL for a host off loopback).
int announce_infrared_tcp_peer(const std::string& folder, const std::string& name, const std::string& host,
                               int port);

}  // namespace device
