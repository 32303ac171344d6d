#pragma once
// Every user setting of the program, as one plain value that editors copy, change and hand back to the
// document. Also the settings file "Tamberlivoxen.xml" that keeps it between runs (settings_file.cpp).
//
// The file: root "Settings" with the groups "Record", "Play", "Language", "Buttons", "FileExplorer",
// "Skin", "Equalizer1".."Equalizer3" and "Schedule", in that order; every value an attribute of its
// group (ints "%d", doubles "%f", booleans "true"/"false", the play mode and sort order by name, texts
// as they are, byte for byte even where they are not UTF-8, since file names need not be), the schedule
// as "Task" elements. Reading is forgiving: a missing or unreadable value leaves the field as it was, so
// a record is loaded over its defaults. Saving replaces the file in one rename, so a crash or a full disk
// mid-save leaves the old file whole. A file that does not read as settings at all is kept aside at
// start-up (settings_file_keeping.h).
#include <array>
#include <string>
#include <vector>

#include "document/schedule/schedule.h"
#include "document/settings/equalizer_band.h"
#include "document/settings/name_tables.h"

class UserSettings {
  public:
    // Every field at its default; `buttons` gets one empty text per hardware key.
    UserSettings();

    bool operator==(const UserSettings&) const = default;

    // True when the file was written (the old file stays whole otherwise).
    bool save(const std::wstring& path) const;
    // Reads what the file holds over the current values (a missing or broken file changes nothing but the
    // schedule, which becomes empty when the file has none). False when a file is there but is not a
    // settings document (cut short, not XML, declaring entities, another root): saving over it would
    // lose what the user set.
    bool load(const std::wstring& path);

    // Recording format and where new recordings go.
    int channels = 1;
    int bits = 16;
    int samples = 22050;          // Hz
    int bitrate = 32000;          // bits per second
    std::wstring codec = L"mp3";  // "PCM", "ADPCM", "GSM" or "mp3"
    bool default_folder = false;
    std::wstring record_folder;  // the documents folder, expanded
    bool date_folder = false;
    std::wstring prefix;
    bool include_date = false;
    int record_turn_off = 0;  // seconds; 0 = never

    // Playback.
    double volume = 1.0;  // 0..1
    int mode = SingleOnce;
    int play_turn_off = 0;  // seconds; 0 = never

    // Saved previous associations (not empty while the program holds the type).
    std::wstring associate_mp3_cmd;
    std::wstring associate_wav_cmd;
    std::wstring associate_m3u_cmd;
    std::wstring associate_ogg_cmd;
    std::wstring associate_wma_cmd;
    std::wstring associate_mp3_icon;
    std::wstring associate_wav_icon;
    std::wstring associate_m3u_icon;
    std::wstring associate_ogg_icon;
    std::wstring associate_wma_icon;

    bool vas_on = false;
    bool input_on = true;  // not stored: every start begins with the input on
    double vas = 0.5;      // voice-activation threshold, 0..1
    double input = 0.5;    // input gain, 0..1

    std::vector<std::wstring> buttons;  // command name per hardware key; empty = none
    bool unmap_when_inactive = true;
    std::wstring joy_left_action = L"Rewind";
    std::wstring joy_right_action = L"Forward";

    std::array<EqualizerBand, 3> equalizer = {EqualizerBand(200.0, 0.0, 0.0, false),
                                              EqualizerBand(400.0, 0.0, 0.0, false),
                                              EqualizerBand(800.0, 0.0, 0.0, false)};

    bool show_folders = true;
    std::wstring explorer_folder;  // the documents folder, expanded
    int sort = SortName;

    double speed = 1.0;
    bool pitch_lock = false;

    Schedule schedule;

    int booster = 0;  // 0 off, 1 low, 2 medium, 3 high
    int noise = 0;
    int limiter = 0;

    std::wstring language = L"English";
    std::wstring skin;  // stored as written; whoever opens it expands the macros
};

// "%app_path%/" + language + ".lng" (the macro stays; the language loader expands it).
std::wstring language_file_path(const UserSettings& settings);
// "%app_path%/Tamberlivoxen.xml".
std::wstring settings_file_path();
