/*
 * Keeps two numbers per thread, the mapped error code and the errno behind it, and writes them
 * together so that a message cannot pair one failure's code with another's errno. A failing call
 * goes through error_from_errno, which does the mapping, while set_last_error stores a code alone.
 * The text and name functions touch neither number and work from the errno they are given.
 */
#include "device/system/system_error.h"

#include <cerrno>
#include <cstring>

#include "device/base/text_encoding.h"

namespace device {
namespace {
thread_local uint32_t t_last_error = 0;
thread_local int t_last_errno = 0;
}  // namespace

uint32_t error_from_errno(int err, bool parent_missing) {
    switch (err) {
        case 0:
            return error_code::success;
        case ENOENT:
        case ENOTDIR:
            return parent_missing ? error_code::path_not_found : error_code::file_not_found;
        case EACCES:
        case EPERM:
        case EISDIR:
            return error_code::access_denied;
        case EBADF:
            return error_code::invalid_handle;
        case EEXIST:
            return error_code::already_exists;
        case ENOTEMPTY:
            return error_code::dir_not_empty;
        case ENOSPC:
        case EFBIG:
        case EDQUOT:
            return error_code::disk_full;
        case EXDEV:
            return error_code::not_same_device;
        case EBUSY:
        case ETXTBSY:
            return error_code::sharing_violation;
        case EROFS:
            return error_code::write_protect;
        case ENAMETOOLONG:
            return error_code::filename_too_long;
        case EINVAL:
            return error_code::invalid_parameter;
        default:
            return error_code::gen_failure;
    }
}

uint32_t last_error() {
    return t_last_error;
}

void set_last_error(uint32_t code) {
    t_last_error = code;
    // Otherwise last_system_error would still give the errno of an earlier failure as the reason
    // for this code.
    t_last_errno = 0;
}

void set_last_error_from_errno(int err, bool parent_missing) {
    t_last_error = error_from_errno(err, parent_missing);
    t_last_errno = err;
}

bool fail_with_errno() {
    // errno has to be fresh: another library call between the failure and this line may overwrite
    // it.
    set_last_error_from_errno(errno);
    return false;
}

int last_system_error() {
    return t_last_errno;
}

std::wstring system_error_text(int err) {
    if (err == 0) {
        return L"";
    }
    // The C locale's texts: the program never takes the process locale.
    char buffer[256] = {};
    // The GNU strerror_r may return a fixed string and leave the buffer untouched, so the returned
    // pointer is used, not the buffer.
    const char* text = strerror_r(err, buffer, sizeof buffer);
    return decode_ansi(text != nullptr ? text : buffer);
}

std::wstring system_error_name(int err) {
    const char* name = err != 0 ? strerrorname_np(err) : nullptr;
    return name != nullptr ? decode_ansi(name) : L"";
}

}  // namespace device
