#include "device/thread/native_thread.h"

#include <pthread.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <mutex>

namespace device {

// Shared by the owner and the running body, so a body that outlives its owner (detached, or an owner
// destroyed from inside the body) never touches freed memory.
struct NativeThread::State {
    std::mutex mutex;
    std::condition_variable tid_published;
    pid_t tid = 0;
    bool has_tid = false;
    std::atomic<bool> finished{true};
    pthread_t handle{};
    bool joinable = false;
    std::function<void()> body;
};

namespace {

void* thread_main(void* arg) {
    // The creator handed over one reference to the shared state.
    std::shared_ptr<NativeThread::State>* held = static_cast<std::shared_ptr<NativeThread::State>*>(arg);
    std::shared_ptr<NativeThread::State> state = std::move(*held);
    delete held;
    {
        std::lock_guard<std::mutex> lock(state->mutex);
        state->tid = current_thread_id();
        state->has_tid = true;
    }
    state->tid_published.notify_all();
    std::function<void()> body = std::move(state->body);
    body();
    body = nullptr;
    state->finished.store(true, std::memory_order_release);
    return nullptr;
}

}  // namespace

NativeThread::NativeThread() : m_state(std::make_shared<State>()) {}

NativeThread::~NativeThread() {
    if (!m_state->joinable) {
        return;
    }
    if (is_held()) {
        detach();
    } else {
        join();
    }
}

bool NativeThread::start(std::function<void()> body) {
    if (is_held()) {
        return false;
    }
    join();  // reaps a finished thread; returns at once otherwise
    // A fresh state per thread: a detached predecessor keeps its own. After pthread_create only the
    // local reference is used, since the body may destroy this object (and m_state) at once.
    const std::shared_ptr<State> state = std::make_shared<State>();
    m_state = state;
    state->body = std::move(body);
    state->finished.store(false);
    // Everything the new thread may read is written before it exists.
    state->joinable = true;
    auto* handed = new std::shared_ptr<State>(state);
    if (pthread_create(&state->handle, nullptr, thread_main, handed) != 0) {
        delete handed;
        state->body = nullptr;
        state->joinable = false;
        state->finished.store(true);
        return false;
    }
    std::unique_lock<std::mutex> lock(state->mutex);
    state->tid_published.wait(lock, [&state] { return state->has_tid; });
    return true;
}

bool NativeThread::is_held() const {
    return !m_state->finished.load(std::memory_order_acquire);
}

void NativeThread::join() {
    if (!m_state->joinable) {
        return;
    }
    if (is_current()) {
        return;  // a thread cannot wait for itself
    }
    pthread_join(m_state->handle, nullptr);
    m_state->joinable = false;
}

bool NativeThread::is_current() const {
    // Compared by tid, which the thread wrote itself: the owner's copy of the handle is not for it to read.
    if (!is_held()) {
        return false;
    }
    std::lock_guard<std::mutex> lock(m_state->mutex);
    return m_state->has_tid && m_state->tid == current_thread_id();
}

void NativeThread::detach() {
    if (!m_state->joinable) {
        return;
    }
    pthread_detach(is_current() ? pthread_self() : m_state->handle);
    m_state->joinable = false;
}

pid_t NativeThread::tid() const {
    if (!is_held()) {
        return 0;
    }
    std::lock_guard<std::mutex> lock(m_state->mutex);
    return m_state->tid;
}

bool NativeThread::set_priority(int priority) {
    const pid_t id = tid();
    if (id == 0) {
        return false;
    }
    return setpriority(PRIO_PROCESS, static_cast<id_t>(id), nice_of_priority(priority)) == 0;
}

int NativeThread::priority() const {
    const pid_t id = tid();
    if (id == 0) {
        return 0;
    }
    errno = 0;
    const int nice = getpriority(PRIO_PROCESS, static_cast<id_t>(id));
    if (nice == -1 && errno != 0) {
        return 0;
    }
    return priority_of_nice(nice);
}

int nice_of_priority(int priority) {
    // Five nice steps apart: far enough that the scheduler honours them, near enough that a level
    // below normal still gets the processor on a busy desktop.
    return (std::clamp(priority, 1, 5) - 3) * 5;
}

int priority_of_nice(int nice) {
    const int rounded = nice >= 0 ? (nice + 2) / 5 : -((-nice + 2) / 5);
    return std::clamp(rounded + 3, 1, 5);
}

pid_t current_thread_id() {
    return static_cast<pid_t>(syscall(SYS_gettid));
}

}  // namespace device
