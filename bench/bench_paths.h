#pragma once
// Where a bench finds the build tree: the folder above its own executable, from the running program's
// own path, so a bench runs the same from any folder and however it was started (a relative path, or
// a name found on PATH).
#include <filesystem>

namespace bench_support {

inline std::filesystem::path build_folder() {
    return std::filesystem::canonical("/proc/self/exe").parent_path().parent_path();
}

}  // namespace bench_support
