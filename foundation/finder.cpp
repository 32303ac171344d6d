/*
 * Walks one folder in two rounds, files and then sub-folders, and hands each entry to a virtual
 * callback through `report`, which also publishes the entry's facts while the callback runs.
 * Recursion is a plain call of `find` on the sub-folder's path, so each level keeps its own
 * listing.
 */
#include "foundation/finder.h"

#include <vector>

#include "device/system/file_system.h"
#include "foundation/path_macros.h"
#include "foundation/path_text.h"

namespace os {

bool Finder::on_file(const std::wstring&) {
    return true;
}

bool Finder::on_folder(const std::wstring&) {
    return true;
}

// `facts` belongs to the listing of the running `find`, so a callback must copy what it wants to
// keep.
bool Finder::report(bool folder, const std::wstring& path, const device::EntryFacts& facts) {
    const device::EntryFacts* outer = m_reported;  // a callback may start a walk of its own
    m_reported = &facts;
    const bool go_on = folder ? on_folder(path) : on_file(path);
    m_reported = outer;
    return go_on;
}

bool Finder::find(const std::wstring& folder, const std::wstring& file_pattern,
                  const std::wstring& folder_pattern, bool recursive) {
    namespace attr = device::file_attribute;
    const std::wstring disk_folder = expand_path_macros(folder);
    std::vector<device::FolderEntry> entries;
    const bool listed = device::list_folder(disk_folder, file_pattern, entries);
    if (listed) {
        for (const auto& e : entries) {
            if ((e.facts.attributes & attr::directory) == 0 &&
                !report(false, join_path(folder, e.name), e.facts)) {
                // This skips the sub-folder round too, so a refusal in `on_file` also prevents any
                // descent from here.
                return true;
            }
        }
    }
    // With "*.lng" for files and "*" for folders, the first listing lacks most folder names, so
    // another is read.
    if ((folder_pattern != file_pattern || !listed) &&
        !device::list_folder(disk_folder, folder_pattern, entries)) {
        return true;
    }
    for (const auto& e : entries) {
        if ((e.facts.attributes & attr::directory) == 0) {
            continue;
        }
        const std::wstring path = join_path(folder, e.name);
        if (!report(true, path, e.facts)) {
            return true;
        }
        if (recursive && (e.facts.attributes & attr::reparse_point) == 0) {
            find(path, file_pattern, folder_pattern, recursive);
        }
    }
    return true;
}

}  // namespace os
