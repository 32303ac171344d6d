// Runs a fuzz target without libFuzzer: files named on the command line, else a fixed series of
// pseudo-random inputs (some short, some long, some made of a few repeated bytes), so that a plain test
// run exercises every target and a crash shows up there first.
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <random>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

int main(int argc, char** argv) {
    if (argc > 1) {
        for (int i = 1; i < argc; ++i) {
            std::ifstream in(argv[i], std::ios::binary);
            std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)),
                                       std::istreambuf_iterator<char>());
            LLVMFuzzerTestOneInput(bytes.data(), bytes.size());
        }
        return 0;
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
    std::puts("fuzz smoke run: 3000 inputs, no crash");
    return 0;
}
