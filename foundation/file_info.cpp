/*
 * The constructor takes one snapshot of an entry's attributes, size and times; later calls act on
 * the disk and record the platform's error code. The snapshot is not read again: apart from the
 * read-only bit, it still describes the old state after a `remove` or `move_to`. The path is
 * stored with its macros and expanded at each use.
 */
#include "foundation/file_info.h"

#include "device/base/system_time.h"
#include "device/system/system_error.h"
#include "foundation/path_macros.h"
#include "foundation/path_text.h"

namespace {

DateTime local_date_time(const device::FileTime& time) {
    // This constructor zeroes the milliseconds, so a file stamped at 9.75 seconds is kept as 9
    // seconds.
    return DateTime(device::local_time_of_unix(time.seconds, static_cast<uint32_t>(time.nanoseconds)));
}

}  // namespace

FileInfo::FileInfo(const std::wstring& path) : m_path(path) {
    const auto facts = device::entry_facts(disk_path());
    // Read straight after the query, before another platform call can replace the code.
    m_last_error = device::last_error();
    if (facts) {
        m_attributes = facts->attributes;
        m_size = facts->size;
        m_creation_time = local_date_time(facts->creation_time);
        m_last_write_time = local_date_time(facts->last_write_time);
    }
}

std::wstring FileInfo::disk_path() const {
    const std::wstring expanded = expand_path_macros(m_path);
    const std::wstring trimmed = without_trailing_slash(expanded);
    // When trimming leaves nothing of a path that had text, such as a lone slash, the untrimmed
    // form is used so that the root is not lost.
    return trimmed.empty() && !expanded.empty() ? expanded : trimmed;
}

// The operation runs as the argument, before this body, so the error code read here is its own. It
// is stored on success too.
bool FileInfo::finish(bool ok) {
    m_last_error = device::last_error();
    return ok;
}

bool FileInfo::create_folder(const std::wstring& name) {
    return finish(device::make_folder(expand_path_macros(join_path(m_path, name))));
}

bool FileInfo::set_read_only(bool read_only) {
    if (!exists()) {
        m_last_error = device::error_code::file_not_found;
        return false;
    }
    if (is_read_only() == read_only) {
        // Nothing is done on disk here, and `m_last_error` keeps its earlier value.
        return true;
    }
    if (!finish(device::set_read_only(disk_path(), read_only))) {
        return false;
    }
    // Flipping the bit is enough, as this point is reached only when the stored state differs from
    // the wanted one.
    m_attributes ^= device::file_attribute::read_only;
    return true;
}

bool FileInfo::remove() {
    // A link to a folder is removed as the link it is, never by emptying what it points to.
    if (is_folder() && !is_link()) {
        return finish(device::remove_folder(disk_path()));
    }
    return finish(device::remove_file(disk_path()));
}

bool FileInfo::move_to(const std::wstring& new_path) {
    return finish(device::move_entry(disk_path(), without_trailing_slash(expand_path_macros(new_path))));
}

namespace os {

double disk_free_space(const std::wstring& path) {
    const auto free = device::free_space(expand_path_macros(path));
    // A failed query gives 0.0, which looks the same as a full volume.
    return free ? static_cast<double>(*free) : 0.0;
}

}  // namespace os
