#include "explorer/file_operations/file_manager.h"

#include <algorithm>
#include <vector>

#include "device/system/file_handle.h"
#include "device/system/file_identity.h"
#include "device/system/pending_file.h"
#include "device/system/replacing_move.h"
#include "device/system/system_error.h"
#include "explorer/file_operations/manager_calculator.h"
#include "explorer/file_operations/manager_finder.h"
#include "foundation/clamp.h"
#include "foundation/file_info.h"
#include "foundation/path_macros.h"
#include "foundation/path_text.h"

namespace {

constexpr int64_t kFolderWork = 1000;

std::wstring disk(const std::wstring& path) {
    return without_trailing_slash(expand_path_macros(path));
}

// A folder to walk: a link to a folder is an entry of its own, never a way into another tree.
bool is_real_folder(const FileInfo& info) {
    return info.is_folder() && !info.is_link();
}

}  // namespace

template <typename Ask>
FileOperationAnswer FileManager::sticky(FileOperationAnswer& stored, Ask ask) {
    if (stored != YesToAll && stored != NoToAll) {
        stored = ask();
    }
    return stored;
}

double FileManager::total_fraction() const {
    if (m_work_total <= 0) {
        return 0.0;
    }
    return liba::clamp(static_cast<double>(m_work_done) / static_cast<double>(m_work_total), 0.0, 0.99);
}

bool FileManager::confirm_overwrite(bool& cancel, const std::wstring& source, const std::wstring& target,
                                    bool* exists) {
    cancel = false;
    const std::optional<device::EntryFacts> facts = device::entry_facts_if_there(disk(target));
    if (exists != nullptr) {
        *exists = facts.has_value();
    }
    if (!facts) {
        return true;
    }
    const FileOperationAnswer answer = sticky(m_overwrite, [&] { return ask_overwrite(source, target); });
    if (answer == Cancel) {
        cancel = true;
        return false;
    }
    if (answer == No || answer == NoToAll) {
        return false;
    }
    if ((facts->attributes & device::file_attribute::read_only) == 0) {
        return true;
    }
    const FileOperationAnswer read_only =
        sticky(m_overwrite_read_only, [&] { return ask_overwrite_read_only(source, target); });
    if (read_only == Cancel) {
        cancel = true;
        return false;
    }
    return read_only != No && read_only != NoToAll;
}

bool FileManager::check_targets(const std::vector<std::wstring>& paths, const std::wstring& target_folder) {
    for (const std::wstring& path : paths) {
        const std::wstring target = join_path(target_folder, file_name_of(without_trailing_slash(path)));
        // Names and entries both: another spelling, a hard link or a link on the way is the same item.
        if (same_path(path, target) || device::same_entry(disk(path), disk(target))) {
            report_self_operation(path, target);
            return false;
        }
        if (is_real_folder(FileInfo(path)) &&
            (path_starts_with(path, target) || device::is_inside(disk(path), disk(target_folder)))) {
            report_recursive_operation(path, target);
            return false;
        }
    }
    return true;
}

bool FileManager::run_list(Mode mode, const std::vector<std::wstring>& paths,
                           const std::wstring& target_folder) {
    if (mode != Mode::Delete && !check_targets(paths, target_folder)) {
        return false;
    }
    m_work_total = ManagerCalculator::total_of(paths);
    m_work_done = 0;
    on_progress(L"", L"", 0.0, 0.0);
    for (const std::wstring& path : paths) {
        const std::wstring target = join_path(target_folder, file_name_of(without_trailing_slash(path)));
        if (!run_item(mode, path, target, is_real_folder(FileInfo(path)))) {
            return false;
        }
    }
    on_progress(L"", L"", 1.0, 1.0);
    return true;
}

bool FileManager::run_item(Mode mode, const std::wstring& path, const std::wstring& target, bool folder) {
    switch (mode) {
        case Mode::Delete:
            return folder ? remove_folder(path) : remove_file(path);
        case Mode::Copy:
            return folder ? copy_folder(path, target) : copy_file(path, target);
        case Mode::Move:
            return folder ? move_folder(path, target) : move_file(path, target);
    }
    return false;
}

bool FileManager::walk(Mode mode, const std::wstring& folder, const std::wstring& target_folder) {
    ManagerFinder finder(target_folder, [&](const ManagerFinder::Entry& entry) {
        m_walk_facts = entry.folder ? nullptr : entry.facts;
        const bool go_on = run_item(mode, entry.path, entry.target, entry.folder);
        m_walk_facts = nullptr;
        return go_on;
    });
    finder.find(folder, L"*", L"*", false);
    return !finder.stopped();
}

bool FileManager::remove(const std::vector<std::wstring>& paths) {
    return run_list(Mode::Delete, paths, L"");
}

bool FileManager::copy(const std::vector<std::wstring>& paths, const std::wstring& target_folder) {
    return run_list(Mode::Copy, paths, target_folder);
}

