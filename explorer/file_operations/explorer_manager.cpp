/*
 * Surrounds FileManager's operations with a progress form, questions, error messages and the
 * handling of bookmark files. Removing, copying and moving share one path: the list is extended
 * with the bookmark files, the progress form is shown, and the base class's list operation runs.
 * Two containers, m_audio_of and m_audio_done, live for one such operation and tie each added
 * bookmark file to the outcome of its audio file. Renaming does not use them and takes care of the
 * bookmarks itself once the item has its new name.
 */
#include "explorer/file_operations/explorer_manager.h"

#include <algorithm>

#include "device/base/clock.h"
#include "device/system/replacing_move.h"
#include "device/system/system_error.h"
#include "device/window/window.h"
#include "document/helpers/file_names.h"
#include "document/helpers/texts.h"
#include "explorer/file_operations/confirm_form.h"
#include "explorer/file_operations/error_form.h"
#include "foundation/file_info.h"
#include "foundation/path_macros.h"
#include "foundation/path_text.h"
#include "skinner/forms/message_loop.h"
#include "skinner/skin/properties.h"

namespace {

std::wstring with_macro(std::wstring text, const std::wstring& macro, const std::wstring& value) {
    return replace_all(text, macro, value);
}

// A folder that happens to have a bookmark file's name does not count.
bool is_plain_file(const std::wstring& path) {
    const FileInfo info(path);
    return info.exists() && !info.is_folder();
}

}  // namespace

ExplorerManager::ExplorerManager(skinner::Form* parent, skinner::Properties* properties,
                                 std::wstring confirm_form_name)
    : m_parent(parent),
      m_properties(properties),
      m_confirm_form_name(std::move(confirm_form_name)),
      m_progress(std::make_unique<FileProgressForm>(parent, properties)) {
    // The form is made once and reused, so it stays hidden until with_progress shows it.
    m_progress->show(false);
}

ExplorerManager::~ExplorerManager() = default;

std::wstring ExplorerManager::text(const std::wstring& key) const {
    return m_properties->translate(key);
}

// Puts each bookmark file directly after its audio file, because carry_bookmark lets it through
// only when the audio file is already done. For files a and b where only a has bookmarks, the list
// becomes a, a's bookmarks, b. A bookmark file that the caller listed itself is not added twice
// and gets no entry in m_audio_of, so it is handled as an item of its own.
std::vector<std::wstring> ExplorerManager::with_bookmark_files(const std::vector<std::wstring>& paths) {
    std::vector<std::wstring> working;
    for (const std::wstring& path : paths) {
        working.push_back(path);
        const FileInfo info(path);
        // Real folders are passed on alone; a link to a folder is treated like a file and may have
        // bookmarks.
        if (info.is_folder() && !info.is_link()) {
            continue;
        }
        const std::wstring bookmarks = bookmark_file_name(path);
        if (is_plain_file(bookmarks) && std::find(paths.begin(), paths.end(), bookmarks) == paths.end()) {
            working.push_back(bookmarks);
            m_audio_of[bookmarks] = path;
        }
    }
    return working;
}

// The key names two texts: "on_progress_copy" is the message and "on_progress_copy_caption" the
// caption. The form is reset before it is shown, so nothing remains visible from the previous
// operation.
template <typename Operation>
bool ExplorerManager::with_progress(const wchar_t* key, const std::vector<std::wstring>& paths,
                                    Operation operation) {
    const std::wstring name = key;
    m_progress->caption().set_text(text(name + L"_caption"));
    m_progress->message().set_text(text(name));
    m_progress->file_name().set_text(L"");
    m_progress->progress_file().set_position(0.0);
    m_progress->progress_total().set_position(0.0);
    m_progress->show(true);
    bool result = false;
    {
        // Bound to the inner block, so that the disabler is gone before the progress form is
        // hidden and the parent is brought to the front.
        skinner::ModalDisabler disabler(m_progress.get());
        // Makes the first on_progress of this operation update the form, however recently the
        // previous operation did.
        m_pumped = false;
        result = operation(with_bookmark_files(paths));
    }
    // Both are keyed by path, so an entry left behind could let a bookmark file through in a later
    // operation in which its audio file was skipped.
    m_audio_of.clear();
    m_audio_done.clear();
    m_progress->show(false);
    if (m_parent != nullptr && device::is_window_visible(m_parent->get_window())) {
        device::set_foreground_window(m_parent->get_window());
    }
    return result;
}

