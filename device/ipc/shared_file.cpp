#include "device/ipc/shared_file.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "device/ipc/runtime_folder.h"

namespace device {

SharedFile::~SharedFile() {
    close();
}

bool SharedFile::open(const std::string& name, std::size_t size) {
    close();
    const std::string folder = runtime_folder();
    if (folder.empty() || name.empty() || name.find('/') != std::string::npos || size == 0) {
        return false;
    }
    const std::string path = folder + "/" + name;
    bool created = true;
    int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0 && errno == EEXIST) {
        created = false;
        fd = ::open(path.c_str(), O_RDWR | O_NOFOLLOW | O_CLOEXEC);
    }
    if (fd < 0) {
        return false;
    }
    struct stat facts {};
    bool ok = ::fstat(fd, &facts) == 0 && S_ISREG(facts.st_mode) && facts.st_uid == ::getuid() &&
              (facts.st_mode & 077) == 0;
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
    m_created = created;
    return true;
}

void SharedFile::close() {
    if (m_data) {
        ::munmap(m_data, m_size);
    }
    m_data = nullptr;
    m_size = 0;
    m_created = false;
}

}  // namespace device
