#pragma once
// A block of memory shared through a file "<name>" in the per-user runtime folder (mode 0600 in a 0700
// folder), for areas a peer program maps by path. Unlike SharedMemory its name is scoped to the runtime
// folder, so runs with their own folder (tests) never see each other's block. A file that is not a
// regular file of this user, or not private to it, is refused.
#include <cstddef>
#include <string>

namespace device {

class SharedFile {
  public:
    SharedFile() = default;
    ~SharedFile();
    SharedFile(const SharedFile&) = delete;
    SharedFile& operator=(const SharedFile&) = delete;

    // Opens or creates the file with at least `size` bytes (new bytes are zero). False when it cannot.
    bool open(const std::string& name, std::size_t size);
    void close();
    bool is_open() const { return m_data != nullptr; }
    // Whether this open made the file (a fresh, zero-filled block).
    bool created() const { return m_created; }
    void* data() const { return m_data; }
    std::size_t size() const { return m_size; }

  private:
    void* m_data = nullptr;
    std::size_t m_size = 0;
    bool m_created = false;
};

}  // namespace device
