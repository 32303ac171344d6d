// skin-compiler: builds skin files from skin sources, and prints compiled skins as text.
//
//   skin-compiler compile SOURCE OUTPUT [--plain] [--allow-missing-pictures] [--pictures DIR]...
//                         [--require LIST]...
//   skin-compiler dump SKINFILE
//
// Warnings and errors go to standard error; the exit code is 0 on success, 1 on errors, 2 on bad usage.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>
#include <vector>

#include "tools/skin-compiler/skin_dump.h"
#include "tools/skin-compiler/skin_package.h"

namespace {

int usage() {
    std::cerr << "usage: skin-compiler compile SOURCE OUTPUT [--plain] [--allow-missing-pictures]\n"
                 "                           [--pictures DIR]... [--require LIST]...\n"
                 "       skin-compiler dump SKINFILE\n";
    return 2;
}

// The result is the stream's state after the write. A file that could not be opened also gives
// false, because writing to a failed stream does nothing.
bool write_file(const std::filesystem::path& path, const std::vector<std::uint8_t>& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(out);
}

// args[0] is the source and args[1] the output, so options are parsed from index 2 on. Neither the
// skin nor its loose files are written here until the build has come back without errors.
int compile(const std::vector<std::string>& args) {
    if (args.size() < 2) {
        return usage();
    }
    skinc::PackageOptions options;
    for (std::size_t i = 2; i < args.size(); ++i) {
        if (args[i] == "--plain") {
            options.plain = true;
        } else if (args[i] == "--allow-missing-pictures") {
            options.allow_missing_pictures = true;
        } else if (args[i] == "--pictures" && i + 1 < args.size()) {
            // The ++i takes the folder name and keeps the loop from reading it as an option. When
            // "--pictures" is the last word, the i + 1 test fails and it ends at usage() like an
            // unknown option.
            options.picture_folders.push_back(args[++i]);
        } else if (args[i] == "--require" && i + 1 < args.size()) {
            options.require_lists.push_back(args[++i]);
        } else {
            return usage();
        }
    }
    const std::filesystem::path output = args[1];
    skinc::Diagnostics diagnostics;
    // The build gets the output's stem with ".skin" as the name, whatever the real extension:
    // "out/Blue.bin" gives "Blue.skin".
    const skinc::SkinPackage package =
        skinc::build_skin_file(args[0], output.stem().string() + ".skin", options, diagnostics);
    // Warnings are printed before the error test, so they also show when the build fails.
    for (const std::string& warning : diagnostics.warnings) {
        std::cerr << warning << "\n";
    }
    for (const std::string& error : diagnostics.errors) {
        std::cerr << error << "\n";
    }
    if (!diagnostics.ok()) {
        return 1;
    }
    if (!write_file(output, package.file)) {
        std::cerr << output.string() << ": error: cannot write\n";
        return 1;
    }
    // Loose files go beside the output. For a bare output name parent_path() is empty, and they
    // land in the current folder. If one fails, the skin file is already written.
    for (const skinc::LooseFile& loose : package.loose) {
        if (!write_file(output.parent_path() / loose.name, loose.bytes)) {
            std::cerr << loose.name << ": error: cannot write\n";
            return 1;
        }
    }
    return 0;
}

int dump(const std::vector<std::string>& args) {
    if (args.size() != 1) {
        return usage();
    }
    std::ifstream in(args[0], std::ios::binary);
    if (!in) {
        std::cerr << args[0] << ": error: cannot read\n";
        return 1;
    }
    const std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)),
                                          std::istreambuf_iterator<char>());
    std::cout << skinc::dump_skin(bytes);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        return usage();
    }
    const std::string command = argv[1];
    // argc is at least 2 here, so argv + 2 never passes argv + argc; a command without arguments
    // gives an empty list.
    const std::vector<std::string> args(argv + 2, argv + argc);
    if (command == "compile") {
        return compile(args);
    }
    if (command == "dump") {
        return dump(args);
    }
    return usage();
}
