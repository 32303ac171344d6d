#pragma once
// A scripted OBEX receiver on a Unix socket in a peer folder of the test's own: it answers CONNECT with a
// chosen maximum packet (and optionally a Connection ID), answers each PUT with Continue/Success or with a
// forced code, records every packet it got, and can stall (never read, or never answer) to test cancel.
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

struct ObexPeerScript {
    uint16_t max_packet = 2048;
    bool send_connection_id = false;
    uint8_t connect_code = 0xA0;
    int refuse_put_number = -1;  // 0-based PUT packet answered with refuse_code
    uint8_t refuse_code = 0xC3;
    bool stall_before_reading = false;  // accept, then read nothing
    bool stall_before_answer = false;   // read CONNECT, answer nothing
    bool stall_puts = false;            // answer CONNECT, then answer no PUT
};

class ObexTestPeer {
  public:
    ObexTestPeer(const std::string& folder, const std::string& name, ObexPeerScript script)
        : m_script(script) {
        m_listener = socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::snprintf(address.sun_path, sizeof address.sun_path, "%s/%s", folder.c_str(), name.c_str());
        bind(m_listener, reinterpret_cast<sockaddr*>(&address), sizeof address);
        listen(m_listener, 2);
        m_thread = std::thread([this] { serve(); });
    }
    ~ObexTestPeer() {
        m_stop.store(true);
        shutdown(m_listener, SHUT_RDWR);
        if (m_connection >= 0) {
            shutdown(m_connection, SHUT_RDWR);
        }
        m_thread.join();
        ::close(m_listener);
    }
    std::vector<std::vector<uint8_t>> packets() {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_packets;
    }
    // The file bytes of all PUT packets' body headers, in order.
    std::vector<uint8_t> body() {
        std::vector<uint8_t> out;
        for (const auto& p : packets()) {
            if ((p[0] & 0x7F) != 0x02) {
                continue;
            }
            size_t at = 3;
            while (at + 3 <= p.size()) {
                const uint8_t id = p[at];
                size_t size = (id >> 6) < 2 ? (size_t(p[at + 1]) << 8 | p[at + 2]) : ((id >> 6) == 2 ? 2 : 5);
                if (id == 0x48 || id == 0x49) {
                    out.insert(out.end(), p.begin() + long(at) + 3, p.begin() + long(at + size));
                }
                at += size;
            }
        }
        return out;
    }

  private:
    bool read_exact(uint8_t* out, size_t size) {
        while (size > 0) {
            const ssize_t n = ::read(m_connection, out, size);
            if (n <= 0) {
                return false;
            }
            out += n;
            size -= size_t(n);
        }
        return true;
    }
    void answer(uint8_t code, const std::vector<uint8_t>& extra = {}) {
        std::vector<uint8_t> reply = {code, 0, 0};
        reply.insert(reply.end(), extra.begin(), extra.end());
        reply[1] = uint8_t(reply.size() >> 8);
        reply[2] = uint8_t(reply.size());
        [[maybe_unused]] ssize_t n = ::send(m_connection, reply.data(), reply.size(), MSG_NOSIGNAL);
    }
    void serve() {
        m_connection = accept(m_listener, nullptr, nullptr);
        if (m_connection < 0 || m_stop.load()) {
            return;
        }
        int puts = 0;
        while (!m_stop.load()) {
            if (m_script.stall_before_reading) {
                uint8_t byte;
                ::recv(m_connection, &byte, 1, MSG_PEEK);  // wait for the end, reading nothing
                while (!m_stop.load()) {
                    std::this_thread::sleep_for(std::chrono::milliseconds(10));
                }
                break;
            }
            std::vector<uint8_t> packet(3);
            if (!read_exact(packet.data(), 3)) {
                break;
            }
            const size_t length = size_t(packet[1]) << 8 | packet[2];
            packet.resize(std::max<size_t>(length, 3));
            if (length > 3 && !read_exact(packet.data() + 3, length - 3)) {
                break;
            }
            {
                std::lock_guard<std::mutex> lock(m_mutex);
                m_packets.push_back(packet);
            }
            if (m_script.stall_before_answer || (m_script.stall_puts && packet[0] != 0x80)) {
                continue;
            }
            if (packet[0] == 0x80) {
                std::vector<uint8_t> extra = {0x10, 0x00, uint8_t(m_script.max_packet >> 8),
                                              uint8_t(m_script.max_packet)};
                if (m_script.send_connection_id) {
                    extra.insert(extra.end(), {0xCB, 0x00, 0x00, 0x00, 0x2A});
                }
                answer(m_script.connect_code, extra);
            } else {
                const bool last = (packet[0] & 0x80) != 0;
                answer(puts == m_script.refuse_put_number ? m_script.refuse_code : (last ? 0xA0 : 0x90));
                ++puts;
            }
        }
    }

    ObexPeerScript m_script;
    int m_listener = -1;
    std::atomic<int> m_connection{-1};
    std::atomic<bool> m_stop{false};
    std::mutex m_mutex;
    std::vector<std::vector<uint8_t>> m_packets;
    std::thread m_thread;
};

// A fresh peer folder under /tmp, removed with the object.
struct PeerFolder {
    PeerFolder() {
        char pattern[] = "/tmp/tlx-beam-XXXXXX";
        path = mkdtemp(pattern);
    }
    ~PeerFolder() { std::filesystem::remove_all(path); }
    std::string path;
};
