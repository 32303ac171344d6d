#include "device/ipc/shared_file.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "device/ipc/runtime_folder.h"

namespace device {
namespace {

bool ours(const struct stat& facts) {
    return S_ISREG(facts.st_mode) && facts.st_uid == ::getuid() && (facts.st_mode & 077) == 0;
}

// Every byte of the block backed on the disk: a sparse block would fault at the first write to a full
// file system. A file system without fallocate gets the bytes written instead (posix_fallocate does so).
bool reserve(int fd, std::size_t size) {
    int error = 0;
    do {
        error = ::posix_fallocate(fd, 0, static_cast<off_t>(size));
    } while (error == EINTR);
    return error == 0;
}

}  // namespace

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
    const bool ok = ::fstat(fd, &facts) == 0 && ours(facts) && reserve(fd, size);
    void* data = ok ? ::mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0) : MAP_FAILED;
    if (data == MAP_FAILED) {
        ::close(fd);
        if (created) {
            ::unlink(path.c_str());  // a block that could not be had is not left for the peer
        }
        return false;
    }
    m_data = data;
    m_size = size;
    m_fd = fd;
    m_path = path;
    m_created = created;
    return true;
}

bool SharedFile::usable() const {
    if (m_data == nullptr) {
        return false;
    }
    struct stat held {};
    struct stat named {};
    // A peer that cut the file and grew it again may have left it sparse: it is reserved once more (at
    // no cost when it is whole).
    return ::fstat(m_fd, &held) == 0 && ours(held) && held.st_nlink > 0 &&
           static_cast<std::size_t>(held.st_size) >= m_size && ::lstat(m_path.c_str(), &named) == 0 &&
           named.st_dev == held.st_dev && named.st_ino == held.st_ino && reserve(m_fd, m_size);
}

void SharedFile::close() {
    if (m_data) {
        ::munmap(m_data, m_size);
    }
    if (m_fd >= 0) {
        ::close(m_fd);
    }
    m_data = nullptr;
    m_size = 0;
    m_fd = -1;
    m_path.clear();
    m_created = false;
}

}  // namespace device
