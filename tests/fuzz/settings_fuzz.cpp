// Feeds arbitrary bytes, as the settings file, to UserSettings::load (the schedule's "Task" elements
// included), and asks the loaded schedule the document's questions; bytes that hold no settings document
// must leave every default. What loads is saved and read back
// twice: the second reading must equal the first (a value written once reads back as itself), and the
// schedule keeps its length. Nothing may crash, hang or read outside the text.
#include <cstdint>
#include <string>

#include "device/base/text_encoding.h"
#include "document/settings/user_settings.h"
#include "tests/fuzz/fuzz_files.h"

namespace {

using fuzz_support::require;

std::wstring wide_file(const char* name) {
    return device::decode_file_name(fuzz_support::make_file(name, ".xml"));
}

const std::wstring& input_path() {
    static const std::wstring path = wide_file("settings-fuzz-in");
    return path;
}
const std::wstring& copy_path() {
    static const std::wstring path = wide_file("settings-fuzz-copy");
    return path;
}

void ask_schedule(const Schedule& schedule) {
    const int count = static_cast<int>(schedule.size());
    for (const ScheduleEntry& entry : schedule) {
        const int due = find_due_schedule_entry(schedule, entry.begin);
        const int next = find_next_schedule_entry(schedule, entry.end);
        require(due >= -1 && due < count);
        require(next >= -1 && next < count);
    }
    // Building a schedule from the entries in order keeps it sorted and free of overlaps.
    Schedule built;
    for (const ScheduleEntry& entry : schedule) {
        const int index = insert_schedule_entry(built, entry);
        require(index >= -1 && index < static_cast<int>(built.size()));
    }
    for (size_t i = 1; i < built.size(); ++i) {
        require(!(built[i].begin < built[i - 1].begin));
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz_support::write_file(device::encode_file_name(input_path()), data, size);
    UserSettings settings;
    if (!settings.load(input_path())) {
        // No settings document: every default stays, and the caller keeps the file aside.
        require(settings == UserSettings());
        return 0;
    }
    ask_schedule(settings.schedule);
    require(settings.save(copy_path()));
    UserSettings first;
    require(first.load(copy_path()));
    require(first.schedule.size() == settings.schedule.size());
    require(first.save(copy_path()));
    UserSettings second;
    require(second.load(copy_path()));
    require(second == first);
    return 0;
}
