#include "explorer/file_operations/manager_calculator.h"

#include "foundation/file_info.h"

namespace {

constexpr int64_t kFolderWork = 1000;

bool is_link(const device::EntryFacts& facts) {
    return (facts.attributes & device::file_attribute::reparse_point) != 0;
}

}  // namespace

// Inside a walk, the listing's facts of the entry serve; a path given at the top is looked at.
bool ManagerCalculator::on_file(const std::wstring& path) {
    if (const device::EntryFacts* facts = reported_facts()) {
        m_total += is_link(*facts) ? 0 : static_cast<int64_t>(facts->size);
        return true;
    }
    const FileInfo info(path);
    if (!info.is_link()) {
        m_total += static_cast<int64_t>(info.size());
    }
    return true;
}

bool ManagerCalculator::on_folder(const std::wstring& path) {
    const device::EntryFacts* facts = reported_facts();
    if (facts != nullptr ? is_link(*facts) : FileInfo(path).is_link()) {
        return true;  // handled as the link it is: no weight, no walk into what it points to
    }
    m_total += kFolderWork;
    find(path, L"*", L"*", false);
    return true;
}

int64_t ManagerCalculator::total_of(const std::vector<std::wstring>& paths) {
    ManagerCalculator calculator;
    for (const std::wstring& path : paths) {
        const FileInfo info(path);
        if (info.is_folder() && !info.is_link()) {
            calculator.on_folder(path);
        } else {
            calculator.on_file(path);
        }
    }
    return calculator.total();
}
