#pragma once
// Private to remote_windows.cpp: the request a sender hands over on the socket, and how the serving side
// takes it in as it arrives. Apart so that the reading can be tried on any bytes (tests/fuzz).
#include <chrono>
#include <cstddef>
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

// Whether a message may be carried: WM_COPYDATA and the application's own from WM_USER up.
bool carries(uint32_t message);

// Time-outs between processes are real time even under a test's manual clock: they guard against a
// peer that hangs.
using Deadline = std::chrono::steady_clock::time_point;

// One connected sender, whose request arrives in pieces as it sends them.
struct Peer {
    int fd = -1;
    Deadline deadline;
    Request request;
    size_t header_bytes = 0;
    std::string payload;
    size_t payload_bytes = 0;
};

enum class Progress { Waiting, Complete, Invalid, Gone };

// Takes what the peer has sent so far, without waiting for more: Complete once the header (checked:
// magic, a carried message, a payload within the cap) and the whole payload are in, Invalid for a
// header that fails the check, Gone when the peer ended or failed before.
Progress read_available(Peer& peer);

}  // namespace device::remote_detail
