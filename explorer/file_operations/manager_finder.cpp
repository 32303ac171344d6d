/*
 * Hands what the walk finds to the report callback and turns the callback's answer into both the
 * walk's go-on result and the stopped flag.
 */
#include "explorer/file_operations/manager_finder.h"

#include "foundation/file_info.h"
#include "foundation/path_text.h"

bool ManagerFinder::report(const std::wstring& path, bool folder) {
    const bool go_on =
        m_report(Entry{path, join_path(m_target_folder, file_name_of(path)), folder, reported_facts()});
    m_stopped = !go_on;
    return go_on;
}

bool ManagerFinder::on_file(const std::wstring& path) {
    return report(path, false);
}

bool ManagerFinder::on_folder(const std::wstring& path) {
    const device::EntryFacts* facts = reported_facts();
    // The listing's facts spare a look at the disk; without them the path itself is examined.
    const bool link = facts != nullptr ? (facts->attributes & device::file_attribute::reparse_point) != 0
                                       : FileInfo(path).is_link();
    return report(path, !link);  // the link itself is deleted, copied or moved
}
