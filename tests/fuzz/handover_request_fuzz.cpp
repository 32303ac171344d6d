// Feeds arbitrary bytes, as what a peer sends, to the serving side's reading of a hand-over request (over
// a socket pair, the sending end closed after the bytes), and decodes a taken WM_COPYDATA payload as a
// form does. A taken request must be a carried message whose payload is exactly the bytes after the
// header; a short or lying peer must be refused or cut off at once, never waited for.
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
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
    // The socket buffer takes the few kilobytes of an input at once.
    require(detail::write_fully(pair[0], bytes.data(), bytes.size()));
    ::shutdown(pair[0], SHUT_WR);
    detail::Request request;
    std::string payload;
    const auto started = std::chrono::steady_clock::now();
    const detail::Received received =
        detail::receive_request(pair[1], detail::deadline_after(5000), request, payload);
    require(std::chrono::steady_clock::now() - started < std::chrono::seconds(2));
    ::close(pair[0]);
    ::close(pair[1]);
    if (received != detail::Received::Taken) {
        require(payload.empty());
        return 0;
    }
    require(size >= sizeof request);
    require(request.magic == detail::kRequestMagic && detail::carries(request.message));
    require(request.size <= device::kMaxRemoteMessageBytes && payload.size() == request.size);
    require(payload == bytes.substr(sizeof request, payload.size()));
    if (request.message == device::WM_COPYDATA && request.data == 0) {
        const std::string even(payload.data(), payload.size() / 2 * 2);
        device::decode_utf16le(even);
    }
    return 0;
}
