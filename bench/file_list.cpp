// What showing and sorting a large folder costs, in the default skin at 240 x 320.
//  - A folder of 10,000 sound files is listed (walked, one stat per entry, rows with their texts made
//    once), sorted by name and its first screen painted: goal under 100 ms from the walk to the screen.
//  - 100,000 rows are sorted again in each order (a sort button): goal under 50 ms, and n log n (the
//    same at a tenth of the rows). Beside each, in the same run and in turns, the peer: a stable sort of
//    the whole rows by the same comparison, as the list sorted before; both orders must agree.
// Run on a Release build from the build folder: bench_file_list [skin path] [files=10000]
// [sorted rows=100000] [rounds=5]
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "device/base/text_encoding.h"
#include "device/gdi/gdi.h"
#include "explorer/lists/control_list_files.h"
#include "foundation/path_text.h"
#include "skinner/draw/canvas.h"
#include "skinner/forms/container.h"
#include "skinner/skin/properties.h"

namespace {

double ms_since(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

struct Order {
    int order;
    const char* name;
};
constexpr Order kOrders[] = {{SortDate, "date"}, {SortSizeDesc, "size, down"},
                             {SortName, "name"}, {SortNameDesc, "name, down"},
                             {SortSize, "size"}, {SortDateDesc, "date, down"}};

// Rows as the listing of a large folder makes them, without the disk: names in no order and of mixed
// case, a folder or play list now and then, sizes over three label widths, creation times with ties.
std::vector<FileItem> made_rows(int count) {
    const wchar_t* extensions[] = {L".wav", L".mp3", L".ogg", L".wma"};
    std::vector<FileItem> rows;
    rows.reserve(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) {
        const int n = static_cast<int>((static_cast<int64_t>(i) * 7919) % count);
        device::EntryFacts facts;
        std::wstring name = L"Memo " + std::wstring(n % 3 == 0 ? L"B" : L"a") + std::to_wstring(n);
        std::wstring key = L"wav";
        if (i % 97 == 0) {
            facts.attributes = device::file_attribute::directory;
            key = L"Folder";
        } else {
            name += i % 89 == 0 ? L".m3u" : extensions[i % 4];
            facts.attributes = device::file_attribute::archive;
            facts.size = static_cast<uint64_t>((n * 37) % 3000) * (i % 3 == 0 ? 1000 : 1);
        }
        facts.creation_time.seconds = 1700000000 + n % 500;
        facts.last_write_time = facts.creation_time;
        PlaylistItem item;
        item.path = L"/music/" + name;
        rows.push_back(make_file_item(item.path, key, item, facts));
    }
    return rows;
}

struct Resort {
    double ours[std::size(kOrders)];
    double peer[std::size(kOrders)];
    bool same = true;
    double slowest() const { return *std::max_element(std::begin(ours), std::end(ours)); }
};

// Each order in turn, on the list and on a copy of its rows, each sort starting from the order before.
Resort resort(skinner::Properties& properties, int count, int rounds) {
    Resort result;
    std::fill(std::begin(result.ours), std::end(result.ours), 1e9);
    std::fill(std::begin(result.peer), std::end(result.peer), 1e9);
    skinner::Container form(nullptr, &properties, L"TplExplorer", 0, nullptr);
    ControlListFiles list(&form, L"lstFilelist");
    list.rows() = made_rows(count);
    std::vector<FileItem> peer = list.rows();
    for (int round = 0; round < rounds; ++round) {
        for (size_t i = 0; i < std::size(kOrders); ++i) {
            const int order = kOrders[i].order;
            auto start = std::chrono::steady_clock::now();
            list.set_sort_order(order);
            result.ours[i] = std::min(result.ours[i], ms_since(start));
            start = std::chrono::steady_clock::now();
            std::stable_sort(peer.begin(), peer.end(), [order](const FileItem& a, const FileItem& b) {
                return file_item_before(a, b, order);
            });
            result.peer[i] = std::min(result.peer[i], ms_since(start));
            for (size_t r = 0; r < peer.size(); ++r) {
                result.same = result.same && peer[r].item.path == list.rows()[r].item.path;
            }
        }
    }
    return result;
}

}  // namespace

int main(int argc, char** argv) {
    const std::string skin = argc > 1 ? argv[1] : "skins/Default/Default.skin";
    const int count = argc > 2 ? std::atoi(argv[2]) : 10000;
    const int sorted_rows = argc > 3 ? std::atoi(argv[3]) : 100000;
    const int rounds = argc > 4 ? std::atoi(argv[4]) : 5;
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

    std::filesystem::remove_all(folder);
    const Resort large = resort(properties, sorted_rows, rounds);
    const Resort tenth = resort(properties, sorted_rows / 10, rounds);
    if (!large.same || !tenth.same) {
        std::fprintf(stderr, "the list's order differs from the stable sort's\n");
        return 1;
    }
    std::printf("re-sorting %d rows, best of %d (ms):\n", sorted_rows, rounds);
    for (size_t i = 0; i < std::size(kOrders); ++i) {
        std::printf("  %-14s ours %7.2f   stable sort of whole rows %7.2f   ratio %5.2f\n", kOrders[i].name,
                    large.ours[i], large.peer[i], large.peer[i] / large.ours[i]);
    }
    std::printf("  slowest order %.2f ms (goal 50 ms); %d rows take %.1fx the time of %d (n log n: %.1fx)\n",
                large.slowest(), sorted_rows, large.slowest() / tenth.slowest(), sorted_rows / 10,
                10.0 * std::log(sorted_rows) / std::log(sorted_rows / 10.0));
    return 0;
}
