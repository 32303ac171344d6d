#pragma once
// Element-text values of the two play-log formats: each value is the text of a child element, looked up
// by its exact name.
#include <string>

#include "document/playlist/playlist_item.h"
#include "foundation/xml_document.h"

namespace playlist {

// True with the child's text (possibly empty) when the child exists.
bool read_element_text(const XmlDocument& parent, const std::wstring& name, std::wstring& out);
// True with the child's text read as a number (parse_number_text); an empty or blank text counts as
// missing, so the field keeps its value.
bool read_element_number(const XmlDocument& parent, const std::wstring& name, double& out);
// Appends the child element and gives it the text.
void append_text_element(const XmlDocument& parent, const std::wstring& name, const std::wstring& text);
// The metadata value of the key, or an empty text.
std::wstring metadata_or_empty(const PlaylistItem& item, const std::wstring& key);

}  // namespace playlist
