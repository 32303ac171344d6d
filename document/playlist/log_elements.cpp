/*
 * Keeps single values as the text of child elements. The number reader goes through the text
 * reader first, so a missing child and an unusable number both end as false with the output
 * untouched.
 */
#include "document/playlist/log_elements.h"

#include "document/playlist/whole_number_text.h"

namespace playlist {

bool read_element_text(const XmlDocument& parent, const std::wstring& name, std::wstring& out) {
    return parent.find_child(name).get_text(out);
}

bool read_element_number(const XmlDocument& parent, const std::wstring& name, double& out) {
    std::wstring text;
    return read_element_text(parent, name, text) && parse_number_text(text, out);
}

void append_text_element(const XmlDocument& parent, const std::wstring& name, const std::wstring& text) {
    parent.append_child(name).set_text(text);
}

std::wstring metadata_or_empty(const PlaylistItem& item, const std::wstring& key) {
    // A find leaves the item's map as it is; a key that is absent and one with an empty value both
    // give an empty text.
    const auto found = item.metadata.find(key);
    return found == item.metadata.end() ? std::wstring() : found->second;
}

}  // namespace playlist
