#pragma once
// The Today link's status record as a person reads it (`tamberlivoxen-today status`): what the program
// does and with which file, the position and the length as times, the format by name, and the channels
// as mono or stereo. An idle program is just "Idle": the record's file and numbers mean nothing then.
// Scripts take the raw fields (`status --json`).
#include <string>

#include "app/today/today_records.h"

namespace today {

// Lines of UTF-8 text, each ending in a line feed.
std::string status_text(const TodayStatus& status);

// "m:ss", or "h:mm:ss" from an hour on; whole seconds, cut.
std::string time_text(double seconds);

}  // namespace today