bool ExplorerManager::remove(const std::vector<std::wstring>& paths) {
    // The class name is needed in the call: a plain remove(working) would find this method again
    // and recurse. The same holds for copy and move below.
    return with_progress(L"on_progress_delete", paths, [&](const std::vector<std::wstring>& working) {
        return FileManager::remove(working);
    });
}

bool ExplorerManager::copy(const std::vector<std::wstring>& paths, const std::wstring& target_folder) {
    return with_progress(L"on_progress_copy", paths, [&](const std::vector<std::wstring>& working) {
        return FileManager::copy(working, target_folder);
    });
}

bool ExplorerManager::move(const std::vector<std::wstring>& paths, const std::wstring& target_folder) {
    return with_progress(L"on_progress_move", paths, [&](const std::vector<std::wstring>& working) {
        return FileManager::move(working, target_folder);
    });
}

// Wraps the handling of one item. The result of step says whether the list goes on, while
// last_item_done says whether this item was really carried out, and only the latter counts here.
// If the user declines to overwrite a song, the list goes on but the song stays out of
// m_audio_done, so its bookmark file is skipped when its turn comes.
template <typename Step>
bool ExplorerManager::carry_bookmark(const std::wstring& path, Step step) {
    const auto audio = m_audio_of.find(path);
    if (audio != m_audio_of.end() && m_audio_done.count(audio->second) == 0) {
        // Its audio file was skipped or failed: the bookmarks stay where they are, with it.
        add_work_done(static_cast<int64_t>(FileInfo(path).size()));
        // The skipped file is marked as not done, yet true lets the rest of the list continue.
        set_last_item_done(false);
        return true;
    }
    const bool go_on = step();
    if (last_item_done()) {
        m_audio_done.insert(path);
    }
    return go_on;
}

bool ExplorerManager::remove_file(const std::wstring& path) {
    return carry_bookmark(path, [&] { return FileManager::remove_file(path); });
}

bool ExplorerManager::copy_file(const std::wstring& source, const std::wstring& target) {
    return carry_bookmark(source, [&] { return FileManager::copy_file(source, target); });
}

bool ExplorerManager::move_file(const std::wstring& source, const std::wstring& target) {
    return carry_bookmark(source, [&] { return FileManager::move_file(source, target); });
}

bool ExplorerManager::rename(const std::wstring& path, const std::wstring& new_name) {
    // Without its trailing slash a folder path yields its parent, so the item keeps its place and
    // changes only its name.
    const std::wstring new_path = join_path(folder_of(without_trailing_slash(path)), new_name);
    // Has to be read before the rename, since afterwards new_path exists because of the rename
    // itself.
    const bool replacing = FileInfo(new_path).exists();
    const bool result = FileManager::rename(path, new_name);
    // Decided by whether the item really took its new name, not by the result: a declined replacement
    // answers true as well, and must not move the bookmarks alone.
    if (!last_item_done()) {
        return result;
    }
    const std::wstring old_bookmarks = bookmark_file_name(without_trailing_slash(path));
    const std::wstring new_bookmarks = bookmark_file_name(new_path);
    FileInfo old_info(old_bookmarks);
    if (old_info.exists() && !old_info.is_folder()) {
        // Comes before the move, because old_info refers to the old path, which no longer exists
        // afterwards.
        old_info.set_read_only(false);
        // Replaces the bookmarks of a file that the rename replaced.
        device::move_entry_replacing(expand_path_macros(old_bookmarks), expand_path_macros(new_bookmarks));
    } else if (replacing && is_plain_file(new_bookmarks)) {
        FileInfo(new_bookmarks).remove();  // the replaced file's bookmarks go with it
    }
    return result;
}

// Each question gets its own form, filled before ask blocks in the modal loop. The caption's key
// is the question's key with "_caption" added.
FileOperationAnswer ExplorerManager::ask(const std::wstring& key, const std::wstring& message) {
    ConfirmForm form(m_parent, m_properties, m_confirm_form_name);
    ErrorForm::set_text(form, text(key + L"_caption"), message);
    return form.ask();
}

