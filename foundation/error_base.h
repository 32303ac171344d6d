#pragma once
// The sticky error list of every stream object.
//
// Once an object has recorded an error, each of its later operations does nothing and answers 0 or
// false, so a caller tests the list once, right after opening, and may then run a whole series of reads
// or writes without checking each one.
#include <string>
#include <vector>

namespace liba {

class ErrorBase {
  public:
    virtual void add_error(const std::wstring& text) { m_errors.push_back(text); }
    virtual ~ErrorBase() = default;

    const std::vector<std::wstring>& errors() const { return m_errors; }
    bool has_error() const { return !m_errors.empty(); }

  private:
    std::vector<std::wstring> m_errors;
};

}  // namespace liba
