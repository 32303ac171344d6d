#pragma once
// The file operations engine as the explorer runs it: the progress form during every list operation,
// its questions in a ConfirmForm, its errors in an ErrorForm, Cancel from the progress form, and an
// audio file's bookmark file (the audio path with ".bm" appended) carried along with it.
//
// A bookmark file follows what happened to its audio file: deleted, copied or moved only when the audio
// file was, and left alone when the audio file was skipped or failed (so a kept file never loses its
// bookmarks and a different file of the same name never gets them). While the operation runs, messages
// are handled only inside the progress reports, and at most every `kPumpInterval` ms, so that a copy
// runs at the disk's speed while paints and the Cancel click still get through at once. UI thread only.
#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "explorer/file_operations/file_manager.h"
#include "explorer/file_operations/file_progress_form.h"

namespace skinner {
class Form;
class Properties;
}  // namespace skinner

class ExplorerManager : public FileManager {
  public:
    static constexpr uint64_t kPumpInterval = 40;

    // `confirm_form_name` is the skin form of the questions: "ConfirmYesNo" or "Confirm5Way".
    ExplorerManager(skinner::Form* parent, skinner::Properties* properties, std::wstring confirm_form_name);
    ~ExplorerManager();

    bool remove(const std::vector<std::wstring>& paths) override;
    bool copy(const std::vector<std::wstring>& paths, const std::wstring& target_folder) override;
    bool move(const std::vector<std::wstring>& paths, const std::wstring& target_folder) override;
    bool rename(const std::wstring& path, const std::wstring& new_name) override;

    bool remove_file(const std::wstring& path) override;
    bool copy_file(const std::wstring& source, const std::wstring& target) override;
    bool move_file(const std::wstring& source, const std::wstring& target) override;

    FileOperationAnswer ask_delete_read_only(const std::wstring& path) override;
    FileOperationAnswer ask_overwrite(const std::wstring& source, const std::wstring& target) override;
    FileOperationAnswer ask_overwrite_read_only(const std::wstring& source,
                                                const std::wstring& target) override;
    FileOperationAnswer ask_move_read_only(const std::wstring& source, const std::wstring& target) override;
    void report_recursive_operation(const std::wstring& source, const std::wstring& target) override;
    void report_self_operation(const std::wstring& source, const std::wstring& target) override;
    bool report_delete_error(const std::wstring& path) override;
    bool report_copy_error(const std::wstring& source, const std::wstring& target) override;
    bool report_move_error(const std::wstring& source, const std::wstring& target) override;
    bool on_progress(const std::wstring& path, const std::wstring& target, double file_fraction,
                     double total_fraction) override;

    FileProgressForm& progress_form() { return *m_progress; }

  private:
    template <typename Operation>
    bool with_progress(const wchar_t* key, const std::vector<std::wstring>& paths, Operation operation);
    std::vector<std::wstring> with_bookmark_files(const std::vector<std::wstring>& paths);
    template <typename Step>
    bool carry_bookmark(const std::wstring& path, Step step);
    FileOperationAnswer ask(const std::wstring& key, const std::wstring& message);
    bool report(const std::wstring& key, const std::wstring& message);
    std::wstring text(const std::wstring& key) const;
    std::wstring with_reason(const std::wstring& message) const;

    skinner::Form* m_parent;
    skinner::Properties* m_properties;
    std::wstring m_confirm_form_name;
    std::unique_ptr<FileProgressForm> m_progress;
    // Bookmark file -> its audio file, for the list operation running now; and the audio files it did.
    std::map<std::wstring, std::wstring> m_audio_of;
    std::set<std::wstring> m_audio_done;
    bool m_pumped = false;
    uint64_t m_last_pump_ms = 0;
};
