// What a large bookmark file costs: 100,000 marks (every other one on the play list, in an order of its
// own) are saved and read back, and the main skin's position bar is painted with them at 480 x 640. The
// goals are a read under 0.5 s and a paint under 10 ms: the program reads a file's marks and paints
// them before its first screen, and paints the bar again as the position moves. The exit status is 1
// when a goal is missed. Run on a Release build from the build folder:
// bench_bookmark_file [mark count] [skin path]
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "app/controls/control_progress_bookmarks.h"
#include "device/base/text_encoding.h"
#include "device/gdi/gdi.h"
#include "document/bookmarks/bookmark_list.h"
#include "skinner/draw/canvas.h"
#include "skinner/forms/container.h"
#include "skinner/skin/properties.h"

namespace {

double seconds_since(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// The best of a few paints of the position bar of the main skin's "Main" form; negative when the skin
// cannot be loaded.
double position_bar_paint_seconds(const std::string& skin, const BookmarkList& marks) {
    skinner::Properties properties(device::decode_file_name(skin), {480, 640});
    if (!properties.skin().is_valid()) {
        return -1;
    }
    skinner::Container form(nullptr, &properties, L"Main", 0, nullptr);
    ControlProgressBookmarks bar(&form, L"pbPosition");
    const skinner::Point size = bar.get_size();
    const device::BitmapId bitmap = device::create_bitmap(size.x, size.y);
    const device::DcId dc = device::create_compatible_dc();
    device::select_bitmap(dc, bitmap);
    bar.set_bookmarks(&marks, marks.marks.back().position + 10);
    bar.set_position(0.5);
    double best = 1e9;
    for (int round = 0; round < 5; ++round) {
        skinner::Canvas canvas(dc, {0, 0}, size);
        const auto start = std::chrono::steady_clock::now();
        bar.paint(canvas, {0, 0}, size);
        best = std::min(best, seconds_since(start));
    }
    return best;
}

}  // namespace

int main(int argc, char** argv) {
    const int count = argc > 1 ? std::atoi(argv[1]) : 100000;
    const std::string skin = argc > 2 ? argv[2] : "skins/Default/Default.skin";
    BookmarkList marks;
    for (int i = 0; i < count; ++i) {
        marks.insert(i * 10, L"Mark " + std::to_wstring(i), false);
    }
    for (int i = count - 1; i >= 0; i -= 2) {
        marks.add_to_play_list(i);
    }
    const std::filesystem::path file = std::filesystem::temp_directory_path() / "bench_bookmark_file.wav.bm";
    const std::wstring path = device::decode_file_name(file.string());

    double best_save = 1e9;
    double best_read = 1e9;
    bool same = true;
    for (int round = 0; round < 3; ++round) {
        const auto saving = std::chrono::steady_clock::now();
        if (!marks.save(path)) {
            std::fprintf(stderr, "cannot write %s\n", file.string().c_str());
            return 1;
        }
        best_save = std::min(best_save, seconds_since(saving));
        const auto reading = std::chrono::steady_clock::now();
        const BookmarkList read(path);
        best_read = std::min(best_read, seconds_since(reading));
        same = same && read == marks;
    }
    std::filesystem::remove(file);
    std::printf("%d marks (%d on the play list): saved in %.3f s, read in %.3f s (goal 0.5 s)%s\n", count,
                marks.play_count(), best_save, best_read, same ? "" : "; THE READ LIST DIFFERS");
    const double paint = position_bar_paint_seconds(skin, marks);
    if (paint < 0) {
        std::fprintf(stderr, "cannot load %s (run from the build folder)\n", skin.c_str());
        return 1;
    }
    std::printf("the position bar painted with them in %.2f ms (goal 10 ms)\n", paint * 1000);
    return same && best_read < 0.5 && paint < 0.010 ? 0 : 1;
}
