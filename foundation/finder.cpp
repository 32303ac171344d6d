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

bool Finder::find(const std::wstring& folder, const std::wstring& file_pattern,
                  const std::wstring& folder_pattern, bool recursive) {
    namespace attr = device::file_attribute;
    const std::wstring disk_folder = expand_path_macros(folder);
    std::vector<device::FolderEntry> entries;
    if (device::list_folder(disk_folder, file_pattern, entries)) {
        for (const auto& e : entries) {
            if ((e.facts.attributes & attr::directory) == 0 && !on_file(join_path(folder, e.name))) {
                return true;
            }
        }
    }
    if (!device::list_folder(disk_folder, folder_pattern, entries)) {
        return true;
    }
    for (const auto& e : entries) {
        if ((e.facts.attributes & attr::directory) == 0) {
            continue;
        }
        const std::wstring path = join_path(folder, e.name);
        if (!on_folder(path)) {
            return true;
        }
        if (recursive && (e.facts.attributes & attr::reparse_point) == 0) {
            find(path, file_pattern, folder_pattern, recursive);
        }
    }
    return true;
}

}  // namespace os
