#pragma once
// A block of memory shared through a file "<name>" in the per-user runtime folder (mode 0600 in a 0700
// folder), for areas a peer program maps by path. Unlike SharedMemory its name is scoped to the runtime
// folder, so runs with their own folder (tests) never see each other's block. A file that is not a
// regular file of this user, or not private to it, is refused.
//
// A mapped file faults (SIGBUS) when a page is touched that the file no longer covers, or that the file
// system cannot give it. So the whole block is reserved on the disk when it is opened (a full file system
// fails the open instead of the first write), and `usable` is asked before every access through the
// mapping: the file must still be at least the block's size (and all of it reserved), still this user's
// and private, and still the file the path names (not removed or replaced). A block that is not usable
// is not touched; opening it again takes whatever file the path names then.
#include <cstddef>
#include <string>

namespace device {

class SharedFile {
  public:
    SharedFile() = default;
    ~SharedFile();
    SharedFile(const SharedFile&) = delete;
    SharedFile& operator=(const SharedFile&) = delete;

    // Opens or creates the file with at least `size` bytes (new bytes are zero), all of them reserved.
    // False when it cannot.
    bool open(const std::string& name, std::size_t size);
    void close();
    bool is_open() const { return m_data != nullptr; }
    // Whether the mapped bytes may be read and written now (see above).
    bool usable() const;
    // Whether this open made the file (a fresh, zero-filled block).
    bool created() const { return m_created; }
    void* data() const { return m_data; }
    std::size_t size() const { return m_size; }

  private:
    void* m_data = nullptr;
    std::size_t m_size = 0;
    int m_fd = -1;
    std::string m_path;
    bool m_created = false;
};

}  // namespace device
