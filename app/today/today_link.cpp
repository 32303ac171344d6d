/*
 * Carries a command id from a sending process to a handler in the program and brings the handler's
 * int32_t back as the answer. The receiving end routes its hidden window's message through one
 * process-wide pointer to a table of handlers; the sending end finds that window by class and can
 * start the program when it is absent. Arguments and replies do not go with the message but
 * through the transfer area, so a sender has to call begin() before it pushes and end() after its
 * last pop.
 */
#include "app/today/today_link.h"

#include <cstdlib>

#include "app/today/today_constants.h"
#include "device/base/text_encoding.h"
#include "device/ipc/remote_windows.h"
#include "device/system/desktop_opener.h"
#include "device/system/file_system.h"
#include "device/system/special_folders.h"
#include "device/window/window.h"
#include "document/app_constants.h"
#include "foundation/registry.h"
#include "foundation/sleep.h"

namespace today {
namespace {

constexpr uint32_t kSendTimeoutMs = 5000;
constexpr uint32_t kRetryEveryMs = 25;

// The window procedure is a plain function and gets no object, so it reaches the receiver through
// this pointer. The receiver opened last holds it.
TodayReceiver* g_receiver = nullptr;

device::LResult link_window_proc(device::WindowId window, uint32_t message, device::WParam wparam,
                                 device::LParam lparam) {
    if (message == kCommandMessage) {
        return g_receiver != nullptr ? g_receiver->dispatch(static_cast<int32_t>(wparam)) : 0;
    }
    return device::default_window_proc(window, message, wparam, lparam);
}

bool is_executable(const std::string& path) {
    return !path.empty() && device::is_executable_file(device::decode_ansi(path));
}

}  // namespace

TodayReceiver::~TodayReceiver() {
    close();
}

bool TodayReceiver::open() {
    // This also empties the handler table, so handlers have to be registered after open(), not
    // before.
    close();
    if (!m_area.open()) {
        return false;
    }
    // close() leaves the class registered, so a second open() in the same process must not
    // register it again.
    if (!device::is_class_registered(kWindowClass)) {
        device::register_class({kWindowClass, link_window_proc, 0});
    }
    device::CreateParams params;
    params.class_name = kWindowClass;
    params.style = device::WS_DISABLED;
    params.rect = {0, 0, 0, 0};
    m_window = device::create_window(params);
    if (m_window == device::kNoWindow || !device::serve_window_class(kWindowClass)) {
        close();
        return false;
    }
    g_receiver = this;
    return true;
}

void TodayReceiver::close() {
    if (m_window != device::kNoWindow) {
        device::stop_serving_window_class(kWindowClass);
        device::destroy_window(m_window);
        m_window = device::kNoWindow;
    }
    // Checked so that closing one receiver does not cut off another that has opened since.
    if (g_receiver == this) {
        g_receiver = nullptr;
    }
    m_commands.clear();
}

void TodayReceiver::register_command(int32_t id, Handler handler) {
    m_commands[id] = std::move(handler);
}

int32_t TodayReceiver::dispatch(int32_t id) {
    // A peer may have made the area anew since the last exchange (after it was removed, say).
    m_area.reopen_if_unusable();
    const auto found = m_commands.find(id);
    return found != m_commands.end() && found->second ? found->second() : 0;
}

bool TodaySender::begin() {
    // The lock comes before the area because clearing it while another sender is mid-exchange
    // would wipe that sender's records.
    if (!m_lock.open(kExchangeLock) || !m_lock.lock()) {
        return false;
    }
    if (!m_area.open() || !m_area.clear()) {
        // Gives the lock back on failure, so a caller that got false has nothing to end and other
        // senders are not held up.
        end();
        return false;
    }
    return true;
}

void TodaySender::end() {
    m_lock.unlock();
}

SendOutcome TodaySender::send(int32_t command, int32_t& result, const std::string& program) {
    auto once = [&]() {
        return device::send_message_to_class(kWindowClass, kCommandMessage,
                                             static_cast<device::WParam>(command), 0, kSendTimeoutMs);
    };
    device::RemoteSendResult sent = once();
    // Only an absent window class leads to a launch. A send that fails in another way is not
    // repeated, since the program may already have begun the command.
    if (sent.status == device::RemoteSendStatus::NotFound) {
        const std::string target = program.empty() ? find_program_to_launch() : program;
        if (is_executable(target) &&
            device::spawn_detached_program({device::decode_ansi(target), L"-hide"})) {
            // Counted tries rather than a deadline: a refused connection answers at once, so the tries
            // span about the launch wait.
            for (uint32_t waited = 0;
                 sent.status == device::RemoteSendStatus::NotFound && waited < kLaunchWaitMs;
                 waited += kRetryEveryMs) {
                liba::sleep(kRetryEveryMs);
                sent = once();
            }
        }
    }
    if (sent.status != device::RemoteSendStatus::Answered) {
        return SendOutcome::NotAnswering;
    }
    result = static_cast<int32_t>(sent.result);
    return SendOutcome::Answered;
}

std::string find_program_to_launch() {
    if (const char* named = std::getenv("TAMBERLIVOXEN_PROGRAM"); named != nullptr && *named != '\0') {
        return named;
    }
    std::wstring folder;
    if (os::registry_get_string(std::wstring(app_constants::app_registry_key), L"InstlDir", folder) &&
        !folder.empty()) {
        const std::string path = device::encode_ansi(folder) + "/" + kProgramFile;
        // Checked here so that a stale registry folder falls through to the program beside this
        // one. The other two results go back unchecked, and send() tests them before launching.
        if (is_executable(path)) {
            return path;
        }
    }
    const std::string self = device::encode_ansi(device::program_file_path());
    const std::size_t slash = self.rfind('/');
    // The slash is kept: "/opt/x/tool" gives "/opt/x/" plus the program file name. A path without
    // a slash gives an empty string, which send() does not launch.
    return slash == std::string::npos ? std::string() : self.substr(0, slash + 1) + kProgramFile;
}

}  // namespace today
