#pragma once
// Totals the work of a list for the file operations: a file weighs its size in bytes, a folder 1000
// plus its content; a symbolic link weighs nothing and is never walked into.
#include <cstdint>
#include <string>
#include <vector>

#include "foundation/finder.h"

class ManagerCalculator : public os::Finder {
  public:
    bool on_file(const std::wstring& path) override;
    bool on_folder(const std::wstring& path) override;

    int64_t total() const { return m_total; }
    static int64_t total_of(const std::vector<std::wstring>& paths);

  private:
    int64_t m_total = 0;
};
