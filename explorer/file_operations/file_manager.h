#pragma once
// The engine behind every delete, copy, move and rename of the explorer: lists of files and folders,
// walked recursively, with questions asked through virtual hooks whose "to all" answers stay for the
// engine's life, the whole operation weighed in work units (a file its size, a folder 1000) for the
// total fraction, and a progress hook that can stop it. One engine serves one command.
//
// No file is ever lost: a copy grows under a hidden temporary name and replaces an existing target in
// one rename only when it is whole (a cancel or an error in the middle leaves neither a partial target
// nor a temporary file, and the old target as it was); a move replaces its target the same way, and
// across file systems keeps the source until the copy is synced; a full volume fails the file at its
// start, because the copy reserves its whole size first; a symbolic link is deleted, copied and moved
// as the link it is, never walked into; and copying or moving an item onto itself or a folder into
// itself is refused by the entries' identity, not only by their names. Sizes and work are 64-bit.
//
// Every bool result means: true, go on; false, stop the whole operation. UI thread only.
#include <cstdint>
#include <string>
#include <vector>

#include "device/system/file_system.h"
#include "explorer/file_operations/file_operation_answer.h"

class FileManager {
  public:
    // A copy reports its progress once per chunk of this many bytes: small enough that Cancel answers
    // at once even on a slow card, large enough that the kernel copies at the disk's speed.
    static constexpr int64_t kCopyChunk = 256 * 1024;

    FileManager() = default;
    FileManager(const FileManager&) = delete;
    FileManager& operator=(const FileManager&) = delete;

    // The list operations and the rename that the explorer calls.
    virtual bool remove(const std::vector<std::wstring>& paths);
    virtual bool copy(const std::vector<std::wstring>& paths, const std::wstring& target_folder);
    virtual bool move(const std::vector<std::wstring>& paths, const std::wstring& target_folder);
    // `new_name` is a name, not a path.
    virtual bool rename(const std::wstring& path, const std::wstring& new_name);

    // The per-item operations, called by the list operations and by the folder walks.
    virtual bool remove_file(const std::wstring& path);
    virtual bool remove_folder(const std::wstring& path);
    virtual bool copy_folder(const std::wstring& source, const std::wstring& target);
    virtual bool copy_file(const std::wstring& source, const std::wstring& target);
    virtual bool move_file(const std::wstring& source, const std::wstring& target);
    virtual bool move_folder(const std::wstring& source, const std::wstring& target);

    // Questions; the engine's own answer is Cancel.
    virtual FileOperationAnswer ask_delete_read_only(const std::wstring& path);
    virtual FileOperationAnswer ask_overwrite(const std::wstring& source, const std::wstring& target);
    virtual FileOperationAnswer ask_overwrite_read_only(const std::wstring& source,
                                                        const std::wstring& target);
    virtual FileOperationAnswer ask_move_read_only(const std::wstring& source, const std::wstring& target);

    // Reports; the error reports answer whether to go on (the engine's own: false).
    virtual void report_recursive_operation(const std::wstring& source, const std::wstring& target);
    virtual void report_self_operation(const std::wstring& source, const std::wstring& target);
    virtual bool report_delete_error(const std::wstring& path);
    virtual bool report_copy_error(const std::wstring& source, const std::wstring& target);
    virtual bool report_move_error(const std::wstring& source, const std::wstring& target);

    // The fraction of the current item and of the whole operation. Once it has answered false it must
    // keep answering false for the rest of the operation (a copy cancelled mid-file relies on it).
    virtual bool on_progress(const std::wstring& path, const std::wstring& target, double file_fraction,
                             double total_fraction);

    // Work done over work total, 0.0 .. 0.99 (0 while the total is 0): 1.0 only comes with the list
    // operation's final report.
    double total_fraction() const;
    // False when the target may not be written: it exists and the answer was No, NoToAll or Cancel
    // (`cancel` is then set for Cancel). `exists`, when given, tells whether the target was there.
    bool confirm_overwrite(bool& cancel, const std::wstring& source, const std::wstring& target,
                           bool* exists = nullptr);
    // Refuses (with its report) an item that would land on itself or a folder that would land inside
    // itself.
    bool check_targets(const std::vector<std::wstring>& paths, const std::wstring& target_folder);
    // The bytes of `source` into `target` through a temporary file; `replace` lets it take the place of
    // an existing target. True when copied, or when cancelled from the progress hook (`cancelled` set).
    bool copy_file_data(const std::wstring& source, const std::wstring& target, bool replace,
                        bool& cancelled);

    // Whether the last per-item file operation (or rename) really did its work, rather than skipping
    // the item or failing: the explorer carries an audio file's bookmark file along only then.
    bool last_item_done() const { return m_last_item_done; }
    // The system error number (errno) of the last copy or move that failed, for its report to say why;
    // 0 when the system gave none.
    int failure_reason() const { return m_failure_reason; }
    int64_t work_total() const { return m_work_total; }
    int64_t work_done() const { return m_work_done; }

  protected:
    ~FileManager() = default;

    enum class Mode { Delete, Copy, Move };
    bool run_list(Mode mode, const std::vector<std::wstring>& paths, const std::wstring& target_folder);
    // The per-item operation of the mode for one item (a folder: the folder operation), through its
    // virtual slot; for the list operations and for the folder walks alike.
    bool run_item(Mode mode, const std::wstring& path, const std::wstring& target, bool folder);
    // Runs the item operation on every entry of the folder (ManagerFinder), with its target under the
    // target folder; false when an entry's answer stopped the walk.
    bool walk(Mode mode, const std::wstring& folder, const std::wstring& target_folder);
    // Counts an item's work as done without doing it (the explorer's skipped bookmark files).
    void add_work_done(int64_t units) { m_work_done += units; }
    void set_last_item_done(bool done) { m_last_item_done = done; }

  private:
    // Asks `ask` unless the stored answer is a sticky one; the answer is stored.
    template <typename Ask>
    static FileOperationAnswer sticky(FileOperationAnswer& stored, Ask ask);
    bool create_target_folder(const std::wstring& source, const std::wstring& target, Mode mode);
    // The reports of a failure that just happened: they keep the system's reason first.
    bool copy_failed(const std::wstring& source, const std::wstring& target);
    bool move_failed(const std::wstring& source, const std::wstring& target);
    bool replace_by_setting_aside(const std::wstring& path, const std::wstring& target);

    FileOperationAnswer m_overwrite = No;
    FileOperationAnswer m_delete_read_only = No;
    FileOperationAnswer m_overwrite_read_only = No;
    FileOperationAnswer m_move_read_only = No;
    int64_t m_work_total = 0;
    int64_t m_work_done = 0;
    bool m_last_item_done = false;
    int m_failure_reason = 0;
    // What a folder walk read of the file it hands to a per-item step (null: nothing), so that the step
    // need not look at the disk again; the walk sets it around each call.
    const device::EntryFacts* m_walk_facts = nullptr;
};
