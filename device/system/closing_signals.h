#pragma once
// Ctrl-C (SIGINT) and the session's SIGTERM, taken by one waiting thread instead of ending the process,
// so the program can close as its Exit does and save what it keeps. The handler runs on that thread and
// must only post to the UI thread. Build it first in main, before any other thread starts: the signals
// are blocked for the threads started after it.
#include <functional>
#include <thread>

namespace device {

class ClosingSignals {
  public:
    explicit ClosingSignals(std::function<void(int signal)> on_signal);
    ~ClosingSignals();
    ClosingSignals(const ClosingSignals&) = delete;
    ClosingSignals& operator=(const ClosingSignals&) = delete;

  private:
    void wait();

    std::function<void(int)> m_on_signal;
    std::thread m_thread;
};

}  // namespace device
