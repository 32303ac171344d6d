#pragma once
// The handheld's error numbers for file and folder calls, and the layer's per-thread "last error".
//
// The program stores these numbers (FileInfo keeps the last one) but interprets none of them, so the
// mapping from errno only has to be faithful in kind. Every file-system call of the layer sets the
// calling thread's last error: 0 on success, the mapped number on failure (and, where it came from the
// system, the system's own number, for messages to the user).
#include <cstdint>
#include <string>

namespace device {

namespace error_code {
constexpr uint32_t success = 0;
constexpr uint32_t file_not_found = 2;
constexpr uint32_t path_not_found = 3;
constexpr uint32_t access_denied = 5;
constexpr uint32_t invalid_handle = 6;
constexpr uint32_t not_same_device = 17;
constexpr uint32_t write_protect = 19;
constexpr uint32_t gen_failure = 31;
constexpr uint32_t sharing_violation = 32;
constexpr uint32_t handle_disk_full = 39;
constexpr uint32_t invalid_parameter = 87;
constexpr uint32_t disk_full = 112;
constexpr uint32_t dir_not_empty = 145;
constexpr uint32_t already_exists = 183;
constexpr uint32_t filename_too_long = 206;
constexpr uint32_t no_more_files = 18;
}  // namespace error_code

// errno -> error number. ENOENT gives file_not_found; callers that know the parent folder is missing
// pass `parent_missing` to get path_not_found instead.
uint32_t error_from_errno(int err, bool parent_missing = false);

uint32_t last_error();
// Sets the last error; it has no system error number behind it.
void set_last_error(uint32_t code);
// Sets the last error from a system error number (errno) and keeps that number.
void set_last_error_from_errno(int err, bool parent_missing = false);
// Sets the last error from errno and returns false, for one-line failure paths.
bool fail_with_errno();
// The system error number (errno) behind the last error, 0 when none is known: for messages that say
// why, with system_error_text.
int last_system_error();
// The system's own words for an error number ("No space left on device"); empty for 0.
std::wstring system_error_text(int err);
// The error number's symbolic name ("ENOSPC"), by which a language file can give its own words for it;
// empty for 0 and for a number the system does not name.
std::wstring system_error_name(int err);

}  // namespace device
