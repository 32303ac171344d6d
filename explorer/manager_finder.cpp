/*
 * Turns each entry a folder walk reports into one engine call, giving copies and moves a target
 * made of the target folder and the entry's last name part. Every answer goes through finish, so
 * the value that may end the walk and the flag read by stopped() always agree.
 */
#include "explorer/manager_finder.h"

#include "explorer/file_manager.h"
#include "foundation/file_info.h"
#include "foundation/path_text.h"

bool ManagerFinder::finish(bool result) {
    m_stopped = !result;
    return result;
}

bool ManagerFinder::on_file(const std::wstring& path) {
    const std::wstring target = join_path(m_target_folder, file_name_of(path));
    switch (m_mode) {
        case Mode::Delete:
            return finish(m_engine.remove_file(path));
        case Mode::Copy: {
            // The facts describe only this entry, so they are lent for one copy and withdrawn
            // before the next entry is handled.
            m_engine.set_walk_facts(reported_facts());
            const bool go_on = m_engine.copy_file(path, target);
            m_engine.set_walk_facts(nullptr);
            return finish(go_on);
        }
        case Mode::Move:
            return finish(m_engine.move_file(path, target));
    }
    return finish(false);
}

bool ManagerFinder::on_folder(const std::wstring& path) {
    // Without facts from the walk, the path itself is looked up.
    const device::EntryFacts* facts = reported_facts();
    if (facts != nullptr ? (facts->attributes & device::file_attribute::reparse_point) != 0
                         : FileInfo(path).is_link()) {
        return on_file(path);  // the link itself is deleted, copied or moved
    }
    const std::wstring target = join_path(m_target_folder, file_name_of(path));
    switch (m_mode) {
        case Mode::Delete:
            return finish(m_engine.remove_folder(path));
        case Mode::Copy:
            return finish(m_engine.copy_folder(path, target));
        case Mode::Move:
            return finish(m_engine.move_folder(path, target));
    }
    return finish(false);
}
