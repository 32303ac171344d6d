#pragma once
// Private to remote_windows.cpp: the request a sender hands over on the socket, and how the serving side
// reads and checks it. Apart so that the reading can be tried on any bytes (tests/fuzz).
#include <chrono>
#include <cstdint>
#include <string>

namespace device::remote_detail {

constexpr uint32_t kRequestMagic = 0x434C5854;  // "TXLC"

// One request on the wire (host byte order: both ends are on this machine).
struct Request {
    uint32_t magic = kRequestMagic;
    uint32_t message = 0;
    uint64_t wparam = 0;
    int64_t lparam = 0;
    uint64_t data = 0;  // dwData of WM_COPYDATA
    uint32_t size = 0;  // payload bytes that follow
    uint32_t reserved = 0;
};

// Time-outs between processes are real time even under a test's manual clock: they guard against a
// peer that hangs.
using Deadline = std::chrono::steady_clock::time_point;
Deadline deadline_after(uint32_t ms);

// Waits at most until the deadline for the whole buffer; false on time-out or end.
bool read_fully(int fd, void* buffer, size_t size, Deadline deadline);
bool write_fully(int fd, const void* buffer, size_t size);

// Whether a message may be carried: WM_COPYDATA and the application's own from WM_USER up.
bool carries(uint32_t message);

enum class Received {
    Taken,    // a whole request of a carried message, its payload within the cap
    Refused,  // a peer of another user, a broken header, a message not carried or a payload too big
    Cut,      // the peer went or hung before its whole payload came
};

// Reads one request from a connected peer: the header, checked, then its payload.
Received receive_request(int fd, Deadline deadline, Request& request, std::string& payload);

}  // namespace device::remote_detail
