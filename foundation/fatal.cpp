/*
 * The log is written and flushed before the message box appears, so the record is kept even if the
 * process is killed while the box is up.
 */
#include "foundation/fatal.h"

#include "device/system/message_box.h"
#include "foundation/log.h"

void fatal(const std::wstring& place, const std::wstring& message) {
    auto& log = os::log();
    log << L"Zirur: " << message << L" @ " << place << L"\n";
    log.flush();
    device::show_message_box(message, place);
    device::terminate_process(kFatalExitCode);
}
