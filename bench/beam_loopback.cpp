// Beaming a file over the infrared port's loopback transports (TCP and Unix socket) to an in-process OBEX
// receiver that answers every PUT at once and keeps nothing. Every packet of at most 2048 bytes waits for
// its answer, so this is the rate of the request-reply cycle, not of the socket.
// Run on a Release build: bench_beam_loopback [megabytes=10] [rounds=5]; each figure is the best round.
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "device/infrared/infrared_port.h"
#include "explorer/beam/irda_connector.h"

namespace {

// Loops because a stream socket may deliver fewer bytes than asked for. Returns false on an error
// or when the peer closes first, even if part of the data has arrived.
bool read_exact(int fd, uint8_t* out, size_t size) {
    while (size > 0) {
        const ssize_t n = ::read(fd, out, size);
        if (n <= 0) {
            return false;
        }
        out += n;
        size -= size_t(n);
    }
    return true;
}

// Serves one connection: CONNECT gets 2048, every PUT Continue or Success.
void serve(int listener) {
    const int fd = accept(listener, nullptr, nullptr);
    if (fd < 0) {
        return;
    }
    // The packet length is a 16-bit field, at most 65535, so any packet fits.
    std::vector<uint8_t> packet(65536);
    while (read_exact(fd, packet.data(), 3)) {
        // The length is big-endian and counts the 3 header bytes: 0x08 0x00 means 2048 bytes in
        // all, of which 2045 are still to be read.
        const size_t length = size_t(packet[1]) << 8 | packet[2];
        if (length > 3 && !read_exact(fd, packet.data() + 3, length - 3)) {
            break;
        }
        if (packet[0] == 0x80) {
            // The last two bytes are the largest packet the receiver accepts, 0x0800 = 2048.
            // MSG_NOSIGNAL turns a closed connection into a send error instead of a SIGPIPE that
            // would end the program.
            const uint8_t reply[7] = {0xA0, 0, 7, 0x10, 0, 0x08, 0x00};
            send(fd, reply, sizeof reply, MSG_NOSIGNAL);
        } else {
            // The high bit of the opcode marks the final packet of a request: 0x82 is answered
            // with 0xA0 (Success), 0x02 with 0x90 (Continue).
            const uint8_t reply[3] = {uint8_t((packet[0] & 0x80) ? 0xA0 : 0x90), 0, 3};
            send(fd, reply, sizeof reply, MSG_NOSIGNAL);
        }
    }
    ::close(fd);
}

// The port is left at 0 in the bind, so the system picks a free one; getsockname then reads it
// back for the caller to announce.
int tcp_listener(int& port) {
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
    listen(fd, 4);
    socklen_t size = sizeof address;
    getsockname(fd, reinterpret_cast<sockaddr*>(&address), &size);
    port = ntohs(address.sin_port);
    return fd;
}

int unix_listener(const std::string& path) {
    const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::snprintf(address.sun_path, sizeof address.sun_path, "%s", path.c_str());
    bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
    listen(fd, 4);
    return fd;
}

// Runs one transfer against a receiver thread that serves a single connection. The listener is
// already listening, so a connection made before the thread reaches accept waits in its backlog.
double beam_once(const std::string& folder, int listener, const std::wstring& file, double megabytes) {
    std::thread receiver(serve, listener);
    IrdaConnector connector(folder);
    const auto start = std::chrono::steady_clock::now();
    const bool ok = connector.discover() && connector.connect(0) && connector.put(file);
    // Taken before cancel and join, so the figure covers discovery, connecting and the transfer
    // but not the shutdown.
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    // The receiver leaves its loop only when its connection ends or fails, so the connector is
    // cancelled before the join.
    connector.cancel();
    receiver.join();
    // A failed round counts as 0, which cannot displace a better one in the caller's maximum.
    return ok ? megabytes / seconds : 0.0;
}

}  // namespace

int main(int argc, char** argv) {
    const int megabytes = argc > 1 ? std::atoi(argv[1]) : 10;
    const int rounds = argc > 2 ? std::atoi(argv[2]) : 5;
    // A writable array, because mkdtemp replaces the X characters in place.
    char pattern[] = "/tmp/tlx-bench-beam-XXXXXX";
    const std::string root = mkdtemp(pattern);
    const std::string file = root + "/beam.bin";
    {
        std::ofstream out(file, std::ios::binary);
        std::vector<char> block(1 << 20);
        for (size_t i = 0; i < block.size(); ++i) {
            block[i] = char(i * 7);
        }
        for (int i = 0; i < megabytes; ++i) {
            out.write(block.data(), long(block.size()));
        }
    }
    // Widening byte by byte is enough because the temporary path is plain ASCII.
    const std::wstring wide_file(file.begin(), file.end());
    for (const bool tcp : {true, false}) {
        const std::string folder = root + (tcp ? "/tcp" : "/unix");
        std::filesystem::create_directory(folder);
        int port = 0;
        const int listener = tcp ? tcp_listener(port) : unix_listener(folder + "/receiver");
        if (tcp) {
            // Announced only after the listener exists, since its port is not known earlier. The
            // Unix listener needs no such step here: its socket is created inside the folder
            // itself.
            device::announce_infrared_tcp_peer(folder, "receiver", "127.0.0.1", port);
        }
        double best = 0.0;
        for (int r = 0; r < rounds; ++r) {
            // One listener serves all rounds, each accepting a new connection. The factor turns
            // MiB into MB: 10 MiB are 10.48576 MB.
            best = std::max(best, beam_once(folder, listener, wide_file, megabytes * 1.048576));
        }
        ::close(listener);
        std::printf("beam %d MiB over loopback %s: %.1f MB/s (best of %d)\n", megabytes,
                    tcp ? "TCP" : "Unix socket", best, rounds);
    }
    std::filesystem::remove_all(root);
    return 0;
}
