#include "document/settings/settings_file_reading.h"

#include "foundation/file_info.h"
#include "foundation/log.h"
#include "foundation/path_macros.h"

namespace {

// Earlier copies are the user's to look at or remove; past this many the file is left where it is.
constexpr int kMaxKeptCopies = 100;

std::wstring kept_name(const std::wstring& path, int number) {
    return path + L".unreadable" + (number == 1 ? std::wstring() : L"-" + std::to_wstring(number));
}

// The name the file was moved to, or empty when it could not be moved.
std::wstring move_aside(const std::wstring& path) {
    for (int number = 1; number <= kMaxKeptCopies; ++number) {
        const std::wstring aside = kept_name(path, number);
        if (FileInfo(aside).exists()) {
            continue;
        }
        if (FileInfo(path).move_to(aside)) {
            return aside;
        }
        if (!FileInfo(aside).exists()) {
            return {};  // not a taken name: the folder or the file refuses the move
        }
    }
    return {};
}

}  // namespace

SettingsFileReading read_settings_file(UserSettings& settings, const std::wstring& path) {
    SettingsFileReading reading;
    const std::wstring file = expanded_path(path);
    if (settings.load(file)) {
        return reading;
    }
    reading.unreadable_file = move_aside(file);
    if (reading.unreadable_file.empty()) {
        reading.outcome = SettingsFileReading::Outcome::LeftInPlace;
        reading.unreadable_file = file;
        os::log() << L"UserSettings: the settings file [" << file
                  << L"] cannot be read nor moved aside; the defaults are used and not saved over it\n";
        return reading;
    }
    reading.outcome = SettingsFileReading::Outcome::KeptAside;
    os::log() << L"UserSettings: the settings file [" << file << L"] cannot be read; it is kept as ["
              << reading.unreadable_file << L"] and the defaults are used\n";
    settings.save(file);
    return reading;
}
