/*
 * Turns an ASX document into play list items by walking its element tree, and builds a new tree
 * from the items when saving. The walk descends through nested blocks, appends each entry it can
 * represent and counts those it cannot. That count and the remembered source path decide later
 * whether a save may replace the file.
 */
#include "document/playlist/list_asx.h"

#include <cwctype>

#include "document/playlist/playlist_paths.h"
#include "foundation/path_text.h"
#include "foundation/xml_document.h"

namespace playlist {

namespace {

// Only the node's name is folded, so the name passed in must already be in lower case.
bool same_name(const XmlDocument& node, const std::wstring& lower_name) {
    return os::to_lower(node.name()) == lower_name;
}

// The first match wins. Without one the result is an empty node, which callers read from without
// testing it first.
XmlDocument find_child_any_case(const XmlDocument& node, const std::wstring& lower_name) {
    for (int i = 0; i < node.child_count(); ++i) {
        const XmlDocument child = node.child_at(i);
        if (same_name(child, lower_name)) {
            return child;
        }
    }
    return {};
}

// The wrapper looks attributes up by exact name; ASX writers use lower, upper or capitalised names.
bool get_attribute_any_case(const XmlDocument& element, const std::wstring& lower_name, std::wstring& out) {
    // For "href" the spellings tried are "href", "HREF" and "Href", in that order; another mixture
    // such as "hReF" is not found. The name must not be empty, because its first character is
    // replaced.
    std::wstring upper = lower_name;
    for (wchar_t& c : upper) {
        c = static_cast<wchar_t>(std::towupper(c));
    }
    std::wstring capital = lower_name;
    capital[0] = upper[0];
    return element.get_attribute_wstring(lower_name, out) || element.get_attribute_wstring(upper, out) ||
           element.get_attribute_wstring(capital, out);
}

struct Reader {
    // References to the list's own members, so a temporary Reader fills the list directly and has
    // nothing to hand back.
    std::vector<PlaylistItem>& items;
    int& skipped;

    void read_entries(const XmlDocument& parent) {
        for (int i = 0; i < parent.child_count(); ++i) {
            const XmlDocument child = parent.child_at(i);
            if (same_name(child, L"entry")) {
                read_entry(child);
            } else if (same_name(child, L"repeat")) {
                // Recursion flattens the block: its entries are added once, in document order, and
                // blocks may be nested.
                read_entries(child);
            } else if (same_name(child, L"entryref")) {
                ++skipped;
            }
        }
    }

    void read_entry(const XmlDocument& entry) {
        std::wstring href;
        // Only the first REF is looked at. A missing REF and a REF without HREF end the same way:
        // the entry is counted and no item is added.
        if (!get_attribute_any_case(find_child_any_case(entry, L"ref"), L"href", href)) {
            ++skipped;
            return;
        }
        PlaylistItem item;
        item.path = path_from_list(href);
        std::wstring title;
        if (find_child_any_case(entry, L"title").get_text(title)) {
            item.metadata[L"title"] = title;
        }
        const XmlDocument param = find_child_any_case(entry, L"param");
        std::wstring name;
        std::wstring value;
        // Both attributes are needed, otherwise the PARAM is ignored. It is stored after the
        // title, so a PARAM named "title" replaces the TITLE text.
        if (get_attribute_any_case(param, L"value", value) && get_attribute_any_case(param, L"name", name)) {
            item.metadata[name] = value;
        }
        items.push_back(std::move(item));
    }
};

}  // namespace

ListASX::ListASX(const std::wstring& path) {
    const XmlDocument root = find_child_any_case(XmlDocument::load(path), L"asx");
    if (root.is_empty()) {
        return;
    }
    Reader{m_items, m_skipped}.read_entries(root);
    // Set only after a root was found. A new list or one that failed to load keeps an empty
    // source, and its save is never refused on that account.
    m_source = path;
    m_loaded = true;
}

bool ListASX::save(const std::wstring& path) {
    // Applies to the source file only; the same list may still be saved under another path,
    // without the skipped entries.
    if (m_skipped > 0 && !m_source.empty() && same_path(path, m_source)) {
        return false;
    }
    const XmlDocument document = XmlDocument::create();
    const XmlDocument root = document.append_child(L"ASX");
    root.set_attribute_wstring(L"version", L"3.0");
    for (const PlaylistItem& item : m_items) {
        const XmlDocument entry = root.append_child(L"ENTRY");
        entry.append_child(L"REF").set_attribute_wstring(L"HREF", item.path);
        // TITLE and PARAM are left out when the item has no such metadata, rather than written
        // empty.
        if (const auto title = item.metadata.find(L"title"); title != item.metadata.end()) {
            entry.append_child(L"TITLE").set_text(title->second);
        }
        if (const auto artist = item.metadata.find(L"artist"); artist != item.metadata.end()) {
            const XmlDocument param = entry.append_child(L"PARAM");
            param.set_attribute_wstring(L"name", L"artist");
            param.set_attribute_wstring(L"value", artist->second);
        }
    }
    return document.save(path);
}

}  // namespace playlist
