#include "device/system/registry_store.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <mutex>

#include "device/base/wide_char.h"
#include "device/system/registry_file_format.h"
#include "device/system/special_folders.h"

namespace device {
namespace {

using registry_detail::Key;
using registry_detail::KeyMap;

// What the file looked like when it was last read; any difference means someone changed it.
struct FileStamp {
    bool exists = false;
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = 0;
    struct timespec modified {};
    struct timespec changed {};

    bool operator==(const FileStamp& o) const {
        return exists == o.exists && device == o.device && inode == o.inode && size == o.size &&
               modified.tv_sec == o.modified.tv_sec && modified.tv_nsec == o.modified.tv_nsec &&
               changed.tv_sec == o.changed.tv_sec && changed.tv_nsec == o.changed.tv_nsec;
    }
};

FileStamp stamp_of(const std::string& path) {
    FileStamp stamp;
    struct stat st {};
    if (!path.empty() && ::stat(path.c_str(), &st) == 0) {
        stamp = {true, st.st_dev, st.st_ino, st.st_size, st.st_mtim, st.st_ctim};
    }
    return stamp;
}

bool read_whole(const std::string& path, std::string& out) {
    out.clear();
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        return errno == ENOENT;
    }
    char buffer[16384];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            ::close(fd);
            return n == 0;
        }
        out.append(buffer, static_cast<size_t>(n));
    }
}

bool make_folders_for(const std::string& file) {
    for (std::size_t slash = file.find('/', 1); slash != std::string::npos;
         slash = file.find('/', slash + 1)) {
        if (::mkdir(file.substr(0, slash).c_str(), 0700) != 0 && errno != EEXIST) {
            return false;
        }
    }
    return true;
}

bool write_atomically(const std::string& path, const std::string& bytes) {
    if (!make_folders_for(path)) {
        return false;
    }
    std::string temp = path + ".tmp-XXXXXX";
    const int fd = ::mkostemp(temp.data(), O_CLOEXEC);
    if (fd < 0) {
        return false;
    }
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            break;
        }
        done += static_cast<size_t>(n);
    }
    const bool ok = done == bytes.size() && ::fchmod(fd, 0600) == 0 && ::fsync(fd) == 0;
    ::close(fd);
    if (!ok || ::rename(temp.c_str(), path.c_str()) != 0) {
        ::unlink(temp.c_str());
        return false;
    }
    return true;
}

// Holds the store's lock file exclusively for one change; other processes wait.
class ChangeLock {
  public:
    explicit ChangeLock(const std::string& store) {
        if (store.empty() || !make_folders_for(store)) {
            return;
        }
        m_fd = ::open((store + ".lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        while (m_fd >= 0 && ::flock(m_fd, LOCK_EX) != 0 && errno == EINTR) {
        }
    }
    ~ChangeLock() {
        if (m_fd >= 0) {
            ::close(m_fd);  // releases the lock
        }
    }
    ChangeLock(const ChangeLock&) = delete;
    ChangeLock& operator=(const ChangeLock&) = delete;

  private:
    int m_fd = -1;
};

class Store {
  public:
    static Store& instance() {
        static Store store;
        return store;
    }

    // Runs `read` on the current keys, read again first when the file changed.
    template <typename Read>
    auto with_current(Read read) {
        std::lock_guard lock(m_mutex);
        refresh(false);
        return read(static_cast<const KeyMap&>(m_keys));
    }

    // Runs `change` on freshly read keys under the change lock and saves them when it answers true.
    // False when the change was wanted but could not be saved.
    template <typename Change>
    bool change(Change change) {
        std::lock_guard lock(m_mutex);
        ChangeLock file_lock(current_path());
        if (!refresh(true)) {
            return false;  // never write back keys we could not read afresh
        }
        if (!change(m_keys)) {
            return true;
        }
        if (m_path.empty()) {
            return true;  // memory-only store
        }
        if (!write_atomically(m_path, registry_detail::format_store(m_keys))) {
            m_stamp = {};  // read the disk again next time: our change is not there
            m_loaded = false;
            return false;
        }
        m_stamp = stamp_of(m_path);
        return true;
    }

