#pragma once
// Windows that other processes of the same user can reach by class name, as the handheld let any
// process find a top-level window by its class and send it a message.
//
// A process that serves a class (`serve_window_class`) listens on the Unix socket "<class>.sock" in the
// runtime folder. A sender connects, hands over one message and waits for the window procedure's result.
// On the serving side a thread of the layer accepts the connection, refuses peers of another user, caps
// the payload, and sends the message to the first top-level window of the class that has no parent, in
// creation order, hidden windows included, so the window's own thread handles it inside whatever message
// loop it runs. Carried messages: WM_COPYDATA (its bytes, which stay valid during the call) and the
// application's own messages from WM_USER up with plain number parameters.
//
// The serving thread waits on all connected peers at once, and each has 5 s of its own to hand over its
// request, so a peer that sends half a request holds up no other. A request whose sender has already
// hung up (it gave up waiting and reported the hand-over as failed) is dropped, not acted on late. When
// an accept fails (no descriptors left, say), the thread waits a while and accepts again.
//
// The sender looks at the windows of its own process first, then at the socket. It never waits longer
// than its time-out, connecting and sending included: a served process that does not answer, or does
// not even accept, does not hang the sender.
#include <cstdint>
#include <string>
#include <string_view>

#include "device/window/message.h"

namespace device {

constexpr uint32_t kMaxRemoteMessageBytes = 1u << 20;

// Starts serving; true when the class is (now or already) served. A stale socket left by a process that
// died is replaced. The caller makes sure no live process serves the class (the single-instance mutex).
bool serve_window_class(const std::string& class_name);
// Stops serving and removes the socket, when it is still this process's.
void stop_serving_window_class(const std::string& class_name);
bool is_serving_window_class(const std::string& class_name);

enum class RemoteSendStatus { NotFound, Answered, TimedOut };

struct RemoteSendResult {
    RemoteSendStatus status = RemoteSendStatus::NotFound;
    LResult result = 0;
};

// WM_COPYDATA with dwData `data` and the given bytes (at most kMaxRemoteMessageBytes).
RemoteSendResult send_copy_data_to_class(const std::string& class_name, uintptr_t data,
                                         std::string_view bytes, uint32_t timeout_ms);
// A message from WM_USER up, with number parameters.
RemoteSendResult send_message_to_class(const std::string& class_name, uint32_t message, WParam wparam,
                                       LParam lparam, uint32_t timeout_ms);

}  // namespace device
