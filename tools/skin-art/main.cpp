// skin-art: renders the skins' SVG artwork into the pictures the skin engine reads.
//
//   skin-art render RSVG_CONVERT SOURCE.svg OUTPUT_BASE SCALE...
//
// For each scale it runs rsvg-convert at that zoom and writes OUTPUT_BASE.png (scale 1) or
// OUTPUT_BASE_xN.png (scale N) as plain RGB, plus the "_8" mask companion (grey level = the rendered
// alpha) beside it. The engine draws pictures opaquely unless a mask exists, so a picture with any
// transparent pixel gets one; a fully opaque picture gets none (and a stale mask is removed).
// Exit code 0 on success, 1 on failure, 2 on bad usage.
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>
#include <vector>

#include "device/gdi/picture_codec.h"

namespace {

int usage() {
    std::cerr << "usage: skin-art render RSVG_CONVERT SOURCE.svg OUTPUT_BASE SCALE...\n";
    return 2;
}

// Runs the program with its arguments, without a shell; true when it exits with 0.
bool run(const std::vector<std::string>& argv) {
    std::vector<char*> raw;
    for (const std::string& a : argv) {
        raw.push_back(const_cast<char*>(a.c_str()));
    }
    raw.push_back(nullptr);
    const pid_t child = fork();
    if (child < 0) {
        return false;
    }
    if (child == 0) {
        execvp(raw[0], raw.data());
        _exit(127);
    }
    int status = 0;
    while (waitpid(child, &status, 0) < 0) {
        if (errno != EINTR) {
            return false;
        }
    }
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

std::vector<uint8_t> read_bytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Splits a rendered RGBA picture into its colour picture and, when anything is transparent, its mask.
bool split(const device::RgbaPicture& rendered, const std::string& base) {
    device::PixelBuffer image(rendered.width, rendered.height);
    device::PixelBuffer mask(rendered.width, rendered.height);
    bool transparent = false;
    for (int y = 0; y < rendered.height; ++y) {
        for (int x = 0; x < rendered.width; ++x) {
            const uint8_t* p = &rendered.rgba[(static_cast<size_t>(y) * rendered.width + x) * 4];
            const uint8_t a = p[3];
            // Fully transparent pixels carry no colour; black keeps the files small and the look clean.
            const device::Pixel colour = a == 0 ? 0 : (device::Pixel(p[0]) << 16) | (p[1] << 8) | p[2];
            image.set(x, y, colour);
            mask.set(x, y, (device::Pixel(a) << 16) | (a << 8) | a);
            transparent = transparent || a != 255;
        }
    }
    if (!device::save_png(image, base + ".png")) {
        return false;
    }
    const std::string mask_path = base + "_8.png";
    if (!transparent) {
        std::error_code ec;
        std::filesystem::remove(mask_path, ec);
        return true;
    }
    return device::save_png(mask, mask_path);
}

int render(const std::vector<std::string>& args) {
    if (args.size() < 4) {
        return usage();
    }
    const std::string& rsvg = args[0];
    const std::string& source = args[1];
    const std::string& base = args[2];
    for (size_t i = 3; i < args.size(); ++i) {
        const int scale = std::atoi(args[i].c_str());
        if (scale < 1 || scale > 4) {
            return usage();
        }
        const std::string out = scale == 1 ? base : base + "_x" + std::to_string(scale);
        const std::string rendered_path = out + ".rendered.png";
        if (!run({rsvg, "--zoom", std::to_string(scale), "--format", "png", "--output", rendered_path,
                  source})) {
            std::cerr << source << ": error: rsvg-convert failed at scale " << scale << "\n";
            return 1;
        }
        const std::vector<uint8_t> bytes = read_bytes(rendered_path);
        std::error_code ec;
        std::filesystem::remove(rendered_path, ec);
        const device::RgbaPicture rendered = device::decode_png_rgba(bytes);
        if (rendered.width == 0 || !split(rendered, out)) {
            std::cerr << source << ": error: cannot write the pictures of scale " << scale << "\n";
            return 1;
        }
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        return usage();
    }
    const std::string command = argv[1];
    const std::vector<std::string> args(argv + 2, argv + argc);
    if (command == "render") {
        return render(args);
    }
    return usage();
}
