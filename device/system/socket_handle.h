#pragma once
// Owns one socket and closes it when it goes.
#include <unistd.h>

namespace device {

class SocketHandle {
  public:
    static constexpr int kInvalid = -1;

    explicit SocketHandle(int socket = kInvalid) : m_socket(socket) {}
    ~SocketHandle() {
        if (is_valid()) {
            ::close(m_socket);
        }
    }
    SocketHandle(const SocketHandle&) = delete;
    SocketHandle& operator=(const SocketHandle&) = delete;

    bool is_valid() const { return m_socket != kInvalid; }
    int get() const { return m_socket; }

  private:
    int m_socket = kInvalid;
};

}  // namespace device
