#include "explorer/lists/file_item.h"

#include <algorithm>

#include "device/base/system_time.h"
#include "document/helpers/file_names.h"
#include "document/helpers/texts.h"
#include "foundation/path_macros.h"
#include "foundation/path_text.h"

namespace {

FileItem make_row(const std::wstring& path, const std::wstring& icon_key, const PlaylistItem& item,
                  const device::EntryFacts* facts) {
    FileItem row;
    row.icon_key = icon_key;
    row.name = file_name_of(path);
    row.name_key = os::to_lower(row.name);
    row.item = item;
    if (facts != nullptr) {
        row.is_folder = (facts->attributes & device::file_attribute::directory) != 0;
        row.size = static_cast<int64_t>(facts->size);
        row.time = DateTime(device::local_time_of_unix(
            facts->creation_time.seconds, static_cast<uint32_t>(facts->creation_time.nanoseconds)));
    }
    row.is_playlist = !row.is_folder && file_extension(path) == L"m3u";
    row.size_label = size_text(row.size);
    if (facts != nullptr && row.time.year() != 0) {
        row.date_label = two_digit_text(row.time.day()) + L"." + two_digit_text(row.time.month()) + L"." +
                         two_digit_text(row.time.year());
    }
    return row;
}

}  // namespace

FileItem make_file_item(const std::wstring& path, const std::wstring& icon_key, const PlaylistItem& item) {
    const std::optional<device::EntryFacts> facts = device::entry_facts(expand_path_macros(path));
    return make_row(path, icon_key, item, facts ? &*facts : nullptr);
}

FileItem make_file_item(const std::wstring& path, const std::wstring& icon_key, const PlaylistItem& item,
                        const device::EntryFacts& facts) {
    return make_row(path, icon_key, item, &facts);
}

namespace {

// 0 folder, 1 play list, 2 other file.
int group_of(const FileItem& row) {
    return row.is_folder ? 0 : (row.is_playlist ? 1 : 2);
}

}  // namespace

bool file_item_before(const FileItem& a, const FileItem& b, int order) {
    const int group_a = group_of(a);
    const int group_b = group_of(b);
    if (group_a != group_b) {
        return group_a < group_b;
    }
    switch (order) {
        case SortName:
            return a.name_key < b.name_key;
        case SortNameDesc:
            return b.name_key < a.name_key;
        case SortDate:
        case SortDateDesc: {
            if (a.time.value() != b.time.value()) {
                return order == SortDate ? a.time.value() < b.time.value() : b.time.value() < a.time.value();
            }
            return a.name_key < b.name_key;
        }
        case SortSize:
        case SortSizeDesc:
            if (a.size != b.size) {
                return order == SortSize ? a.size < b.size : b.size < a.size;
            }
            return a.name_key < b.name_key;
        default:
            return false;
    }
}

