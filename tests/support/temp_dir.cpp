#include "tests/support/temp_dir.h"

#include <cstdlib>
#include <mutex>
#include <set>
#include <stdexcept>
#include <system_error>

namespace testing_support {

namespace {

// The gallery runs (scripts/screenshots.sh) name the folder where test folders go in
// TLX_GALLERY_HOMES; there each folder gets the first free name of a few users' homes, in the order
// the test makes them, so the paths the pictures show read like real ones and stay the same from run to
// run. Everywhere else the names are random, so tests running side by side never meet.
const char* const kHomeNames[] = {"me", "anna", "ben", "carla", "dora", "emil", "frida", "gus"};

std::mutex g_names_lock;
std::set<std::filesystem::path> g_names_in_use;

std::filesystem::path named_home() {
    const char* homes = std::getenv("TLX_GALLERY_HOMES");
    if (homes == nullptr || *homes == '\0') {
        return {};
    }
    std::lock_guard<std::mutex> lock(g_names_lock);
    for (const char* name : kHomeNames) {
        const std::filesystem::path path = std::filesystem::path(homes) / name;
        std::error_code error;
        if (g_names_in_use.count(path) == 0 && std::filesystem::create_directories(path, error)) {
            g_names_in_use.insert(path);
            return path;
        }
    }
    return {};  // every name taken: a random one
}

std::filesystem::path random_folder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "tlx-test-XXXXXX").string();
    if (!mkdtemp(pattern.data())) {
        throw std::runtime_error("cannot make a temporary folder");
    }
    return pattern;
}

}  // namespace

TempDir::TempDir() {
    m_path = named_home();
    if (m_path.empty()) {
        m_path = random_folder();
    }
}

TempDir::~TempDir() {
    std::error_code ignored;
    std::filesystem::remove_all(m_path, ignored);
    std::lock_guard<std::mutex> lock(g_names_lock);
    g_names_in_use.erase(m_path);
}

}  // namespace testing_support
