#pragma once
// A block of memory that processes of the same user share by name, as the handheld's named file
// mappings: the first to open a name creates it zero-filled, later openers see the same bytes. Names
// are kept per user ("/tamberlivoxen-<uid>-<name>"), so other users' processes cannot open them.
// A block outlives its openers until `remove_shared_memory` (the handheld freed it with its last handle;
// there is nothing here to count handles across processes, and a stale block holds only old status).
#include <cstddef>
#include <string>

namespace device {

class SharedMemory {
  public:
    SharedMemory() = default;
    ~SharedMemory();
    SharedMemory(const SharedMemory&) = delete;
    SharedMemory& operator=(const SharedMemory&) = delete;

    // Opens or creates the named block of at least `size` bytes. False when it cannot; a block that
    // exists but is smaller is grown.
    bool open(const std::string& name, std::size_t size);
    void close();
    bool is_open() const { return m_data != nullptr; }
    void* data() const { return m_data; }
    std::size_t size() const { return m_size; }

  private:
    void* m_data = nullptr;
    std::size_t m_size = 0;
};

bool remove_shared_memory(const std::string& name);

}  // namespace device
