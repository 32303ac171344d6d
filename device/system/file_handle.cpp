/*
 * Wraps one POSIX file descriptor and turns the outcome of its system calls into the thread's last
 * error. `open` is the gate: it opens with flags that cannot block, judges the descriptor it got,
 * and only then truncates and stores it, so m_fd is either -1 or an open regular file. The other
 * calls work on that descriptor and share its one kernel position, which `read`, `write` and
 * `seek` move. `resize` builds on `size` and, where blocks cannot be reserved, on `write`.
 */
#include "device/system/file_handle.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "device/base/text_encoding.h"
#include "device/system/system_error.h"

namespace device {

FileHandle::~FileHandle() {
    close();
}

// The source gives up its descriptor, so its destructor finds nothing to close and the file is
// closed once.
FileHandle::FileHandle(FileHandle&& other) noexcept : m_fd(other.m_fd), m_opened(other.m_opened) {
    other.m_fd = -1;
}

FileHandle& FileHandle::operator=(FileHandle&& other) noexcept {
    // Without this test a self-assignment would close the descriptor and keep -1.
    if (this != &other) {
        close();
        m_fd = other.m_fd;
        m_opened = other.m_opened;
        other.m_fd = -1;
    }
    return *this;
}

// The old file is closed first, so a failed open leaves the handle closed rather than on the
// previous file.
bool FileHandle::open(const std::wstring& path, FileOpenMode mode) {
    close();
    int flags = O_CLOEXEC | O_NONBLOCK | O_NOCTTY;
    switch (mode) {
        case FileOpenMode::Read:
            flags |= O_RDONLY;
            break;
        case FileOpenMode::WriteTruncate:
            flags |= O_WRONLY | O_CREAT;
            break;
        case FileOpenMode::Write:
            flags |= O_WRONLY | O_CREAT;
            break;
        case FileOpenMode::ReadWrite:
            flags |= O_RDWR | O_CREAT;
            break;
    }
    const std::string bytes = encode_file_name(path);
    // O_NONBLOCK keeps a FIFO from blocking the open; what is not a regular file is refused below.
    const int fd = ::open(bytes.c_str(), flags, 0666);
    if (fd < 0) {
        // Kept at once, because the stat below overwrites errno. ENOENT does not say which part is
        // missing: for "/a/b/c.txt" the folder "/a/b" is looked up too, while "/c.txt" lies in the
        // root and needs no look.
        const int err = errno;
        bool parent_missing = false;
        if (err == ENOENT) {
            const auto slash = bytes.rfind('/');
            struct stat st {};
            parent_missing =
                slash != std::string::npos && slash > 0 && ::stat(bytes.substr(0, slash).c_str(), &st) != 0;
        }
        set_last_error_from_errno(err, parent_missing);
        return false;
    }
    struct stat st {};
    // fstat asks about the descriptor and not the path, so a rename in between cannot change what
    // is being judged.
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        set_last_error(S_ISDIR(st.st_mode) ? error_code::access_denied : error_code::file_not_found);
        return false;
    }
    // Truncate only now that the target is known to be a regular file.
    if (mode == FileOpenMode::WriteTruncate && ::ftruncate(fd, 0) != 0) {
        const int err = errno;
        ::close(fd);
        set_last_error_from_errno(err);
        return false;
    }
    // Of the flags F_SETFL changes, O_NONBLOCK is the only one the open set: clearing all is clearing it.
    ::fcntl(fd, F_SETFL, 0);
    m_fd = fd;
    // st was filled before the truncation, so its size no longer holds for WriteTruncate.
    const int64_t size = mode == FileOpenMode::WriteTruncate ? 0 : static_cast<int64_t>(st.st_size);
    m_opened = Opened{size, static_cast<uint32_t>(st.st_mode & 07777), static_cast<uint64_t>(st.st_dev)};
    set_last_error(error_code::success);
    return true;
}

void FileHandle::close() {
    if (m_fd >= 0) {
        ::close(m_fd);
        m_fd = -1;
    }
}

