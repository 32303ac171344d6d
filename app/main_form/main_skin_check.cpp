#include "app/main_form/main_skin_check.h"

#include <sstream>
#include <vector>

#include "device/base/text_encoding.h"
#include "skinner/skin/properties_impl.h"

namespace {

// The words of one statement of the names file; "#" at the start of a word ends the line.
std::vector<std::wstring> words_of(const std::string& line) {
    std::vector<std::wstring> words;
    std::istringstream in(line);
    std::string word;
    while (in >> word && word[0] != '#') {
        words.push_back(device::decode_ansi(word));
    }
    return words;
}

bool has_template(skinner::PropertiesImpl& skin, std::uint32_t form, const std::wstring& id) {
    for (std::uint32_t i = 0; i < skin.template_count(form); ++i) {
        if (skin.template_at(form, i).first == id) {
            return true;
        }
    }
    return false;
}

// What one statement asks that the skin lacks; empty when nothing. Statements about the layout only
// ("workarea", "closer", "noclose", "dropdown") are the build's to check.
std::wstring missing_in_statement(skinner::PropertiesImpl& skin, const std::vector<std::wstring>& w) {
    if (w.size() < 2) {
        return {};
    }
    if (w[0] == L"kinds") {
        for (std::size_t i = 1; i < w.size(); ++i) {
            if (!skin.find_kind(w[i])) {
                return L"kind {" + w[i] + L"}";
            }
        }
        return {};
    }
    if (w[0] != L"members" && w[0] != L"templates") {
        return {};
    }
    const auto form = skin.find_form(w[1]);
    if (!form) {
        return L"form {" + w[1] + L"}";
    }
    for (std::size_t i = 2; i < w.size(); ++i) {
        if (!skin.find_control(w[1], w[i]) || (w[0] == L"templates" && !has_template(skin, *form, w[i]))) {
            return L"control {" + w[i] + L"} of form {" + w[1] + L"}";
        }
    }
    return {};
}

}  // namespace

std::wstring missing_main_skin_part(skinner::PropertiesImpl& skin) {
    if (!skin.is_valid()) {
        return L"form {Main}";
    }
    std::istringstream names(kMainSkinNames);
    std::string line;
    while (std::getline(names, line)) {
        if (std::wstring missing = missing_in_statement(skin, words_of(line)); !missing.empty()) {
            return missing;
        }
    }
    return {};
}
