// Feeds arbitrary bytes, as what a peer sends, to the serving side's reading of a hand-over request (over
// a socket pair, the sending end closed after the bytes, read as they come in), and decodes a taken
// WM_COPYDATA payload as a form does. A complete request must be a carried message whose payload is
// exactly the bytes after the header; a broken header is refused, and a short or lying peer is seen
// to be gone, never waited for.
#include <sys/socket.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <string>

#include "device/base/text_encoding.h"
#include "device/ipc/remote_request.h"
#include "device/ipc/remote_windows.h"
#include "device/window/messages.h"
#include "tests/fuzz/fuzz_files.h"

using fuzz_support::require;
namespace detail = device::remote_detail;

namespace {

// Writes all of the bytes into the socket pair (its buffer takes a few kilobytes at once).
void send_all(int fd, const std::string& bytes) {
    size_t at = 0;
    while (at < bytes.size()) {
        const ssize_t n = ::send(fd, bytes.data() + at, bytes.size() - at, MSG_NOSIGNAL);
        require(n > 0);
        at += static_cast<size_t>(n);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string bytes(reinterpret_cast<const char*>(data), size);
    // Random bytes never hold the magic: give most inputs a valid start, and a payload size that fits.
    if (size >= sizeof(detail::Request) && data[0] % 4 != 0) {
        detail::Request head;
        std::memcpy(&head, bytes.data(), sizeof head);
        head.magic = detail::kRequestMagic;
        if (data[1] % 2 == 0) {
            head.message = data[2] % 2 == 0 ? device::WM_COPYDATA : device::WM_USER + data[3];
        }
        if (data[4] % 2 == 0) {
            head.size = static_cast<uint32_t>(size - sizeof head);
        }
        std::memcpy(bytes.data(), &head, sizeof head);
    }
    int pair[2];
    require(::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair) == 0);
    send_all(pair[0], bytes);
    ::shutdown(pair[0], SHUT_WR);
    detail::Peer peer;
    peer.fd = pair[1];
    const detail::Progress progress = detail::read_available(peer);
    ::close(pair[0]);
    ::close(pair[1]);
    // Everything was sent and the end is closed: nothing is left to wait for.
    require(progress != detail::Progress::Waiting);
    const detail::Request& request = peer.request;
    const bool header_ok = request.magic == detail::kRequestMagic && detail::carries(request.message) &&
                           request.size <= device::kMaxRemoteMessageBytes;
    if (progress == detail::Progress::Invalid) {
        require(size >= sizeof request && !header_ok);
        return 0;
    }
    if (progress == detail::Progress::Gone) {
        require(size < sizeof request || (header_ok && size - sizeof request < request.size));
        return 0;
    }
    require(size >= sizeof request && header_ok);
    require(peer.payload.size() == request.size && peer.payload_bytes == request.size);
    require(peer.payload == bytes.substr(sizeof request, request.size));
    if (request.message == device::WM_COPYDATA && request.data == 0) {
        const std::string even(peer.payload.data(), peer.payload.size() / 2 * 2);
        device::decode_utf16le(even);
    }
    return 0;
}
