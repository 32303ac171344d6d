/*
 * Answers the two informational options and builds the help text from fixed wording and paths
 * worked out at the time of the call. answer_help_or_version decides by the arguments alone and
 * calls usage_text only for help. Paths and the version are wide strings inside the program and
 * are encoded to narrow ones before they are printed.
 */
#include "app/program/program_usage.h"

#include <cstring>

#include "app/program/program_version.h"
#include "device/base/text_encoding.h"
#include "device/system/registry_store.h"
#include "document/app_constants.h"
#include "foundation/path_macros.h"

namespace {

std::string path_of(const wchar_t* with_macros) {
    // Macros are expanded while the text is still wide; the result is then encoded as a file name.
    return device::encode_file_name(expand_path_macros(with_macros));
}

}  // namespace

std::string usage_text() {
    // Fetched once because it is used twice below: an empty path is replaced by a general phrase,
    // so the sentence about the log still reads whole.
    const std::string registry = device::registry_store_path();
    // Adjacent literals join at compile time; each + then has a std::string on one side, which the
    // path calls provide. The settings file name is appended after expansion, so only the folder
    // part goes through the macros.
    return "Usage: tamberlivoxen [FILE | -hide]\n"
           "A sound recorder, player and audio file manager.\n"
           "\n"
           "  FILE        open the folder of FILE and play it; when the program runs already,\n"
           "              the running one is given FILE and this start ends\n"
           "  -hide       start without showing the window (the Today link starts it so)\n"
           "  --help      show this text and exit\n"
           "  --version   show the version and exit\n"
           "\n"
           "Environment:\n"
           "  TAMBERLIVOXEN_SCREEN=WxH         the device screen: 480x640 (the default), 240x320\n"
           "                                   or 640x480; the skins are drawn for these three\n"
           "  TAMBERLIVOXEN_ALSA_DEVICE=NAME   the ALSA device to play and record through\n"
           "                                   (\"default\" unless set; `aplay -L` lists the names)\n"
           "  TAMBERLIVOXEN_PLATFORM=NAME      the handheld to stand in for: pocketpc (the default),\n"
           "                                   softkeys (a Pocket PC with soft keys) or smartphone\n"
           "  TAMBERLIVOXEN_DOCUMENTS=FOLDER   the documents folder in place of the desktop's\n"
           "  TAMBERLIVOXEN_DISPLAY_BACKEND=memory\n"
           "                                   run without a window, on a screen in memory\n"
           "  DISPLAY                          the X display the window opens on; without one the\n"
           "                                   program says so and ends (a scheduled recording\n"
           "                                   still runs, unseen)\n"
           "\n"
           "Files:\n"
           "  recordings  " +
           path_of(L"%my_documents%") +
           " (the documents folder), unless\n"
           "              File > Settings > Recording names another folder\n"
           "  settings    " +
           device::encode_file_name(expand_path_macros(L"%app_path%/") +
                                    std::wstring(app_constants::settings_file_name)) +
           "\n"
           "  log         " +
           path_of(L"%app_full_name%.txt") +
           ", written while the value \"Log\" under\n"
           "              [HKEY_CURRENT_USER\\Software\\WEXA] is not 0 in " +
           (registry.empty() ? std::string("the program's registry file") : registry) + "\n";
}

std::optional<int> answer_help_or_version(int argc, const char* const* argv, std::FILE* out) {
    // argv[0] is the program name, so 2 means exactly one argument. "--help" followed by a file
    // name is therefore not answered here.
    if (argc != 2) {
        return std::nullopt;
    }
    if (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0) {
        // Written with fputs, not as a format string, so a percent sign in a folder name is
        // printed as it stands.
        std::fputs(usage_text().c_str(), out);
        return 0;
    }
    if (std::strcmp(argv[1], "--version") == 0) {
        std::fprintf(out, "%s\n", device::encode_ansi(kVersionText).c_str());
        return 0;
    }
    // An empty result means the caller goes on. It differs from a held 0, so callers must test for
    // presence and not for a non-zero code.
    return std::nullopt;
}
