#pragma once
// Message queues: one per thread, made when the thread first needs one (its first window, get, peek,
// send or `current_queue`).
//
// Model:
//  - `post_message` appends to the queue of the thread that owns the window and never blocks; any thread
//    may post. Posted messages are retrieved in the order they were posted. Messages for a window that has
//    been destroyed meanwhile are dropped.
//  - `send_message` calls the window procedure and returns its answer. On the owner's thread it is a
//    plain nested call. From another thread it is queued as an incoming send and the sender blocks until
//    the owner answers it inside its next get or peek; while it waits the sender answers sends made to
//    itself, so two threads that send to each other do not deadlock.
//  - `get_message` and `peek_message` take a window filter (the window and its descendants; kNoWindow:
//    every window of the thread and its thread messages) and an inclusive message range (0, 0: all).
//    Messages that do not match stay queued in order. Retrieval order: incoming sends (answered inside the
//    call, never returned), then posted messages, then input (pen and keys), then WM_QUIT once
//    `post_quit_message` was called (whatever the filter), then WM_PAINT for a visible window with an
//    invalid region, then WM_TIMER for a due timer (earliest first).
//  - WM_PAINT and WM_TIMER are made up when retrieved, so there is never more than one pending per window
//    or per timer: a timer that fell due several times while nobody looked gives one WM_TIMER, and its
//    next due time counts from when that one was retrieved.
//  - A wait sleeps on a condition variable until a post, a send, input, an invalidation, a quit or the
//    next due timer (with the manual clock: an advance). It never polls.
//  - Loops nest: a modal dialog, a drop-down list or a cancel that waits for one message runs its own
//    get loop inside a window procedure, and timers and posted messages are served by whichever loop runs.
// The player's and recorder's threads take their devices' notices from their own thread queues (see
// device/sound/notice_target.h), and never wait on a queue while holding an audio lock.
#include <cstdint>

#include "device/base/window_id.h"
#include "device/window/message.h"

namespace device {

// Names a thread's queue for `post_thread_message`. 0 is no queue.
using QueueId = uint32_t;

QueueId current_queue();  // the calling thread's queue, made if needed

// False for a window that is not there (or whose thread has ended).
bool post_message(WindowId window, uint32_t message, WParam wparam, LParam lparam);
// A message without a window to a thread's queue. False for a queue that is not there.
bool post_thread_message(QueueId queue, uint32_t message, WParam wparam, LParam lparam);
// 0 for a window that is not there.
LResult send_message(WindowId window, uint32_t message, WParam wparam, LParam lparam);
void post_quit_message(int exit_code);

// 1 for a message, 0 for WM_QUIT, -1 for a filter window that is not there or not the thread's own.
int get_message(Message& out, WindowId filter = kNoWindow, uint32_t first = 0, uint32_t last = 0);

enum class PeekMode { Keep, Remove };
bool peek_message(Message& out, WindowId filter, uint32_t first, uint32_t last, PeekMode mode);

// For a key-down that carries a character, posts WM_CHAR (WM_SYSCHAR for WM_SYSKEYDOWN) with it to the
// same window, so that it is the next message retrieved. True when a character was posted.
bool translate_message(const Message& message);
// Calls the procedure of the message's window (thread messages go nowhere: 0).
LResult dispatch_message(const Message& message);

// Repeating window timers. A period below 10 ms is raised to 10 ms. Setting an existing id replaces its
// period and starts it anew. Returns the id, or 0 when the window is not there.
uintptr_t set_timer(WindowId window, uintptr_t id, uint32_t period_ms);
// No WM_TIMER is made for the timer after this. False when there was no such timer.
bool kill_timer(WindowId window, uintptr_t id);

}  // namespace device
