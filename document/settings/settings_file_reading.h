#pragma once
// The settings file as the program reads it at start-up, so that nothing the user set is lost to a file
// that does not read (cut short, not XML, declaring entities, holding no settings document): the file is
// moved aside under a name that says so, "Tamberlivoxen.xml.unreadable" (then "...unreadable-2", "-3",
// and so on, never replacing an earlier one), the log says where, and the defaults are saved in its
// place. The schedule goes aside with the rest, never replaced by an empty one without that copy.
// When the file cannot be moved it stays where it is, and nothing is saved over it during the run.
#include <string>

#include "document/settings/user_settings.h"

struct SettingsFileReading {
    enum class Outcome { Read, KeptAside, LeftInPlace };
    Outcome outcome = Outcome::Read;
    // Where the file that could not be read is now: its new name, or (left in place) its own.
    std::wstring unreadable_file;

    bool may_save() const { return outcome != Outcome::LeftInPlace; }
};

// Loads the file at `path` into `settings`, which hold the defaults; a missing file reads as defaults.
SettingsFileReading read_settings_file(UserSettings& settings, const std::wstring& path);
