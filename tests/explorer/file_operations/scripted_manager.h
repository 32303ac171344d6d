#pragma once
// The file operations engine with scripted answers and a record of every question, report and progress
// call, over temporary trees that the tests build and compare with diff -r and cmp.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <deque>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "explorer/file_operations/file_manager.h"
#include "tests/support/outside_tool.h"
#include "tests/support/temp_dir.h"

namespace explorer_testing {

inline std::wstring w(const std::string& text) {
    return std::wstring(text.begin(), text.end());
}

enum class Question { DeleteReadOnly, Overwrite, OverwriteReadOnly, MoveReadOnly };

class ScriptedManager : public FileManager {
  public:
    // Answers are taken in order; when a question's queue is empty, `fallback` answers.
    std::map<Question, std::deque<FileOperationAnswer>> answers;
    std::map<Question, FileOperationAnswer> fallback;
    std::map<Question, int> asked;
    std::vector<std::string> reports;  // "self", "recursive", "delete", "copy", "move" + " " + source
    struct Progress {
        std::wstring path;
        std::wstring target;
        double file;
        double total;
    };
    std::vector<Progress> progress;
    // Answers false from the first call it returns true for, and ever after.
    std::function<bool(const Progress&)> cancel_when;
    bool cancelled = false;

    FileOperationAnswer ask_delete_read_only(const std::wstring&) override {
        return answer(Question::DeleteReadOnly);
    }
    FileOperationAnswer ask_overwrite(const std::wstring&, const std::wstring&) override {
        return answer(Question::Overwrite);
    }
    FileOperationAnswer ask_overwrite_read_only(const std::wstring&, const std::wstring&) override {
        return answer(Question::OverwriteReadOnly);
    }
    FileOperationAnswer ask_move_read_only(const std::wstring&, const std::wstring&) override {
        return answer(Question::MoveReadOnly);
    }
    void report_recursive_operation(const std::wstring& s, const std::wstring&) override {
        note("recursive", s);
    }
    void report_self_operation(const std::wstring& s, const std::wstring&) override { note("self", s); }
    bool report_delete_error(const std::wstring& s) override { return note("delete", s); }
    bool report_copy_error(const std::wstring& s, const std::wstring&) override { return note("copy", s); }
    bool report_move_error(const std::wstring& s, const std::wstring&) override { return note("move", s); }
    bool on_progress(const std::wstring& path, const std::wstring& target, double file,
                     double total) override {
        progress.push_back({path, target, file, total});
        if (!cancelled && cancel_when && cancel_when(progress.back())) {
            cancelled = true;
        }
        return !cancelled;
    }

  private:
    FileOperationAnswer answer(Question q) {
        ++asked[q];
        auto& queue = answers[q];
        if (queue.empty()) {
            return fallback.count(q) ? fallback[q] : Cancel;
        }
        const FileOperationAnswer a = queue.front();
        queue.pop_front();
        return a;
    }
    bool note(const char* what, const std::wstring& source) {
        reports.push_back(std::string(what) + " " + std::string(source.begin(), source.end()));
        return false;
    }
};

// A temporary folder with small helpers to build and compare trees.
class Trees {
  public:
    std::string root() const { return m_dir.path().string(); }
    std::string at(const std::string& relative) const { return root() + "/" + relative; }
    std::wstring wat(const std::string& relative) const { return w(at(relative)); }

    void file(const std::string& relative, const std::string& content, bool read_only = false) const {
        const std::filesystem::path p = at(relative);
        std::filesystem::create_directories(p.parent_path());
        std::ofstream(p, std::ios::binary) << content;
        if (read_only) {
            ::chmod(p.c_str(), 0444);
        }
    }
    void folder(const std::string& relative) const { std::filesystem::create_directories(at(relative)); }
    void link(const std::string& relative, const std::string& to) const {
        std::filesystem::create_directories(std::filesystem::path(at(relative)).parent_path());
        std::filesystem::create_symlink(to, at(relative));
    }
    bool exists(const std::string& relative) const {
        struct stat st {};
        return ::lstat(at(relative).c_str(), &st) == 0;
    }
    std::string content(const std::string& relative) const {
        std::ifstream in(at(relative), std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    // A copy of the whole tree as it stands (links, modes and all), to compare with later.
    void snapshot(const std::string& relative, const std::string& copy) const {
        ASSERT_EQ(testing_support::run_tool({"cp", "-a", at(relative), at(copy)}).exit_code, 0);
    }

  private:
    testing_support::TempDir m_dir;
};

// diff -r of two folders: empty when they hold the same names (hidden ones too) and bytes.
inline std::string diff_r(const std::string& a, const std::string& b) {
    const auto r = testing_support::run_tool({"diff", "-r", "--no-dereference", a, b});
    return r.exit_code == 0 ? std::string() : (r.output.empty() ? "differs" : r.output);
}

inline bool cmp(const std::string& a, const std::string& b) {
    return testing_support::run_tool({"cmp", "-s", a, b}).exit_code == 0;
}

}  // namespace explorer_testing
