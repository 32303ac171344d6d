/*
 * Reads a name list line by line into lookup tables, the first word of a line deciding where the
 * rest goes. Lines with fewer than two words or another first word are passed over. A list that
 * cannot be opened leaves the tables empty.
 */
#include "tests/support/skin_names.h"

#include <algorithm>
#include <fstream>
#include <sstream>

namespace testing_support {

SkinNames::SkinNames(const std::string& path) {
    const std::string full =
        path.empty() || path[0] == '/' ? path : std::string(TLX_SOURCE_DIR) + "/tests/skins/" + path;
    std::ifstream in(full);
    for (std::string line; std::getline(in, line);) {
        std::istringstream words(line);
        std::vector<std::string> w;
        // A word starting with '#' ends the line, but a '#' inside a word is kept.
        for (std::string word; words >> word && word[0] != '#';) {
            w.push_back(word);
        }
        if (w.size() < 2) {
            continue;
        }
        if (w[0] == "kinds") {
            m_kinds.insert(w.begin() + 1, w.end());
        } else if (w[0] == "members" || w[0] == "templates") {
            // "members Main ok cancel" records the family Main and the pairs (Main, ok) and (Main,
            // cancel).
            m_families.insert(w[1]);
            for (size_t i = 2; i < w.size(); ++i) {
                m_controls.emplace_back(w[1], w[i]);
            }
        } else if (w[0] == "dropdown" || w[0] == "closer" || w[0] == "noclose") {
            // These statements give only a family; further words on the line are not recorded.
            m_families.insert(w[1]);
        }
    }
}

bool SkinNames::holds(const std::string& family, const std::string& control) const {
    // Family and control must both match exactly, including case.
    return std::find(m_controls.begin(), m_controls.end(), std::pair{family, control}) != m_controls.end();
}

}  // namespace testing_support