namespace {

// What a sort compares of one row: its group, then a number whose unsigned order is the order's (the
// date or the size, inverted for the descending ones; 0 for the name orders), then the name. Nine
// characters of the name sit in the key itself, those after the start that every name of the group
// shares (all "recording ..." in a folder of recordings), so most comparisons end without the names.
struct SortKey {
    uint64_t number;
    uint64_t head[3];     // three characters in each
    const wchar_t* name;  // the whole lower-case name, in its row
    uint32_t length;
    uint32_t index;  // the row's place before the sort
    uint32_t group;
};

// Characters as 21-bit codes in the order in which wide strings compare them (as wchar_t). 0 stands for
// "the name has ended", which comes before every character. A character outside Unicode's range gets one
// of two end codes and the head stops there, so that two such characters never decide by their codes
// alone: heads that tie leave the decision to the whole names.
constexpr uint64_t kBelowAll = 1;
constexpr uint64_t kAboveAll = (uint64_t{1} << 21) - 1;

uint64_t order_code(wchar_t c) {
    if (c < 0) {
        return kBelowAll;
    }
    return static_cast<uint64_t>(c) + 2 < kAboveAll ? static_cast<uint64_t>(c) + 2 : kAboveAll;
}

void set_head(SortKey& key, const wchar_t* name, size_t length) {
    uint64_t codes[9] = {};
    for (size_t i = 0; i < 9 && i < length; ++i) {
        codes[i] = order_code(name[i]);
        if (codes[i] == kBelowAll || codes[i] == kAboveAll) {
            break;
        }
    }
    for (size_t h = 0; h < 3; ++h) {
        key.head[h] = (codes[3 * h] << 42) | (codes[3 * h + 1] << 21) | codes[3 * h + 2];
    }
}

uint64_t number_key(const FileItem& row, int order) {
    constexpr uint64_t kSign = uint64_t{1} << 63;  // flipped, a signed order reads as an unsigned one
    switch (order) {
        case SortDate:
            return row.time.value();
        case SortDateDesc:
            return ~row.time.value();
        case SortSize:
            return static_cast<uint64_t>(row.size) ^ kSign;
        case SortSizeDesc:
            return ~(static_cast<uint64_t>(row.size) ^ kSign);
        default:
            return 0;
    }
}

std::vector<SortKey> make_keys(const std::vector<FileItem>& rows, int order) {
    constexpr size_t kGroups = 3;
    std::vector<SortKey> keys(rows.size());
    // The count of leading characters every name of a group shares, found on the way.
    size_t shared[kGroups] = {};
    const SortKey* first[kGroups] = {};
    // The names lie wherever their rows were made, in no order once the rows have been sorted: each is
    // asked for a few rows ahead, so that their fetches overlap instead of coming one after the other.
    constexpr size_t kAhead = 8;
    for (size_t i = 0; i < rows.size(); ++i) {
        if (i + kAhead < rows.size()) {
            __builtin_prefetch(rows[i + kAhead].name_key.data());
        }
        const FileItem& row = rows[i];
        SortKey& key = keys[i];
        key.group = static_cast<uint32_t>(group_of(row));
        key.number = number_key(row, order);
        key.name = row.name_key.data();
        key.length = static_cast<uint32_t>(row.name_key.size());
        key.index = static_cast<uint32_t>(i);
        if (first[key.group] == nullptr) {
            first[key.group] = &key;
            shared[key.group] = key.length;
        } else {
            const wchar_t* a = first[key.group]->name;
            size_t n = 0;
            while (n < shared[key.group] && n < key.length && a[n] == key.name[n]) {
                ++n;
            }
            shared[key.group] = n;
        }
    }
    for (size_t i = 0; i < keys.size(); ++i) {
        if (i + kAhead < keys.size()) {
            __builtin_prefetch(keys[i + kAhead].name + shared[keys[i + kAhead].group]);
        }
        SortKey& key = keys[i];
        const size_t from = std::min<size_t>(shared[key.group], key.length);
        set_head(key, key.name + from, key.length - from);
    }
    return keys;
}

// -1, 0 or 1 as `a`'s name goes before, ties with or goes after `b`'s.
int compare_names(const SortKey& a, const SortKey& b) {
    for (size_t h = 0; h < 3; ++h) {
        if (a.head[h] != b.head[h]) {
            return a.head[h] < b.head[h] ? -1 : 1;
        }
    }
    return std::wstring_view(a.name, a.length).compare(std::wstring_view(b.name, b.length));
}

}  // namespace

std::vector<uint32_t> file_item_order(const std::vector<FileItem>& rows, int order) {
    std::vector<SortKey> keys = make_keys(rows, order);
    const bool by_name = order >= SortName && order <= SortSizeDesc;
    const bool names_descending = order == SortNameDesc;
    // Stable, as the rows' order always was: rows that tie keep the order they had.
    std::stable_sort(keys.begin(), keys.end(),
                     [by_name, names_descending](const SortKey& a, const SortKey& b) {
                         if (a.group != b.group) {
                             return a.group < b.group;
                         }
                         if (a.number != b.number) {
                             return a.number < b.number;
                         }
                         const int names = by_name ? compare_names(a, b) : 0;
                         return names_descending ? names > 0 : names < 0;
                     });
    std::vector<uint32_t> places(keys.size());
    for (size_t i = 0; i < keys.size(); ++i) {
        places[i] = keys[i].index;
    }
    return places;
}

void place_rows(std::vector<FileItem>& rows, const std::vector<uint32_t>& places) {
    // rows[i] takes rows[places[i]] along each cycle of the permutation, the cycle's first row waiting
    // aside until its turn. The rows a few steps ahead are fetched early: each is several cache lines
    // somewhere in a large vector, and waiting for them one by one took most of the time.
    constexpr size_t kAhead = 4;
    const auto prefetch = [&rows](size_t i) {
        const char* bytes = reinterpret_cast<const char*>(&rows[i]);
        for (size_t at = 0; at < sizeof(FileItem); at += 64) {
            __builtin_prefetch(bytes + at);
        }
    };
    std::vector<bool> placed(rows.size(), false);
    for (size_t start = 0; start < rows.size(); ++start) {
        // Short cycles (a reversed order is all pairs) end before the look-ahead along them pays: the
        // rows of the cycles to come are asked for as well.
        if (const size_t later = start + kAhead; later < rows.size() && !placed[later]) {
            prefetch(later);
            prefetch(places[later]);
        }
        if (placed[start] || places[start] == start) {
            continue;
        }
        size_t ahead = places[start];
        for (size_t n = 1; n < kAhead && ahead != start; ++n) {
            prefetch(ahead);
            ahead = places[ahead];
        }
        FileItem first = std::move(rows[start]);
        size_t i = start;
        while (places[i] != start) {
            if (ahead != start) {
                prefetch(ahead);
                ahead = places[ahead];
            }
            rows[i] = std::move(rows[places[i]]);
            placed[i] = true;
            i = places[i];
        }
        rows[i] = std::move(first);
        placed[i] = true;
    }
}
