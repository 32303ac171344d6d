// What showing a large folder costs: a folder of 10,000 sound files is listed (walked, one stat per
// entry, rows with their texts made once), sorted by name, by date and by size, and its first screen
// painted, in the default skin at 240 x 320. The goal is under 100 ms from the walk to the painted
// screen. Beside it, the same name sort the handheld's way, lower-casing both names at every comparison,
// to show what the keys made once per row save. Run on a Release build from the build folder:
// bench_file_list [skin path] [file count]
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "device/base/text_encoding.h"
#include "device/gdi/gdi.h"
#include "explorer/control_list_files.h"
#include "foundation/path_text.h"
#include "skinner/draw/canvas.h"
#include "skinner/forms/container.h"
#include "skinner/skin/properties.h"

namespace {

double ms_since(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

}  // namespace

int main(int argc, char** argv) {
    const std::string skin = argc > 1 ? argv[1] : "skins/Default/Default.skin";
    const int count = argc > 2 ? std::atoi(argv[2]) : 10000;
    skinner::Properties properties(device::decode_file_name(skin), {240, 320});
    if (!properties.skin().is_valid()) {
        std::fprintf(stderr, "cannot load %s (run from the build folder)\n", skin.c_str());
        return 1;
    }
    const std::filesystem::path folder = std::filesystem::temp_directory_path() / "bench_file_list";
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    const char* extensions[] = {".wav", ".mp3", ".ogg", ".WMA", ".txt"};
    for (int i = 0; i < count; ++i) {
        // Names in no order, of mixed case, sizes spread over three sizes of label.
        const int n = (i * 7919) % count;
        std::ofstream out(
            folder / ("Memo " + std::string(n % 3 == 0 ? "B" : "a") + std::to_string(n) + extensions[i % 4]));
        out << std::string(static_cast<size_t>((n * 37) % 3000), 'x');
    }
    const std::wstring path = device::decode_file_name(folder.string());

    const int width = 232;
    const int height = 268;
    const device::BitmapId bitmap = device::create_bitmap(width, height);
    const device::DcId dc = device::create_compatible_dc();
    device::select_bitmap(dc, bitmap);

    double best_total = 1e9;
    double best_list = 0;
    double best_sort = 0;
    double best_paint = 0;
    int rows = 0;
    for (int round = 0; round < 5; ++round) {
        skinner::Container form(nullptr, &properties, L"TplExplorer", 0, nullptr);
        ControlListFiles list(&form, L"lstFilelist");
        show_sound_files(list);
        show_playlist_files(list);
        list.set_rect({0, 0}, {width, height});
        const auto start = std::chrono::steady_clock::now();
        list.set_sort_order(SortName);
        list.set_folder(path);
        const double listed = ms_since(start);
        const auto sorting = std::chrono::steady_clock::now();
        list.set_sort_order(SortDate);
        list.set_sort_order(SortSizeDesc);
        list.set_sort_order(SortName);
        const double sorted = ms_since(sorting) / 3;
        const auto painting = std::chrono::steady_clock::now();
        skinner::Canvas canvas(dc, {0, 0}, {width, height});
        list.paint(canvas, {0, 0}, {width, height});
        const double painted = ms_since(painting);
        const double total = listed + painted;
        rows = list.get_row_count();
        if (total < best_total) {
            best_total = total;
            best_list = listed;
            best_sort = sorted;
            best_paint = painted;
        }
    }
    std::printf(
        "%d files, %d rows: listed and sorted by name %.1f ms, first screen painted %.2f ms, "
        "together %.1f ms (goal 100 ms); a later sort %.2f ms\n",
        count, rows, best_list, best_paint, best_total, best_sort);

    // The same rows sorted by name the handheld's way.
    skinner::Container form(nullptr, &properties, L"TplExplorer", 0, nullptr);
    ControlListFiles list(&form, L"lstFilelist");
    show_sound_files(list);
    list.set_folder(path);
    std::vector<FileItem> items = list.rows();
    const auto start = std::chrono::steady_clock::now();
    std::sort(items.begin(), items.end(), [](const FileItem& a, const FileItem& b) {
        return os::to_lower(a.name) < os::to_lower(b.name);
    });
    std::printf("the same name sort lower-casing at every comparison: %.1f ms\n", ms_since(start));
    std::filesystem::remove_all(folder);
    return 0;
}
