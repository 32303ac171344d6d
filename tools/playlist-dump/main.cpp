// playlist-dump FILE: reads a play list the way the program does and prints what it found: the format
// and every item (path, where that path points, duration, track, timing, metadata), or why the file was
// refused. Nothing is ever written to the file.
//
// Exit status: 0 when the file was read as a play list, 1 when it was refused, 2 for a usage error.
#include <cstdio>
#include <memory>
#include <string>

#include "device/base/text_encoding.h"
#include "document/playlist/list_asx.h"
#include "document/playlist/list_m3u.h"
#include "document/playlist/open_playlist.h"
#include "document/playlist/playlist_paths.h"
#include "foundation/file_info.h"
#include "foundation/text_conversion.h"
#include "foundation/xml_document.h"

namespace {

// Opens the play list named on the command line through playlist::open_playlist and prints it to
// standard output. When a list comes back, main prints the format, extra lines for some formats,
// and then each item through print_item. When none does, refusal examines the file again to put a
// reason into words, since the null result carries none. Wide strings are encoded on the way out,
// paths by the file name encoding and other text by this helper.
std::string text(const std::wstring& wide) {
    return device::encode_ansi(wide);
}
std::string number(double value) {
    return liba::double_to_text(value);
}

// Takes the list's own path as well, because an item's path is resolved against it. The index
// counts from 0 and is printed from 1.
void print_item(const std::wstring& list_path, int index, const PlaylistItem& item) {
    std::printf("item %d\n", index + 1);
    std::printf("  path: %s\n", device::encode_file_name(item.path).c_str());
    std::printf("  resolved: %s\n",
                device::encode_file_name(playlist::resolved_item_path(list_path, item.path)).c_str());
    // A negative duration stands for unknown; 0 is printed as a real value.
    if (item.duration < 0.0) {
        std::printf("  duration: unknown\n");
    } else {
        std::printf("  duration: %s s\n", number(item.duration).c_str());
    }
    const auto title = item.metadata.find(L"title");
    std::printf("  title: %s\n", title == item.metadata.end() ? "" : text(title->second).c_str());
    if (item.number != -1) {
        std::printf("  track: %d\n", item.number);
    }
    // The line is left out only when all five values are exactly 0, so one set value prints the
    // other four as zeros too.
    if (item.start_offset != 0.0 || item.clip_begin != 0.0 || item.clip_end != 0.0 ||
        item.fade_in_length != 0.0 || item.fade_out_length != 0.0) {
        std::printf("  timing: start offset %s s, clip %s..%s s, fade in %s s, fade out %s s\n",
                    number(item.start_offset).c_str(), number(item.clip_begin).c_str(),
                    number(item.clip_end).c_str(), number(item.fade_in_length).c_str(),
                    number(item.fade_out_length).c_str());
    }
    // Prints the whole map, so a title shown above appears here again.
    for (const auto& [key, value] : item.metadata) {
        std::printf("  metadata %s: %s\n", text(key).c_str(), text(value).c_str());
    }
}

// Why none of the formats took the file.
std::string refusal(const std::wstring& path) {
    // This test comes first because the format checks below would describe a missing file as a
    // malformed one.
    if (!FileInfo(path).exists()) {
        return "the file does not exist";
    }
    const playlist::ListM3U m3u(path);
    std::string why = "not M3U (" + text(m3u.refusal()) + ")";
    const XmlDocument document = XmlDocument::load(path);
    if (document.is_empty()) {
        return why + "; not XML (malformed, empty, or it declares a DTD)";
    }
    for (int i = 0; i < document.child_count(); ++i) {
        const XmlDocument child = document.child_at(i);
        // Skips the XML declaration and nodes whose names start with #, so the first child left is
        // the root. With a root named foo, the reason ends in "the XML root <foo> is neither ASX
        // nor Log". Indexing an empty wide string at 0 yields the null character, so an empty name
        // is not out of range.
        if (child.name() != L"xml" && child.name()[0] != L'#') {
            return why + "; the XML root <" + text(child.name()) + "> is neither ASX nor Log";
        }
    }
    return why + "; the XML document has no root element";
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: playlist-dump FILE\n");
        return 2;
    }
    const std::wstring path = device::decode_file_name(argv[1]);
    const std::unique_ptr<playlist::List> list = playlist::open_playlist(path);
    if (!list) {
        std::printf("refused: %s\n", refusal(path).c_str());
        return 1;
    }
    std::printf("format: %s\n", text(list->format_name()).c_str());
    if (list->format_name() == L"mtr") {
        std::string created;
        list->header().created.to_text(created);
        std::printf("header: id %s, name %s, created %s\n", text(list->header().id).c_str(),
                    text(list->header().name).c_str(), created.c_str());
    }
    // The cast gives null for other formats, and the test of asx before the call keeps it from
    // being used then.
    if (const auto* asx = dynamic_cast<const playlist::ListASX*>(list.get());
        asx && asx->skipped_entries() > 0) {
        std::printf(
            "skipped entries: %d (no REF, or a reference to another list); the list is not saved over "
            "its file\n",
            asx->skipped_entries());
    }
    std::printf("items: %zu\n", list->items().size());
    for (std::size_t i = 0; i < list->items().size(); ++i) {
        print_item(path, static_cast<int>(i), list->items()[i]);
    }
    return 0;
}
