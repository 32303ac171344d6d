#include "device/system/registry_store.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <mutex>

#include "device/base/wide_char.h"
#include "device/system/atomic_file.h"
#include "device/system/registry_file_format.h"
#include "device/system/special_folders.h"
#include "device/system/system_error.h"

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

// Holds the store's lock file exclusively for one change; other processes wait. The lock file also
// counts the changes written under it, so a writer knows without reading the store whether anyone
// else saved since its own last look: the file's stamp alone can miss a save that lands in the same
// clock tick with the same size and a recycled inode number.
class ChangeLock {
  public:
    explicit ChangeLock(const std::string& store) {
        if (!make_folders_for(store)) {
            m_error = errno;
            return;
        }
        m_fd = ::open((store + ".lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        if (m_fd < 0) {
            m_error = errno;  // a lock file of another user (left by a run as root), say
            return;
        }
        while (::flock(m_fd, LOCK_EX) != 0) {
            if (errno != EINTR) {
                m_error = errno;
                ::close(m_fd);
                m_fd = -1;
                return;
            }
        }
    }
    ~ChangeLock() {
        if (m_fd >= 0) {
            ::close(m_fd);  // releases the lock
        }
    }
    ChangeLock(const ChangeLock&) = delete;
    ChangeLock& operator=(const ChangeLock&) = delete;

    bool held() const { return m_fd >= 0; }
    int error() const { return m_error; }

    // The number of changes saved so far (0 for a new lock file).
    uint64_t saved_changes() const {
        uint64_t count = 0;
        return ::pread(m_fd, &count, sizeof count, 0) == static_cast<ssize_t>(sizeof count) ? count : 0;
    }
    void count_saved_change(uint64_t count) const {
        [[maybe_unused]] const ssize_t written = ::pwrite(m_fd, &count, sizeof count, 0);
    }

  private:
    int m_fd = -1;
    int m_error = 0;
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
        refresh(std::nullopt);
        return read(static_cast<const KeyMap&>(m_keys));
    }

    // Runs `change` on the current keys under the change lock and saves them when it answers true.
    // False, with the thread's last error set, when the change was wanted but could not be saved, and
    // when the lock could not be had: a change without it could undo another process's change.
    template <typename Change>
    bool change(Change change) {
        std::lock_guard lock(m_mutex);
        const std::string path = current_path();
        if (path.empty()) {
            refresh(std::nullopt);
            change(m_keys);  // memory-only store
            return true;
        }
        ChangeLock file_lock(path);
        if (!file_lock.held()) {
            set_last_error(error_from_errno(file_lock.error()));
            return false;
        }
        const uint64_t saved_changes = file_lock.saved_changes();
        if (!refresh(saved_changes)) {
            return false;  // never write back keys we could not read afresh
        }
        if (!change(m_keys)) {
            return true;
        }
        if (!replace_private_file_atomically(m_path, registry_detail::format_store(m_keys))) {
            forget();  // read the disk again next time: our change is not there
            return false;
        }
        m_stamp = stamp_of(m_path);
        m_saved_changes = saved_changes + 1;
        file_lock.count_saved_change(*m_saved_changes);
        return true;
    }

    uint64_t loads() {
        std::lock_guard lock(m_mutex);
        return m_loads;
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
    // Reads the file again when its stamp changed, and under the change lock also when the count of
    // saved changes is not the one we last saw. False (with the last error set) when the file exists
    // but could not be read; what we had is kept then.
    bool refresh(std::optional<uint64_t> saved_changes) {
        const std::string path = current_path();
        if (path != m_path) {
            m_path = path;
            forget();
        }
        if (m_path.empty()) {
            m_loaded = true;
            return true;
        }
        const FileStamp stamp = stamp_of(m_path);
        if (m_loaded && stamp == m_stamp && (!saved_changes || saved_changes == m_saved_changes)) {
            return true;
        }
        std::string bytes;
        if (!read_whole(m_path, bytes)) {
            set_last_error(error_from_errno(errno));
            return false;
        }
        m_keys = registry_detail::parse_store(bytes);
        ++m_loads;
        m_stamp = stamp;
        m_loaded = true;
        // Read without the lock we cannot tell which change this is; the next change reads again.
        m_saved_changes = saved_changes;
        return true;
    }

    void forget() {
        m_keys.clear();
        m_stamp = {};
        m_loaded = false;
        m_saved_changes.reset();
    }

    std::mutex m_mutex;
    std::string m_path;
    FileStamp m_stamp;
    bool m_loaded = false;
    std::optional<uint64_t> m_saved_changes;  // as counted by the lock file when we last read or wrote
    uint64_t m_loads = 0;
    KeyMap m_keys;
};

const Key* find_key(const KeyMap& keys, const std::wstring& path) {
    const auto it = keys.find(lower_text(path));
    return it == keys.end() ? nullptr : &it->second;
}

// The key's path, or nothing (with the last error set) for a sub-key the file could not hold as named.
std::optional<std::wstring> path_of(RegistryRoot root, std::wstring_view sub_key) {
    if (!registry_detail::is_storable_sub_key(sub_key)) {
        set_last_error(error_code::invalid_parameter);
        return std::nullopt;
    }
    return registry_detail::key_path(root, sub_key);
}

bool is_root_path(const std::wstring& path) {
    return path.find(L'\\') == std::wstring::npos;
}

}  // namespace

bool registry_open_key(RegistryRoot root, std::wstring_view sub_key, bool create) {
    const auto checked = path_of(root, sub_key);
    if (!checked) {
        return false;
    }
    const std::wstring& path = *checked;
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
    const auto checked = path_of(root, sub_key);
    if (!checked) {
        return std::nullopt;
    }
    const std::wstring& path = *checked;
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
    const auto checked = path_of(root, sub_key);
    if (!checked) {
        return false;
    }
    const std::wstring& path = *checked;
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

bool registry_set_values(RegistryRoot root, const std::vector<RegistryEntry>& entries) {
    std::vector<std::wstring> paths;
    for (const RegistryEntry& entry : entries) {
        const auto checked = path_of(root, entry.sub_key);
        if (!checked) {
            return false;
        }
        paths.push_back(*checked);
    }
    return Store::instance().change([&](KeyMap& keys) {
        for (size_t i = 0; i < entries.size(); ++i) {
            Key& key = registry_detail::ensure_key(keys, paths[i]);
            auto& entry = key.values[lower_text(entries[i].name)];
            if (entry.first.empty()) {
                entry.first = entries[i].name;
            }
            entry.second = entries[i].value;
        }
        return !entries.empty();
    });
}

std::optional<std::vector<std::wstring>> registry_sub_keys(RegistryRoot root, std::wstring_view sub_key) {
    const auto checked = path_of(root, sub_key);
    if (!checked) {
        return std::nullopt;
    }
    const std::wstring& path = *checked;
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

uint64_t registry_store_loads() {
    return Store::instance().loads();
}

}  // namespace device
