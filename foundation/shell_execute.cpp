/*
 * Expands the macros in both texts, logs the outcome, then picks one starter by the lower-cased
 * file name of the target. The special program names are tested before the executable check, so
 * they are redirected even when such a file exists.
 */
#include "foundation/shell_execute.h"

#include "device/base/text_encoding.h"
#include "device/base/wide_char.h"
#include "device/system/desktop_opener.h"
#include "device/system/file_system.h"
#include "foundation/log.h"
#include "foundation/path_macros.h"
#include "foundation/path_text.h"

bool execute_file(const std::wstring& file, const std::wstring& parameters) {
    const std::wstring target = expand_path_macros(file);
    const std::wstring args = expand_path_macros(parameters);
    os::log() << L"execute_file(" << target << L", " << args << L")" << L"\n";
    const std::wstring program = device::lower_text(file_name_of(target));
    if (program == L"iexplore.exe") {
        return device::open_with_desktop(args);
    }
    constexpr std::wstring_view kAttach = L"-attach ";
    if ((program == L"tmail.exe" || program == L"pmail.exe") &&
        args.compare(0, kAttach.size(), kAttach) == 0) {
        return device::mail_with_attachment(expand_path_macros(args.substr(kAttach.size())));
    }
    // Both conditions must hold: an executable without parameters, or a document with some, falls
    // through to the desktop opener, which gets the target alone.
    if (!args.empty() && device::is_executable_file(target)) {
        return device::spawn_program({target, args});
    }
    return device::open_with_desktop(target);
}

namespace os {

void open_url(const std::wstring& url) {
    device::open_with_desktop(url);
}

}  // namespace os
