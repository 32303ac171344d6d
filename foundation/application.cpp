#include "foundation/application.h"

#include <atomic>

#include "device/base/clock.h"
#include "device/base/text_encoding.h"
#include "device/gdi/cursor.h"
#include "device/ipc/remote_windows.h"
#include "device/ipc/runtime_folder.h"
#include "device/system/file_system.h"
#include "foundation/c_active_scheduler.h"
#include "foundation/fatal.h"
#include "foundation/log.h"

namespace os {
namespace {

// "SkinnerClass_" plus at most 25 characters.
constexpr size_t kMaxClassNameLength = 38;

Application* g_instance = nullptr;
std::atomic<unsigned> g_handover_timeout_ms{10000};

std::string narrow(const std::wstring& text) {
    return device::encode_ansi(text);
}

void log_destruction_step(int step) {
    log() << static_cast<unsigned long>(device::Clock::tick_count()) << L" Application::~Application " << step
          << L"\n";
}

}  // namespace

Application::Application(InstanceHandle instance, const std::wstring& name)
    : m_instance(instance), m_class_name(L"SkinnerClass_" + name) {
    m_com = std::make_unique<liba::ComScope>();
    if (m_class_name.size() > kMaxClassNameLength) {
        fatal(L"Application::Application", L"Application name is too long. Sorry.");
    }
    if (g_instance) {
        fatal(L"Application::Application", L"instance != 0");
    }
    g_instance = this;
    m_scheduler = std::make_unique<CActiveScheduler>();
}

Application::~Application() {
    log_destruction_step(1);
    m_scheduler.reset();
    log_destruction_step(2);
    release_single_instance();
    if (m_serving) {
        device::stop_serving_window_class(narrow(m_class_name));
        m_serving = false;
    }
    log_destruction_step(3);
    m_com.reset();
    log_destruction_step(4);
    g_instance = nullptr;
}

Application* Application::instance() {
    return g_instance;
}

void Application::set_handover_timeout_ms(unsigned ms) {
    g_handover_timeout_ms = ms;
}

bool Application::check_single_instance(const std::wstring& command_line) {
    const std::string class_name = narrow(m_class_name);
    if (const std::string problem = device::find_runtime_folder().problem; !problem.empty()) {
        log() << L"Application::check_single_instance: " << device::decode_file_name(problem) << L"\n";
    }
    if (!m_mutex.open(class_name)) {
        return false;
    }
    // A process that is still starting holds the mutex until its main form exists, so the command line
    // always reaches a window that can take it; one that holds it past the time-out is not waited for.
    m_command_line = command_line;
    m_found = false;
    if (!m_mutex.lock_for(g_handover_timeout_ms.load())) {
        m_found = true;
        m_handover_timed_out = true;
        m_still_starting = true;
        log() << L"Application::check_single_instance: another start still holds the lock\n";
        return m_found;
    }
    const device::RemoteSendResult sent = device::send_copy_data_to_class(
        class_name, 0, device::encode_utf16le(command_line), g_handover_timeout_ms.load());
    switch (sent.status) {
        case device::RemoteSendStatus::Answered:
            m_found = true;
            break;
        case device::RemoteSendStatus::TimedOut:
            m_found = true;
            m_handover_timed_out = true;
            log() << L"Application::check_single_instance: the running instance did not answer\n";
            break;
        case device::RemoteSendStatus::NotFound:
            // We are the first: later starts reach our windows from now on.
            m_serving = device::serve_window_class(class_name);
            break;
    }
    device::set_cursor(device::CursorShape::Wait);
    return m_found;
}

void Application::release_single_instance() {
    // The handheld set no cursor at all here; on a desktop that would hide the pointer, so it is the arrow.
    device::set_cursor(device::CursorShape::Arrow);
    if (m_mutex.is_open()) {
        m_mutex.close();
    }
}

std::wstring command_line_from_arguments(int argc, const char* const* argv) {
    std::wstring line;
    for (int i = 1; i < argc; ++i) {
        if (i > 1) {
            line += L' ';
        }
        line += device::decode_file_name(argv[i]);
    }
    if (argc == 2 && !line.empty() && line[0] != L'/' && line[0] != L'-') {
        if (const auto absolute = device::existing_absolute_path(line)) {
            line = *absolute;
        }
    }
    return line;
}

}  // namespace os
