/*
 * Assembles one request from a socket, first the fixed header and then the payload whose size the
 * header gives. The byte counts live in the peer, so each call resumes where the last one stopped.
 */
#include "device/ipc/remote_request.h"

#include <sys/socket.h>

#include <cerrno>

#include "device/ipc/remote_windows.h"
#include "device/window/messages.h"

namespace device::remote_detail {

bool carries(uint32_t message) {
    return message == WM_COPYDATA || (message >= WM_USER && message <= 0x7FFF);
}

Progress read_available(Peer& peer) {
    for (;;) {
        char* into = nullptr;
        size_t wanted = 0;
        if (peer.header_bytes < sizeof peer.request) {
            into = reinterpret_cast<char*>(&peer.request) + peer.header_bytes;
            // Asking only for the rest of the header leaves payload bytes in the socket until
            // their buffer is sized. If 25 of the 40 header bytes are in, this asks for 15.
            wanted = sizeof peer.request - peer.header_bytes;
        } else if (peer.payload_bytes < peer.payload.size()) {
            into = peer.payload.data() + peer.payload_bytes;
            wanted = peer.payload.size() - peer.payload_bytes;
        } else {
            return Progress::Complete;
        }
        const ssize_t n = ::recv(peer.fd, into, wanted, MSG_DONTWAIT);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            return Progress::Waiting;
        }
        if (n <= 0) {
            return Progress::Gone;
        }
        if (peer.header_bytes < sizeof peer.request) {
            peer.header_bytes += static_cast<size_t>(n);
            if (peer.header_bytes == sizeof peer.request) {
                const Request& r = peer.request;
                // The size is checked before the resize, so a bad header cannot cause a huge
                // allocation. Invalid is final: the payload is still empty, and another call would
                // report Complete.
                if (r.magic != kRequestMagic || !carries(r.message) || r.size > kMaxRemoteMessageBytes) {
                    return Progress::Invalid;
                }
                peer.payload.resize(r.size);
            }
        } else {
            peer.payload_bytes += static_cast<size_t>(n);
        }
    }
}

}  // namespace device::remote_detail