// Returns false every time, so that the delete, copy and move reports can pass it on as their own
// answer; the recursive and self operation reports ignore it.
bool ExplorerManager::report(const std::wstring& key, const std::wstring& message) {
    ErrorForm form(m_parent, m_properties);
    ErrorForm::set_text(form, text(key + L"_caption"), message);
    form.do_modal();
    return false;
}

// Shows the full path, whereas the overwrite and move questions show only the file name.
FileOperationAnswer ExplorerManager::ask_delete_read_only(const std::wstring& path) {
    return ask(L"on_delete_read_only", with_macro(text(L"on_delete_read_only"), L"%src%", path));
}

FileOperationAnswer ExplorerManager::ask_overwrite(const std::wstring&, const std::wstring& target) {
    return ask(L"on_overwrite", with_macro(text(L"on_overwrite"), L"%dst%", file_name_of(target)));
}

FileOperationAnswer ExplorerManager::ask_overwrite_read_only(const std::wstring&,
                                                             const std::wstring& target) {
    return ask(L"on_overwrite_read_only",
               with_macro(text(L"on_overwrite_read_only"), L"%dst%", file_name_of(target)));
}

FileOperationAnswer ExplorerManager::ask_move_read_only(const std::wstring& source, const std::wstring&) {
    return ask(L"on_move_read_only", with_macro(text(L"on_move_read_only"), L"%src%", file_name_of(source)));
}

void ExplorerManager::report_recursive_operation(const std::wstring& source, const std::wstring& target) {
    const std::wstring key = L"on_recursive_operation_error";
    report(key, with_macro(with_macro(text(key), L"%src%", source), L"%dst%", target));
}

void ExplorerManager::report_self_operation(const std::wstring& source, const std::wstring& target) {
    const std::wstring key = L"on_self_operation_error";
    report(key, with_macro(with_macro(text(key), L"%src%", source), L"%dst%", target));
}

bool ExplorerManager::report_delete_error(const std::wstring& path) {
    return report(L"on_delete_error", with_macro(text(L"on_delete_error"), L"%src%", file_name_of(path)));
}

// Copy and move failures add the system's reason to the message; a delete failure is reported
// without it.
bool ExplorerManager::report_copy_error(const std::wstring& source, const std::wstring&) {
    return report(L"on_copy_error",
                  with_reason(with_macro(text(L"on_copy_error"), L"%src%", file_name_of(source))));
}

bool ExplorerManager::report_move_error(const std::wstring& source, const std::wstring&) {
    return report(L"on_move_error",
                  with_reason(with_macro(text(L"on_move_error"), L"%src%", file_name_of(source))));
}

// The system's reason for the failure just reported, when it gave one ("No space left on device"), in
// the language's words where it has them (on_error_reason_ENOSPC), else in the system's.
std::wstring ExplorerManager::with_reason(const std::wstring& message) const {
    const int reason = failure_reason();
    const std::wstring system_words = device::system_error_text(reason);
    if (system_words.empty()) {
        return message;
    }
    const std::wstring name = device::system_error_name(reason);
    // Without a symbolic name there is no key to look up, so the system's words are used directly;
    // with one, they are the default for a language that lacks the key.
    const std::wstring why =
        name.empty() ? system_words : m_properties->translate_with_default(L"on_error_reason_" + name, system_words);
    return message + L" " + with_macro(text(L"on_error_reason"), L"%why%", why);
}

// Updates the form and pumps messages from inside the running operation, which is what lets the
// form repaint and take a click on its Cancel meanwhile. The cancel test at the end runs on every
// call, including those that skip the update.
bool ExplorerManager::on_progress(const std::wstring& path, const std::wstring&, double file_fraction,
                                  double total_fraction) {
    const uint64_t now = device::Clock::now_ms();
    // The list's own first and last reports always show; the others at most every kPumpInterval ms.
    if (path.empty() || !m_pumped || now - m_last_pump_ms >= kPumpInterval) {
        m_progress->progress_file().set_position(file_fraction);
        m_progress->progress_total().set_position(total_fraction);
        m_progress->file_name().set_text(path.empty() ? std::wstring() : file_name_of(path));
        skinner::pump_messages();
        m_pumped = true;
        // Uses the time taken before the pump, so time spent handling messages counts towards the
        // next interval.
        m_last_pump_ms = now;
    }
    // The program closing cancels the operation as the progress form's Cancel does.
    return !m_progress->is_cancelled() && !skinner::is_ending_every_loop();
}