bool FileManager::move(const std::vector<std::wstring>& paths, const std::wstring& target_folder) {
    return run_list(Mode::Move, paths, target_folder);
}

bool FileManager::remove_file(const std::wstring& path) {
    m_last_item_done = false;
    if (!on_progress(path, L"", 0.5, total_fraction())) {
        return false;
    }
    FileInfo info(path);
    // A link has no write bit of its own: the question and the attribute would be its target's.
    if (info.is_read_only() && !info.is_link()) {
        const FileOperationAnswer answer =
            sticky(m_delete_read_only, [&] { return ask_delete_read_only(path); });
        if (answer == Cancel) {
            return false;
        }
        if (answer == No || answer == NoToAll) {
            return true;
        }
        info.set_read_only(false);
    }
    if (!info.remove()) {
        return report_delete_error(path);
    }
    m_work_done += info.is_link() ? 0 : static_cast<int64_t>(info.size());
    m_last_item_done = true;
    return on_progress(path, L"", 1.0, total_fraction());
}

bool FileManager::remove_folder(const std::wstring& path) {
    const bool emptied = walk(Mode::Delete, path, L"");
    if (emptied) {
        FileInfo(path).remove();
    }
    m_work_done += kFolderWork;
    return on_progress(path, L"", 1.0, total_fraction()) && emptied;
}

bool FileManager::copy_file_data(const std::wstring& source, const std::wstring& target, bool replace,
                                 bool& cancelled) {
    cancelled = false;
    device::FileHandle from;
    if (!from.open(disk(source), device::FileOpenMode::Read)) {
        return false;
    }
    // The size and the permission bits as the open read them: one look at the source serves all.
    const int64_t size = from.opened().size;
    device::PendingFile to;
    // The whole size is reserved first: a full volume fails here, before a byte is written.
    if (size < 0 || !to.create(disk(target), static_cast<uint64_t>(size), from.opened().mode)) {
        return false;
    }
    bool failed = false;
    int64_t position = 0;
    while (position < size) {
        const int64_t n = std::min<int64_t>(size - position, kCopyChunk);
        // A short read (an I/O error, or a file shrinking under us) is an error, never stale bytes.
        if (!to.append_from(from, n)) {
            failed = true;
            break;
        }
        position += n;
        m_work_done += n;  // counted as it goes, so the total moves during one large file too
        if (!on_progress(source, target, static_cast<double>(position) / static_cast<double>(size),
                         total_fraction())) {
            cancelled = true;
            break;
        }
    }
    m_work_done += size - position;  // the rest of the file's weight, after a cancel or an error
    if (cancelled || failed) {
        to.abandon();  // no partial copy and no temporary file stay behind
        return cancelled;
    }
    // A replacement reaches the disk before it takes the old file's place.
    return to.commit(
        replace ? device::PendingFile::Placing::Replace : device::PendingFile::Placing::NeverReplace,
        replace);
}

bool FileManager::copy_file(const std::wstring& source, const std::wstring& target) {
    m_last_item_done = false;
    if (!on_progress(source, target, 0.0, total_fraction())) {
        return false;
    }
    // The walk's facts of the source (if it handed this one over) answer whether it is a link.
    const bool link = m_walk_facts != nullptr
                          ? (m_walk_facts->attributes & device::file_attribute::reparse_point) != 0
                          : FileInfo(source).is_link();
    bool cancel = false;
    bool replace = false;
    if (confirm_overwrite(cancel, source, target, &replace)) {
        if (link) {
            if (!device::copy_link(disk(source), disk(target), replace)) {
                return copy_failed(source, target);
            }
            m_last_item_done = true;
        } else {
            bool cancelled = false;
            if (!copy_file_data(source, target, replace, cancelled)) {
                return copy_failed(source, target);
            }
            m_last_item_done = !cancelled;
        }
    }
    if (!on_progress(source, target, 1.0, total_fraction())) {
        return false;
    }
    return !cancel;
}

bool FileManager::move_file(const std::wstring& source, const std::wstring& target) {
    m_last_item_done = false;
    if (!on_progress(source, target, 0.5, total_fraction())) {
        return false;
    }
    FileInfo info(source);
    if (info.is_read_only() && !info.is_link()) {
        const FileOperationAnswer answer =
            sticky(m_move_read_only, [&] { return ask_move_read_only(source, target); });
        if (answer == No || answer == NoToAll) {
            return true;
        }
        if (answer == Cancel) {
            return false;
        }
    }
    bool cancel = false;
    if (confirm_overwrite(cancel, source, target)) {
        // An agreed replacement happens in one step: the old target is never gone before the new one
        // stands in its place (deleting it first would lose it whenever the move then failed).
        const bool moved = FileInfo(target).exists()
                               ? device::move_entry_replacing(disk(source), disk(target))
                               : info.move_to(target);
        if (!moved) {
            return move_failed(source, target);
        }
        m_work_done += info.is_link() ? 0 : static_cast<int64_t>(info.size());
        m_last_item_done = true;
    }
    return on_progress(source, target, 1.0, total_fraction()) && !cancel;
}