    static std::string current_path() {
        const char* over = std::getenv("TAMBERLIVOXEN_REGISTRY");
        if (over && *over) {
            return over;
        }
        const std::string config = config_folder();
        return config.empty() ? std::string() : config + "/Tamberlivoxen/registry.reg";
    }

  private:
    // False when the file exists but could not be read (what we had is kept).
    bool refresh(bool always) {
        const std::string path = current_path();
        if (path != m_path) {
            m_path = path;
            m_keys.clear();
            m_loaded = false;
        }
        if (m_path.empty()) {
            m_loaded = true;
            return true;
        }
        const FileStamp stamp = stamp_of(m_path);
        if (!always && m_loaded && stamp == m_stamp) {
            return true;
        }
        std::string bytes;
        if (!read_whole(m_path, bytes)) {
            return false;
        }
        m_keys = registry_detail::parse_store(bytes);
        m_stamp = stamp;
        m_loaded = true;
        return true;
    }

    std::mutex m_mutex;
    std::string m_path;
    FileStamp m_stamp;
    bool m_loaded = false;
    KeyMap m_keys;
};

const Key* find_key(const KeyMap& keys, const std::wstring& path) {
    const auto it = keys.find(lower_text(path));
    return it == keys.end() ? nullptr : &it->second;
}

bool is_root_path(const std::wstring& path) {
    return path.find(L'\\') == std::wstring::npos;
}

}  // namespace

bool registry_open_key(RegistryRoot root, std::wstring_view sub_key, bool create) {
    const std::wstring path = registry_detail::key_path(root, sub_key);
    if (is_root_path(path)) {
        return true;  // the roots always exist
    }
    const bool exists =
        Store::instance().with_current([&](const KeyMap& keys) { return find_key(keys, path) != nullptr; });
    if (exists || !create) {
        return exists;
    }
    return Store::instance().change([&](KeyMap& keys) {
        if (find_key(keys, path)) {
            return false;
        }
        registry_detail::ensure_key(keys, path);
        return true;
    });
}

std::optional<RegistryValue> registry_get_value(RegistryRoot root, std::wstring_view sub_key,
                                                std::wstring_view name) {
    const std::wstring path = registry_detail::key_path(root, sub_key);
    return Store::instance().with_current([&](const KeyMap& keys) -> std::optional<RegistryValue> {
        const Key* key = find_key(keys, path);
        if (!key) {
            return std::nullopt;
        }
        const auto it = key->values.find(lower_text(name));
        if (it == key->values.end()) {
            return std::nullopt;
        }
        return it->second.second;
    });
}

bool registry_set_value(RegistryRoot root, std::wstring_view sub_key, std::wstring_view name,
                        const RegistryValue& value) {
    const std::wstring path = registry_detail::key_path(root, sub_key);
    return Store::instance().change([&](KeyMap& keys) {
        Key& key = registry_detail::ensure_key(keys, path);
        auto& entry = key.values[lower_text(name)];
        if (entry.first.empty()) {
            entry.first = std::wstring(name);
        }
        entry.second = value;
        return true;
    });
}

std::optional<std::vector<std::wstring>> registry_sub_keys(RegistryRoot root, std::wstring_view sub_key) {
    const std::wstring path = registry_detail::key_path(root, sub_key);
    return Store::instance().with_current(
        [&](const KeyMap& keys) -> std::optional<std::vector<std::wstring>> {
            const std::wstring lowered = lower_text(path);
            if (!is_root_path(path) && keys.find(lowered) == keys.end()) {
                return std::nullopt;
            }
            const std::wstring prefix = lowered + L'\\';
            std::vector<std::wstring> names;
            for (auto it = keys.lower_bound(prefix); it != keys.end() && it->first.starts_with(prefix);
                 ++it) {
                const std::wstring_view rest = std::wstring_view(it->second.path).substr(prefix.size());
                if (rest.find(L'\\') == std::wstring_view::npos) {
                    names.emplace_back(rest);
                }
            }
            return names;
        });
}

std::string registry_store_path() {
    return Store::current_path();
}

}  // namespace device
