#pragma once
// A new file that grows under a hidden temporary name beside its target and takes the target's name only
// once it is whole, so that no one ever sees half a file under the real name and an old file of that
// name stays as it was until its replacement is complete and on the disk.
//
// `create` reserves the whole expected size at once, so a full volume fails there and not halfway
// through. Until `commit` succeeds, the object owns the temporary file: `abandon` (or the destructor)
// removes it, so a cancel or an error in the middle of a copy leaves nothing behind. The temporary name
// is that of the atomic saves (unfinished_saves.h), so a file left by a killed copy is cleared by the
// next save in its folder; a file above kUnreservedSize is locked the same way as a save's while it
// grows. A smaller one goes out in one write and is meant to be committed at once, long before the
// clean-up's age (kUnfinishedSaveAge) could make it a candidate, so the lock would buy nothing: held
// open longer than that, it may be cleared, and its commit then fails with the target as it was.
// Every call sets the thread's last error.
#include <cstdint>
#include <string>

namespace device {

class FileHandle;

class PendingFile {
  public:
    PendingFile() = default;
    ~PendingFile();
    PendingFile(const PendingFile&) = delete;
    PendingFile& operator=(const PendingFile&) = delete;

    // Makes the temporary file beside `target` with the permission bits of `mode_source` (the usual
    // 0666 less the umask when that cannot be read) and reserves `size` bytes (above kUnreservedSize).
    bool create(const std::wstring& target, uint64_t size, const std::wstring& mode_source);
    // The same with the permission bits given (a source's, as FileHandle::opened has them).
    bool create(const std::wstring& target, uint64_t size, uint32_t mode);
    // True only when all `n` bytes were written.
    bool write_all(const void* data, int64_t n);
    // The next `n` bytes of the open file `source_fd` (from its position) appended, in the kernel where
    // it can (copy_file_range), else through a buffer. True only when all `n` bytes came and went: a
    // source that ends early or fails is an error, never a file padded with stale bytes.
    bool append_from(int source_fd, int64_t n);
    // The same from an open file, whose file system is known: when the kernel refuses to copy between
    // it and the target's, that is remembered (kernel_copy_refusals.h), and later files between the two
    // go through the buffer without asking again.
    bool append_from(const FileHandle& source, int64_t n);

    enum class Placing {
        NeverReplace,  // fails with already_exists when the target exists meanwhile
        Replace,       // takes the place of an existing file (or link) in one rename
    };
    // Ends the file at the bytes written, syncs it when asked (always before a Replace) and renames it to
    // the target. On failure the temporary file is gone and the target untouched.
    bool commit(Placing placing, bool sync);
    void abandon();

    bool is_open() const { return m_fd >= 0; }
    // The temporary file's path in the file system's bytes (empty when none is held).
    const std::string& temporary_path() const { return m_temp; }

    // Sizes up to this are not reserved ahead and not locked (see create).
    static constexpr uint64_t kUnreservedSize = 64 * 1024;

  private:
    bool create_with_mode(const std::wstring& target, uint64_t size, uint32_t mode);
    // copy_file_range until it copied `n`, failed or refused (`refused` then set); false on failure.
    bool append_in_kernel(int source_fd, int64_t& n, bool& refused);
    bool append_through_buffer(int source_fd, int64_t n);

    int m_fd = -1;
    int64_t m_written = 0;
    uint64_t m_reserved = 0;
    bool m_in_kernel = true;
    std::string m_temp;
    std::string m_target;
};

}  // namespace device
