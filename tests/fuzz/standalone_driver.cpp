// Runs a fuzz target without libFuzzer: the files named on the command line (a folder stands for the
// files in it, such as the target's starting corpus), then a fixed series of pseudo-random inputs (some
// short, some long, some made of a few repeated bytes), so that a plain test run exercises every target
// and a crash shows up there first.
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

namespace {

void run_file(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    LLVMFuzzerTestOneInput(bytes.data(), bytes.size());
}

}  // namespace

int main(int argc, char** argv) {
    int files = 0;
    for (int i = 1; i < argc; ++i) {
        const std::filesystem::path path(argv[i]);
        if (std::filesystem::is_directory(path)) {
            for (const auto& entry : std::filesystem::directory_iterator(path)) {
                if (entry.is_regular_file()) {
                    run_file(entry.path());
                    ++files;
                }
            }
        } else {
            run_file(path);
            ++files;
        }
    }
    std::mt19937 random(12345);
    std::vector<uint8_t> bytes;
    for (int round = 0; round < 3000; ++round) {
        const size_t size = (round % 10 == 0) ? random() % 65536 : random() % 512;
        bytes.resize(size);
        const bool sparse = round % 3 == 0;
        for (auto& b : bytes) {
            b = static_cast<uint8_t>(sparse ? (random() % 4 == 0 ? random() : 0) : random());
        }
        LLVMFuzzerTestOneInput(bytes.data(), bytes.size());
    }
    std::printf("fuzz smoke run: %d files, 3000 inputs, no crash\n", files);
    return 0;
}
