#pragma once
// Both ends of the Today link. The program's end (`TodayReceiver`) owns the transfer area, a hidden
// window of the agreed class that other processes of the user reach through the device layer (which
// refuses peers of another user), and the table of command handlers; a command arrives on the UI thread
// as the window's WM_USER + 1 message and is answered with its handler's result. The peer's end
// (`TodaySender`) runs one exchange under the exchange lock: clear, push the argument, send, pop the reply.
#include <cstdint>
#include <functional>
#include <map>
#include <string>

#include "app/today/today_area.h"
#include "device/base/window_id.h"
#include "device/ipc/named_mutex.h"

namespace today {

class TodayReceiver {
  public:
    using Handler = std::function<int32_t()>;

    TodayReceiver() = default;
    ~TodayReceiver();
    TodayReceiver(const TodayReceiver&) = delete;
    TodayReceiver& operator=(const TodayReceiver&) = delete;

    // Opens the area, makes the hidden window and serves its class. False when any part fails (the
    // program runs on without the link).
    bool open();
    void close();
    bool is_open() const { return m_window != device::kNoWindow; }
    void register_command(int32_t id, Handler handler);
    // Runs the handler of `id`; 0 for an id without one.
    int32_t dispatch(int32_t id);
    TodayArea& area() { return m_area; }

  private:
    TodayArea m_area;
    device::WindowId m_window = device::kNoWindow;
    std::map<int32_t, Handler> m_commands;
};

enum class SendOutcome { Answered, NotAnswering };

class TodaySender {
  public:
    // Takes the exchange lock (waiting for another sender to finish), opens the area and clears it.
    // False when the runtime folder, the lock or the area cannot be had.
    bool begin();
    // Releases the lock.
    void end();
    TodayArea& area() { return m_area; }
    // Sends the command; when no program serves the class, starts it hidden (`program`, empty: the
    // installed one) and tries again until it answers or the launch wait is over. `result` is the
    // handler's answer.
    SendOutcome send(int32_t command, int32_t& result, const std::string& program = {});

  private:
    device::NamedMutex m_lock;
    TodayArea m_area;
};

// The program file a sender starts: $TAMBERLIVOXEN_PROGRAM, else the registry's "InstlDir" of the
// application's key plus the program file name, else the program beside the running one.
std::string find_program_to_launch();

}  // namespace today
