/*
 * Wraps a platform file handle so that failures come out as 0 or false instead of negative
 * results. Only a failed open, or having been moved from, puts an entry in the error list, and
 * each operation tests that list before it uses the handle. The system's reason for a failed write
 * is kept apart, in `m_write_error`.
 */
#include "foundation/file.h"

#include <cerrno>

#include "foundation/path_macros.h"

namespace os {
namespace {

device::FileOpenMode open_mode(int mode) {
    switch (mode) {
        case 0:
            return device::FileOpenMode::Read;
        case 1:
            return device::FileOpenMode::WriteTruncate;
        case 2:
            return device::FileOpenMode::Write;
        default:
            return device::FileOpenMode::ReadWrite;
    }
}

}  // namespace

File::File(const std::wstring& path, int mode) {
    bool open = m_handle.open(expand_path_macros(path), open_mode(mode));
    // Mode 2 opens without emptying the file, so the move to the end is what makes writes append.
    // If it fails, the open counts as failed, since writing at position 0 would overwrite existing
    // data.
    if (open && mode == 2 && m_handle.seek(0, device::FileHandle::From::End) < 0) {
        m_handle.close();
        open = false;
    }
    if (!open) {
        if (mode != 0) {
            m_write_error = errno != 0 ? errno : EIO;
        }
        add_error(L"can't open file");
    }
}

File::File(File&& other) : ResourceReaderWriterBase(other), m_handle(std::move(other.m_handle)) {
    // Runs after the base has been copied, so the error lands on the source alone and not on the
    // new object.
    other.add_error(L"can't open file");
}

File::~File() = default;

int File::read(void* buffer, int n) {
    if (has_error() || n <= 0) {
        return 0;
    }
    const int64_t got = m_handle.read(buffer, n);
    // A failed read gives 0, the same answer as the end of the file, so callers cannot tell them
    // apart here.
    return got < 0 ? 0 : static_cast<int>(got);
}

int File::write(const void* data, int n) {
    if (has_error() || n <= 0) {
        return 0;
    }
    const int64_t put = m_handle.write(data, n);
    // Catches both a negative result and a partial write, such as 60 of 100 bytes; the caller
    // still gets the 60.
    if (put < n) {
        note_write_error();
    }
    return put < 0 ? 0 : static_cast<int>(put);
}

void File::note_write_error() {
    // Keeps the first error, so later failures do not hide the original cause.
    if (m_write_error == 0) {
        m_write_error = errno != 0 ? errno : EIO;
    }
}

int64_t File::skip(int64_t distance) {
    if (has_error() || distance == 0) {
        return 0;
    }
    const int64_t before = m_handle.position();
    if (before < 0) {
        return 0;
    }
    const int64_t after = m_handle.seek(distance, device::FileHandle::From::Current);
    // The difference is negative for a move backwards: `skip(-30)` at position 100 returns -30,
    // while a refused move returns 0.
    return after < 0 ? 0 : after - before;
}

int64_t File::size() {
    if (has_error()) {
        return 0;
    }
    const int64_t n = m_handle.size();
    return n < 0 ? 0 : n;
}

bool File::seek(int64_t position) {
    return !has_error() && m_handle.seek(position, device::FileHandle::From::Start) >= 0;
}

int64_t File::position() {
    if (has_error()) {
        return 0;
    }
    const int64_t p = m_handle.position();
    return p < 0 ? 0 : p;
}

bool File::truncate(int64_t position) {
    // `seek` also refuses a file with a recorded error, so no separate test is needed.
    if (!seek(position)) {
        return false;
    }
    if (!m_handle.resize(position)) {
        note_write_error();
        return false;
    }
    return true;
}

void File::flush() {
    if (!has_error()) {
        m_handle.sync();
    }
}

}  // namespace os
