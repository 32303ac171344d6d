// What lifting the pen after dragging an equalizer band costs: the panel writes the settings (the whole
// settings file) and links the play path again with the bands. Goal: under 20 ms per release.
// Run on a Release build:
//   bench_equalizer_release [releases, default 200] [skin file, default the build tree's default skin]
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/panels/panel_equalizer.h"
#include "bench/bench_paths.h"
#include "device/base/text_encoding.h"
#include "device/sound/memory/memory_sound_backend.h"
#include "device/sound/sound_backend.h"
#include "foundation/path_macros.h"
#include "skinner/controls/auto_controls.h"
#include "skinner/forms/container.h"
#include "skinner/skin/properties.h"

int main(int argc, char** argv) {
    const int releases = argc > 1 ? std::max(1, std::atoi(argv[1])) : 200;
    const std::string skin =
        argc > 2 ? argv[2] : (bench_support::build_folder() / "skins" / "Default" / "Default.skin").string();
    char folder_template[] = "/tmp/tlx-bench-XXXXXX";
    const std::string folder = mkdtemp(folder_template);
    setenv("TAMBERLIVOXEN_HOME", folder.c_str(), 1);
    setenv("TAMBERLIVOXEN_REGISTRY", (folder + "/registry.reg").c_str(), 1);
    setenv("TAMBERLIVOXEN_DOCUMENTS", folder.c_str(), 1);
    os::reload_special_folders();
    device::set_sound_backend(std::make_shared<device::MemorySoundBackend>());
    std::vector<double> times;
    {
        Document document;
        skinner::AutoControlsInstalled auto_controls;
        skinner::Properties properties(device::decode_file_name(skin), {480, 640});
        if (!properties.skin().is_valid()) {
            std::fprintf(stderr, "the skin %s did not load\n", skin.c_str());
            return 1;
        }
        skinner::NullListener owner;
        skinner::Container main(nullptr, &properties, L"Main", 0, &owner);
        PanelEqualizer panel(&main, L"PanelEqualizer");
        for (int n = 0; n < PanelEqualizer::kBands; ++n) {
            panel.band_switch(n).click(skinner::ButtonEvent{});  // all three bands in the path
        }
        ControlEqualizer& curve = panel.curve();
        const skinner::Point top = curve.get_position();
        for (int i = 0; i < releases; ++i) {
            const skinner::Point centre = curve.bands().front().centre();
            curve.on_left_down(centre, false);
            const skinner::Point to{top.x + 40 + i % 100, top.y + 10 + i % 40};
            curve.on_mouse_move(to);
            const auto start = std::chrono::steady_clock::now();
            curve.on_left_up(to, false);
            const std::chrono::duration<double, std::milli> spent = std::chrono::steady_clock::now() - start;
            times.push_back(spent.count());
        }
    }
    device::set_sound_backend(nullptr);
    std::filesystem::remove_all(folder);
    double total = 0.0;
    for (double t : times) {
        total += t;
    }
    std::sort(times.begin(), times.end());
    const double median = times[times.size() / 2];
    const double p95 = times[std::min(times.size() - 1, times.size() * 95 / 100)];
    // The worst single release also shows the disk's and the machine's hiccups; the goal is judged on
    // the 95th percentile.
    std::printf(
        "equalizer pen release (settings saved, play path linked), %d releases: mean %.3f ms, median"
        " %.3f ms, 95th percentile %.3f ms, worst %.3f ms; goal under 20 ms: %s\n",
        releases, total / releases, median, p95, times.back(), p95 < 20.0 ? "met" : "MISSED");
    return 0;
}
