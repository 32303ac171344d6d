#pragma once
// The names and numbers the program and its Today-screen peer agree on.
#include <cstdint>

namespace today {

constexpr const char* kAreaName = "6BB6FB49-A344-4ab3-A510-C8B2FEFB1E20";
constexpr const char* kWindowClass = "84FC44F5-FCD6-4847-8E8E-8B9576D2F96D";
// Senders hold this lock from their first push to their last pop, so exchanges never interleave. The
// kernel drops it with a sender that dies, and the next sender clears the area before it pushes.
constexpr const char* kExchangeLock = "6BB6FB49-A344-4ab3-A510-C8B2FEFB1E20";
constexpr uint32_t kCommandMessage = 0x0400 + 1;  // WM_USER + 1: wParam is the command id
constexpr const char* kProgramFile = "tamberlivoxen";
constexpr uint32_t kLaunchWaitMs = 5000;

enum TodayCommand : int32_t {
    kPlay = 0,
    kRecord = 1,
    kRecordOverwrite = 2,
    kRecordAppend = 3,
    kRecordInsert = 4,
    kPauseResume = 5,
    kStop = 6,
    kStatus = 7,
    kPlayStep = 8,
};

}  // namespace today
