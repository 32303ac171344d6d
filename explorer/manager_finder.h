#pragma once
// Applies a file operation's per-item step to every entry of one folder; the first false answer stops
// the walk of that folder (and the `stopped` flag tells the caller). A symbolic link found in the folder
// is handed to the file step, never to the folder step, so no walk goes through it.
#include <string>

#include "foundation/finder.h"

class FileManager;

class ManagerFinder : public os::Finder {
  public:
    enum class Mode { Delete, Copy, Move };
    ManagerFinder(FileManager& engine, Mode mode, std::wstring target_folder)
        : m_engine(engine), m_mode(mode), m_target_folder(std::move(target_folder)) {}

    bool on_file(const std::wstring& path) override;
    bool on_folder(const std::wstring& path) override;
    bool stopped() const { return m_stopped; }

  private:
    bool finish(bool result);

    bool m_stopped = false;
    FileManager& m_engine;
    Mode m_mode;
    std::wstring m_target_folder;
};
