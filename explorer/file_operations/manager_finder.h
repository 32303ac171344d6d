#pragma once
// Walks one folder of a file operation and reports every entry, with its place in the target folder, to
// the operation, which decides what to do with it (FileManager): the finder knows no operation. The first
// false answer stops the walk of that folder (and the `stopped` flag tells the caller). A symbolic link
// found in the folder is reported as a file, never as a folder, so no walk goes through it.
#include <functional>
#include <string>
#include <utility>

#include "foundation/finder.h"

class ManagerFinder : public os::Finder {
  public:
    struct Entry {
        const std::wstring& path;
        std::wstring target;              // join_path(target folder, the entry's name)
        bool folder;                      // a folder to walk into; a link to one is not
        const device::EntryFacts* facts;  // what the folder's listing read of the entry
    };
    // True: go on with the folder.
    using Report = std::function<bool(const Entry& entry)>;

    ManagerFinder(std::wstring target_folder, Report report)
        : m_target_folder(std::move(target_folder)), m_report(std::move(report)) {}

    bool on_file(const std::wstring& path) override;
    bool on_folder(const std::wstring& path) override;
    bool stopped() const { return m_stopped; }

  private:
    bool report(const std::wstring& path, bool folder);

    bool m_stopped = false;
    std::wstring m_target_folder;
    Report m_report;
};
