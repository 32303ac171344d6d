#pragma once
// The lists of names the program looks up in each default skin (tests/skins/<folder>/<Name>.names; the
// statements are described in tools/skin-compiler/name_check.h). The build checks the skins against
// them; tests check the code's lookups against them, so a form's code that reads a name the list lacks
// (and so perhaps the skin too) fails its test instead of ending the program.
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace testing_support {

class SkinNames {
  public:
    // Reads the list at `path`, below tests/skins/ when it is relative ("Default/Default.names").
    explicit SkinNames(const std::string& path);

    // True when the list names the control in the form family (a member or a template).
    bool holds(const std::string& family, const std::string& control) const;
    bool holds_kind(const std::string& kind) const { return m_kinds.count(kind) != 0; }
    bool holds_family(const std::string& family) const { return m_families.count(family) != 0; }

    // (family, control) of every member and template, in list order.
    const std::vector<std::pair<std::string, std::string>>& controls() const { return m_controls; }
    const std::set<std::string>& kinds() const { return m_kinds; }
    const std::set<std::string>& families() const { return m_families; }

  private:
    std::vector<std::pair<std::string, std::string>> m_controls;
    std::set<std::string> m_kinds;
    std::set<std::string> m_families;
};

}  // namespace testing_support
