// Copying with the explorer's progress form shown (headless 480 x 640 screen, the default dialog skin)
// against cp in the same run: one large file, and a tree of many small files. The progress form pumps and
// repaints at most every 40 ms, so the large copy should run at cp's speed (goal: at least 0.9 of it).
// Run on a Release build from the build tree: bench_file_copy [megabytes=1024] [files=10000] [folder]
// [rounds=5]; each figure is the best of the rounds, cp and ours taking turns.
// The folder (default: the current one) must have room for about three times the data.
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "bench/bench_paths.h"
#include "device/base/clock.h"
#include "device/base/text_encoding.h"
#include "device/screen/memory/memory_screen_backend.h"
#include "device/screen/screen.h"
#include "device/shell/shell.h"
#include "explorer/file_operations/explorer_manager.h"
#include "skinner/controls/auto_controls.h"
#include "skinner/skin/properties.h"

namespace fs = std::filesystem;

namespace {

double seconds_since(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Runs the command in args as a child process and returns the wall time from before the fork to
// the end of the wait, so process start-up counts in cp's figure. A failed run ends the whole
// benchmark, so a returned time belongs to a finished copy.
double run_cp(const std::vector<std::string>& args) {
    const auto start = std::chrono::steady_clock::now();
    const pid_t pid = ::fork();
    if (pid == 0) {
        std::vector<char*> argv;
        // The pointers borrow the strings in args, which live until execvp replaces the child; the
        // cast is needed because execvp takes char* but does not write through it.
        for (const auto& a : args) {
            argv.push_back(const_cast<char*>(a.c_str()));
        }
        // execvp finds the end of the arguments by this null. It returns only on failure, and
        // _exit then ends the child without flushing the stdio buffers it inherited from the
        // parent.
        argv.push_back(nullptr);
        ::execvp(argv[0], argv.data());
        ::_exit(127);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    // A child killed by a signal has no exit status, so WIFEXITED is asked first. A cp that could
    // not be started arrives here as status 127.
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        std::fprintf(stderr, "cp failed\n");
        std::exit(1);
    }
    return seconds_since(start);
}

// Writes bytes in pieces of at most 1 MiB, each piece from the same place in a 2 MiB block that is
// filled once. As start is below half and n is at most half, start + n stays inside the block.
// Zero bytes leave an empty file.
void write_file(const fs::path& path, size_t bytes, unsigned salt) {
    static const std::vector<char> block = [] {
        std::vector<char> b(2 << 20);
        for (size_t i = 0; i < b.size(); ++i) {
            // The cast keeps bits 13 to 20 of the product, which gives the same varied bytes on
            // each run: byte 0 is 0, byte 1 is 187 (unsigned).
            b[i] = static_cast<char>((i * 2654435761u) >> 13);
        }
        return b;
    }();
    const size_t half = block.size() / 2;
    const size_t start = salt % half;  // files differ by where in the block they start
    std::ofstream out(path, std::ios::binary);
    for (size_t left = bytes; left > 0;) {
        const size_t n = std::min(left, half);
        out.write(block.data() + start, static_cast<std::streamsize>(n));
        left -= n;
    }
}

// Best times in seconds. The huge starting values let std::min take the first measured round as it
// is.
struct Result {
    double cp = 1e9;
    double ours = 1e9;
    double bare = 1e9;  // the engine alone, no form
};

// Adds nothing to FileManager, so its copy runs with the base class's own behaviour.
struct BareEngine : FileManager {};

}  // namespace

int main(int argc, char** argv) {
    const size_t megabytes = argc > 1 ? std::strtoul(argv[1], nullptr, 10) : 1024;
    const int files = argc > 2 ? std::atoi(argv[2]) : 10000;
    const fs::path base = argc > 3 ? fs::path(argv[3]) : fs::current_path();
    const int rounds = argc > 4 ? std::atoi(argv[4]) : 5;
    const fs::path build = bench_support::build_folder();
    // The process id keeps two runs in the same base folder apart.
    const fs::path work = base / ("bench-file-copy-" + std::to_string(::getpid()));
    fs::create_directories(work / "home");
    // Set before the screen, shell and skin objects are made; the last argument replaces a value
    // already in the environment.
    setenv("TAMBERLIVOXEN_HOME", (work / "home").c_str(), 1);
    setenv("TAMBERLIVOXEN_REGISTRY", (work / "home" / "registry.reg").c_str(), 1);

    device::Clock::use_real();
    device::Screen screen(std::make_unique<device::MemoryScreenBackend>(device::Size{480, 640}));
    device::Shell shell(screen);
    skinner::AutoControlsInstalled auto_controls;
    skinner::Properties properties(
        device::decode_file_name((build / "skins/settings/settings.skin").string()),
        skinner::ScreenSize{480, 640});
    properties.set_language(device::decode_file_name((build / "English.lng").string()));
    // Checked before the test data is written, so an unbuilt skin fails at once and not after a
    // gigabyte of writing.
    if (!properties.check_version(L"TamberlivoxenSettings_500", {480, 640})) {
        std::fprintf(stderr, "no dialog skin in %s (build the skins target)\n", build.c_str());
        return 1;
    }

    std::printf("making %zu MB and %d small files in %s\n", megabytes, files, work.c_str());
    // A megabyte here is 2^20 bytes, so the default 1024 makes 1,073,741,824 bytes, and the MB/s
    // figures below use the same unit.
    write_file(work / "big", megabytes << 20, 1);
    for (int i = 0; i < files; ++i) {
        // A hundred files go into each folder: file 9999 lands in folder99.
        const fs::path folder = work / "tree" / ("folder" + std::to_string(i / 100));
        fs::create_directories(folder);
        // Sizes run from 512 to at most 4607 bytes: file 110 gets 512 + 4070 = 4582, file 111
        // wraps round to 512 + 11 = 523.
        write_file(folder / ("file" + std::to_string(i) + ".wav"), 512 + static_cast<size_t>(i * 37 % 4096),
                   static_cast<unsigned>(i));
    }

    Result big, tree;
    int pumps = 0;
    for (int round = 0; round < rounds; ++round) {
        // Each round starts with empty targets, so neither side meets a file left by the round
        // before.
        fs::remove_all(work / "out");
        fs::create_directories(work / "out/cp");
        fs::create_directories(work / "out/ours");
        big.cp = std::min(big.cp, run_cp({"cp", (work / "big").string(), (work / "out/cp/big").string()}));
        {
            // The manager is made before the clock starts, so only copy() is timed.
            ExplorerManager manager(nullptr, &properties, L"Confirm5Way");
            const auto start = std::chrono::steady_clock::now();
            if (!manager.copy({device::decode_file_name((work / "big").string())},
                              device::decode_file_name((work / "out/ours").string()))) {
                std::fprintf(stderr, "our copy failed\n");
                return 1;
            }
            big.ours = std::min(big.ours, seconds_since(start));
        }
        {
            // The copy just made with the form has to go first, so that the engine also writes a
            // new file; the removal is not timed.
            fs::remove(work / "out/ours/big");
            BareEngine engine;
            const auto start = std::chrono::steady_clock::now();
            engine.copy({device::decode_file_name((work / "big").string())},
                        device::decode_file_name((work / "out/ours").string()));
            big.bare = std::min(big.bare, seconds_since(start));
        }
        // out/cp/tree does not exist yet, so cp -r creates it as the copy; were it there, cp would
        // put a second tree inside it.
        tree.cp = std::min(tree.cp,
                           run_cp({"cp", "-r", (work / "tree").string(), (work / "out/cp/tree").string()}));
        {
            ExplorerManager manager(nullptr, &properties, L"Confirm5Way");
            const auto start = std::chrono::steady_clock::now();
            if (!manager.copy({device::decode_file_name((work / "tree").string())},
                              device::decode_file_name((work / "out/ours").string()))) {
                std::fprintf(stderr, "our tree copy failed\n");
                return 1;
            }
            tree.ours = std::min(tree.ours, seconds_since(start));
        }
        // Counts the finished rounds, for the "best of" in the report.
        ++pumps;
    }
    const double mb = static_cast<double>(megabytes);
    // The ratio is cp's time over ours, so above 1 means ours was faster: 0.9 s against 1.0 s
    // gives 0.90, just at the goal.
    std::printf(
        "large file, %zu MB (best of %d):  cp %.3f s (%.0f MB/s)   ours %.3f s (%.0f MB/s)   ratio %.2f\n",
        megabytes, pumps, big.cp, mb / big.cp, big.ours, mb / big.ours, big.cp / big.ours);
    std::printf("large file, engine alone:             %.3f s (%.0f MB/s)   ratio %.2f\n", big.bare,
                mb / big.bare, big.cp / big.bare);
    std::printf("tree of %d files (best of %d):     cp -r %.3f s   ours %.3f s   ratio %.2f\n", files, pumps,
                tree.cp, tree.ours, tree.cp / tree.ours);
    fs::remove_all(work);
    return 0;
}
