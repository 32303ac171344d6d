// What opening the settings dialog costs with 50 skins installed: building the form and its seven
// pages, the skin page's walk of the skin folders (each file's header read) and the two previews.
// Goal: under 100 ms per opening. Run on a Release build:
//   bench_settings_dialog_open [openings, default 20] [skins, default 50]
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/settings/settings_form.h"
#include "bench/bench_paths.h"
#include "device/screen/memory/memory_screen_backend.h"
#include "device/screen/screen.h"
#include "device/shell/shell.h"
#include "device/sound/memory/memory_sound_backend.h"
#include "device/sound/sound_backend.h"
#include "document/document.h"
#include "document/settings/dialog_properties.h"
#include "foundation/path_macros.h"
#include "skinner/controls/auto_controls.h"

// Builds a temporary program folder with the wanted number of skins, then repeatedly constructs
// and destroys the settings form on an in-memory screen and prints the median and slowest times.
// The environment must point at that folder before the special folders are reloaded, and the
// screen, shell, controls and document must exist before the first form. The dialog properties are
// shared by all openings, so loading the dialog skin isn't part of the timed work.
int main(int argc, char** argv) {
    // atoi gives 0 for text that isn't a number, which becomes one opening here. At least one is
    // needed, as the median and maximum read from the list of times.
    const int openings = argc > 1 ? std::max(1, std::atoi(argv[1])) : 20;
    const int skins = argc > 2 ? std::max(0, std::atoi(argv[2])) : 50;
    namespace fs = std::filesystem;
    const fs::path build = bench_support::build_folder();
    char folder_template[] = "/tmp/tlx-bench-XXXXXX";
    const std::string folder = mkdtemp(folder_template);
    setenv("TAMBERLIVOXEN_HOME", folder.c_str(), 1);
    setenv("TAMBERLIVOXEN_REGISTRY", (folder + "/registry.reg").c_str(), 1);
    setenv("TAMBERLIVOXEN_DOCUMENTS", folder.c_str(), 1);
    os::reload_special_folders();
    fs::create_directories(folder + "/skins");
    fs::copy(build / "skins" / "settings", folder + "/skins/settings", fs::copy_options::recursive);
    fs::copy(build / "skins" / "Default", folder + "/skins/Default", fs::copy_options::recursive);
    fs::copy(build / "English.lng", folder + "/English.lng");
    // With 50 skins this makes Skin1 to Skin49. Each gets just the .skin file, renamed to match
    // its folder.
    for (int i = 1; i < skins; ++i) {  // the default skin is the first of them
        const std::string name = "Skin" + std::to_string(i);
        fs::create_directories(folder + "/skins/" + name);
        fs::copy(build / "skins" / "Default" / "Default.skin",
                 folder + "/skins/" + name + "/" + name + ".skin");
    }
    device::set_sound_backend(std::make_shared<device::MemorySoundBackend>());
    std::vector<double> times;
    {
        // The block ends before the folder is removed, so the objects that work with its files are
        // gone by then.
        device::Screen screen(std::make_unique<device::MemoryScreenBackend>(device::Size{240, 320}));
        device::Shell shell(screen);
        skinner::AutoControlsInstalled auto_controls;
        Document document;
        if (!dialog_properties().skin().is_valid()) {
            std::fprintf(stderr, "the dialog skin did not load from %s\n", folder.c_str());
            return 1;
        }
        dialog_properties().set_language(expanded_path(L"%app_path%/English.lng"));
        UserSettings settings = document.settings();
        for (int i = 0; i < openings; ++i) {
            const auto start = std::chrono::steady_clock::now();
            size_t listed = 0;
            {
                // The inner scope ends the form's life before the clock is read, so closing is
                // timed too.
                SettingsForm form(nullptr, &dialog_properties(), &settings);
                listed = form.skin().finder().main_skins.size();
            }
            const std::chrono::duration<double, std::milli> spent = std::chrono::steady_clock::now() - start;
            times.push_back(spent.count());
            if (i == 0) {
                std::printf("skins listed: %zu\n", listed);
            }
        }
        // Called while the document, shell and screen are still alive, since they go at the
        // closing brace.
        destroy_dialog_properties();
    }
    fs::remove_all(folder);
    std::sort(times.begin(), times.end());
    // For an even count the median is the upper of the two middle values: with 20 openings,
    // times[10], the eleventh.
    std::printf(
        "settings dialog, %d skins: open and close median %.2f ms, max %.2f ms over %d openings "
        "(goal: under 100 ms)\n",
        skins, times[times.size() / 2], times.back(), openings);
    return 0;
}
