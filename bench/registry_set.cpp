// What one registry change costs in a store of 100,000 keys (one value each): the first change, which
// reads and parses the file, and then changes in a row, each of which saves the whole file (written,
// synced, renamed) but reads nothing back. Prints milliseconds. The folder is the system's temporary
// folder, or the one given as the first argument (the sync cost is the disk's).
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "device/system/registry_store.h"

namespace {

constexpr int kKeys = 100000;
constexpr int kChanges = 20;

using device::RegistryRoot;
using device::RegistryValue;

double set_once(uint32_t number) {
    const auto start = std::chrono::steady_clock::now();
    if (!device::registry_set_value(RegistryRoot::CurrentUser, L"Software\\WEXA", L"Counter",
                                    RegistryValue::dword(number))) {
        std::fprintf(stderr, "the change failed\n");
    }
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

}  // namespace

int main(int argc, char** argv) {
    std::string folder = (argc > 1 ? std::string(argv[1]) : std::filesystem::temp_directory_path().string()) +
                         "/tlx-registry-bench-XXXXXX";
    if (!mkdtemp(folder.data())) {
        return 1;
    }
    const std::string store = folder + "/registry.reg";
    {
        std::ofstream out(store);
        out << "Windows Registry Editor Version 5.00\n";
        for (int i = 0; i < kKeys; ++i) {
            out << "\n[HKEY_CURRENT_USER\\Software\\Bench\\Key" << i << "]\n\"Value\"=\"text of key " << i
                << "\"\n";
        }
    }
    setenv("TAMBERLIVOXEN_REGISTRY", store.c_str(), 1);
    const double first = set_once(0);
    std::vector<double> times;
    for (int i = 1; i <= kChanges; ++i) {
        times.push_back(set_once(static_cast<uint32_t>(i)));
    }
    std::sort(times.begin(), times.end());
    std::printf("registry store, %d keys, %.1f MB file\n", kKeys,
                static_cast<double>(std::filesystem::file_size(store)) / 1e6);
    std::printf("  first change (reads the file): %8.1f ms\n", first);
    std::printf("  one change, median of %d:      %8.1f ms (fastest %.1f, slowest %.1f)\n", kChanges,
                times[times.size() / 2], times.front(), times.back());
    std::printf("  file reads in all:             %8llu\n",
                static_cast<unsigned long long>(device::registry_store_loads()));
    std::filesystem::remove_all(folder);
    return 0;
}
