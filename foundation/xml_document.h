#pragma once
// A handle on one node of an XML document: the document itself or an element, a text or a comment
// below it. The settings, bookmark, schedule and play-log files are read and written through it.
//
// Handles share the document: copying one adds a reference, and the document lives while any handle
// into it does. Every operation on an empty handle, and every failure, gives an empty handle, false, 0 or
// an empty text; nothing throws but allocation.
//
// Parsing keeps what the handheld's parser kept: elements, comments, CDATA sections and processing
// instructions (the declaration is child 0 under the name "xml"); text nodes of only white space are
// dropped. Node names: an element's tag, "#text", "#cdata-section", "#comment", "#document".
// A document that declares a DTD (and with it any entity of its own) does not load at all: nothing
// from outside is ever fetched and no entity is ever expanded. Saving writes UTF-8 with a declaration,
// indented, through a temporary file and a rename, so a crash mid-save leaves the old file whole.
// Walking the children by index (child_count, then child_at(0), child_at(1), ...) costs one step per
// child, not one walk from the first child per index: the document remembers where the last look-up
// of each kind stood, so a file of 100,000 bookmarks reads in linear time.
// One thread uses a document at a time (the UI thread, as a rule).
#include <memory>
#include <string>

namespace pugi {
class xml_attribute;
struct xml_node_struct;
}  // namespace pugi

class XmlDocument {
  public:
    XmlDocument() = default;

    static XmlDocument create();
    // Path macros are expanded. Empty when the file is missing, unreadable, malformed or declares a DTD.
    static XmlDocument load(const std::wstring& path);
    // The document node only (false for an element or an empty handle).
    bool save(const std::wstring& path) const;

    bool is_empty() const { return m_node == nullptr; }

    XmlDocument find_child(const std::wstring& name) const;
    XmlDocument child_at(int index) const;
    int child_count() const;
    // A new element as the last child of this node (the document or an element).
    XmlDocument append_child(const std::wstring& name) const;

    // Elements only; anything else (or a name XML does not allow) is ignored.
    void set_attribute(const std::wstring& name, const std::wstring& text) const;
    bool get_attribute(const std::wstring& name, std::wstring& out) const;

    // The text of the node and all its descendants, in document order.
    bool get_text(std::wstring& out) const;
    // Replaces the children of an element by one text node (or sets the content of a text, comment or
    // CDATA node). False for the document node, which has no owner document.
    bool set_text(const std::wstring& text) const;

    std::wstring name() const;

    void set_attribute_int(const std::wstring& name, int value) const;
    void set_attribute_bool(const std::wstring& name, bool value) const;
    void set_attribute_wstring(const std::wstring& name, const std::wstring& text) const;
    bool get_attribute_wstring(const std::wstring& name, std::wstring& out) const;
    // Texts that must come back byte for byte, as file names must: valid UTF-8 reads as usual, and each
    // byte that is not (a name need not be UTF-8) stands as U+DC00 + byte in memory, as it does in file
    // names (device::decode_file_name), and is written back as that byte. The plain readers above take
    // such a text as Windows-1252, which suits play lists other programs wrote.
    void set_attribute_keeping_bytes(const std::wstring& name, const std::wstring& text) const;
    bool get_attribute_keeping_bytes(const std::wstring& name, std::wstring& out) const;
    // True when the attribute exists and starts with a number; a text that is not a number gives 0.
    bool get_attribute_int(const std::wstring& name, int& out) const;
    // True when the whole text is one of the boolean texts (out untouched otherwise).
    bool get_attribute_bool(const std::wstring& name, bool& out) const;

  private:
    struct Shared;
    pugi::xml_attribute writable_attribute(const std::wstring& name) const;
    const char* attribute_value(const std::wstring& name) const;
    XmlDocument(std::shared_ptr<Shared> document, pugi::xml_node_struct* node)
        : m_document(std::move(document)), m_node(node) {}

    std::shared_ptr<Shared> m_document;
    pugi::xml_node_struct* m_node = nullptr;
};
