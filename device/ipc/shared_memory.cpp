/*
 * Maps a per-user POSIX shared memory object into the process. Opening drops the block already
 * held, then creates or attaches, grows and maps. Members are set only after the mapping succeeds,
 * so a failed open leaves nothing held.
 */
#include "device/ipc/shared_memory.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace device {
namespace {

std::string system_name(const std::string& name) {
    return "/tamberlivoxen-" + std::to_string(::getuid()) + "-" + name;
}

bool valid_name(const std::string& name) {
    return !name.empty() && name.find('/') == std::string::npos;
}

}  // namespace

SharedMemory::~SharedMemory() {
    close();
}

bool SharedMemory::open(const std::string& name, std::size_t size) {
    close();
    if (!valid_name(name) || size == 0) {
        return false;
    }
    const int fd = ::shm_open(system_name(name).c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0) {
        return false;
    }
    struct stat facts {};
    bool ok = ::fstat(fd, &facts) == 0 && facts.st_uid == ::getuid();
    // Grown but not cut, since peers touching pages past a new end would fault: asking 4096 of an
    // 8192-byte block maps its first 4096.
    if (ok && static_cast<std::size_t>(facts.st_size) < size) {
        ok = ::ftruncate(fd, static_cast<off_t>(size)) == 0;
    }
    void* data = ok ? ::mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0) : MAP_FAILED;
    ::close(fd);
    if (data == MAP_FAILED) {
        return false;
    }
    m_data = data;
    m_size = size;
    return true;
}

void SharedMemory::close() {
    if (m_data) {
        ::munmap(m_data, m_size);
    }
    m_data = nullptr;
    m_size = 0;
}

// Unlinking takes away only the name: existing mappings keep their bytes, while the next open
// makes a separate block.
bool remove_shared_memory(const std::string& name) {
    return valid_name(name) && ::shm_unlink(system_name(name).c_str()) == 0;
}

}  // namespace device