bool FileManager::create_target_folder(const std::wstring& source, const std::wstring& target, Mode mode) {
    const FileInfo info(target);
    bool ok = true;
    if (!info.exists()) {
        ok = FileInfo(folder_of(target)).create_folder(file_name_of(target));
    } else if (!is_real_folder(info)) {
        ok = false;  // never into a file, nor through a link into some other tree
    }
    if (ok) {
        return true;
    }
    return mode == Mode::Copy ? copy_failed(source, target) : move_failed(source, target);
}

bool FileManager::copy_folder(const std::wstring& source, const std::wstring& target) {
    if (!create_target_folder(source, target, Mode::Copy)) {
        return false;
    }
    const bool whole = walk(Mode::Copy, source, target);
    m_work_done += kFolderWork;
    return on_progress(source, L"", 1.0, total_fraction()) && whole;
}

bool FileManager::move_folder(const std::wstring& source, const std::wstring& target) {
    if (!create_target_folder(source, target, Mode::Move)) {
        return false;
    }
    const bool whole = walk(Mode::Move, source, target);
    // Only an emptied folder goes; one that still holds entries (skipped, failed) stays.
    FileInfo folder(source);
    folder.set_read_only(false);
    folder.remove();
    m_work_done += kFolderWork;
    return on_progress(source, L"", 1.0, total_fraction()) && whole;
}

bool FileManager::replace_by_setting_aside(const std::wstring& path, const std::wstring& target) {
    // The old item steps aside under a hidden free name, the renamed one takes its name, and only then
    // does the old one go (through the list delete, so the explorer shows it as one); a failure puts the
    // old item back.
    std::wstring aside;
    for (int n = 1; aside.empty() || FileInfo(aside).exists(); ++n) {
        aside =
            join_path(folder_of(target), L"." + file_name_of(target) + L".replaced-" + std::to_wstring(n));
    }
    if (!FileInfo(target).move_to(aside)) {
        return move_failed(path, target);
    }
    if (!FileInfo(path).move_to(target)) {
        FileInfo(aside).move_to(target);
        return move_failed(path, target);
    }
    const bool go_on = remove({aside});
    m_last_item_done = true;
    return go_on;
}

bool FileManager::rename(const std::wstring& path, const std::wstring& new_name) {
    m_last_item_done = false;
    const std::wstring target = join_path(folder_of(without_trailing_slash(path)), new_name);
    // The same entry under the same or another name (a hard link): nothing to replace, nothing to do.
    if (same_path(path, target) || device::same_entry(disk(path), disk(target))) {
        return true;
    }
    bool cancel = false;
    if (!confirm_overwrite(cancel, path, target)) {
        return !cancel;
    }
    const FileInfo old_target(target);
    if (!old_target.exists()) {
        if (!FileInfo(path).move_to(target)) {
            return move_failed(path, target);
        }
        m_last_item_done = true;
        return true;
    }
    if (is_real_folder(old_target) || is_real_folder(FileInfo(path))) {
        return replace_by_setting_aside(path, target);
    }
    if (!device::move_entry_replacing(disk(path), disk(target))) {
        return move_failed(path, target);
    }
    m_last_item_done = true;
    return true;
}

bool FileManager::copy_failed(const std::wstring& source, const std::wstring& target) {
    m_failure_reason = device::last_system_error();
    return report_copy_error(source, target);
}

bool FileManager::move_failed(const std::wstring& source, const std::wstring& target) {
    m_failure_reason = device::last_system_error();
    return report_move_error(source, target);
}

FileOperationAnswer FileManager::ask_delete_read_only(const std::wstring&) {
    return Cancel;
}

FileOperationAnswer FileManager::ask_overwrite(const std::wstring&, const std::wstring&) {
    return Cancel;
}

FileOperationAnswer FileManager::ask_overwrite_read_only(const std::wstring&, const std::wstring&) {
    return Cancel;
}

FileOperationAnswer FileManager::ask_move_read_only(const std::wstring&, const std::wstring&) {
    return Cancel;
}

void FileManager::report_recursive_operation(const std::wstring&, const std::wstring&) {}

void FileManager::report_self_operation(const std::wstring&, const std::wstring&) {}

bool FileManager::report_delete_error(const std::wstring&) {
    return false;
}

bool FileManager::report_copy_error(const std::wstring&, const std::wstring&) {
    return false;
}

bool FileManager::report_move_error(const std::wstring&, const std::wstring&) {
    return false;
}

bool FileManager::on_progress(const std::wstring&, const std::wstring&, double, double) {
    return true;
}