int64_t FileHandle::read(void* buffer, int64_t n) {
    if (m_fd < 0) {
        set_last_error(error_code::invalid_handle);
        return -1;
    }
    auto* out = static_cast<char*>(buffer);
    int64_t done = 0;
    while (done < n) {
        const ssize_t got = ::read(m_fd, out + done, static_cast<size_t>(n - done));
        if (got < 0) {
            if (errno == EINTR) {
                continue;
            }
            fail_with_errno();
            // With 300 of 1000 bytes read before an error, the result is 300 and the last error
            // tells it from the end of the file, which leaves success.
            return done > 0 ? done : -1;
        }
        if (got == 0) {
            break;
        }
        done += got;
    }
    set_last_error(error_code::success);
    return done;
}

int64_t FileHandle::write(const void* data, int64_t n) {
    if (m_fd < 0) {
        set_last_error(error_code::invalid_handle);
        return -1;
    }
    const auto* in = static_cast<const char*>(data);
    int64_t done = 0;
    while (done < n) {
        const ssize_t put = ::write(m_fd, in + done, static_cast<size_t>(n - done));
        if (put < 0) {
            if (errno == EINTR) {
                continue;
            }
            fail_with_errno();
            return done > 0 ? done : -1;
        }
        // A short write is no failure: if 600 of 1000 bytes went out, the next round offers the
        // other 400.
        done += put;
    }
    set_last_error(error_code::success);
    return done;
}

int64_t FileHandle::seek(int64_t offset, From from) {
    if (m_fd < 0) {
        set_last_error(error_code::invalid_handle);
        return -1;
    }
    const int whence = from == From::Start ? SEEK_SET : (from == From::Current ? SEEK_CUR : SEEK_END);
    const off_t result = ::lseek(m_fd, static_cast<off_t>(offset), whence);
    if (result < 0) {
        fail_with_errno();
        return -1;
    }
    set_last_error(error_code::success);
    return result;
}

int64_t FileHandle::position() {
    return seek(0, From::Current);
}

int64_t FileHandle::size() {
    // Asks afresh, unlike `opened`, and leaves the position where it is.
    struct stat st {};
    if (m_fd < 0 || ::fstat(m_fd, &st) != 0) {
        fail_with_errno();
        return -1;
    }
    set_last_error(error_code::success);
    return st.st_size;
}

bool FileHandle::resize(int64_t length) {
    if (m_fd < 0 || length < 0) {
        set_last_error(m_fd < 0 ? error_code::invalid_handle : error_code::invalid_parameter);
        return false;
    }
    const int64_t old = size();
    if (old < 0) {
        return false;
    }
    if (length > old) {
        // posix_fallocate returns its error and does not set errno, so err is what gets examined
        // and reported.
        const int err = ::posix_fallocate(m_fd, static_cast<off_t>(old), static_cast<off_t>(length - old));
        if (err == EOPNOTSUPP || err == EINVAL) {
            // File systems without block reservation: write zeros so the space is taken all the same.
            static const char zeros[65536] = {};
            // `write` starts at the current position, so that has to be the old end first.
            if (::lseek(m_fd, static_cast<off_t>(old), SEEK_SET) < 0) {
                return fail_with_errno();
            }
            for (int64_t left = length - old; left > 0;) {
                // Growing by 150000 bytes takes chunks of 65536, 65536 and 18928.
                const int64_t chunk = left < static_cast<int64_t>(sizeof zeros) ? left : sizeof zeros;
                if (write(zeros, chunk) != chunk) {
                    ::ftruncate(m_fd, static_cast<off_t>(old));
                    return false;
                }
                left -= chunk;
            }
        } else if (err != 0) {
            // A failed reservation may leave part of the range allocated; give it back.
            ::ftruncate(m_fd, static_cast<off_t>(old));
            set_last_error_from_errno(err);
            return false;
        }
    } else if (length < old && ::ftruncate(m_fd, static_cast<off_t>(length)) != 0) {
        return fail_with_errno();
    }
    set_last_error(error_code::success);
    return true;
}

bool FileHandle::sync() {
    if (m_fd < 0 || ::fsync(m_fd) != 0) {
        return fail_with_errno();
    }
    set_last_error(error_code::success);
    return true;
}

}  // namespace device
