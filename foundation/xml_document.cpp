/*
 * Wraps a pugixml tree in shared handles, each a reference to the document plus a raw node
 * pointer. `load` reads the file into memory, parses it and refuses a document with a DTD; `save`
 * builds the whole output in memory before the file is replaced. Names and values cross between
 * wide text and pugixml's bytes at this boundary. Look-ups by index and child counts leave their
 * last result in the shared part, so code that adds or removes children has to call
 * `forget_positions` first.
 */
#include "foundation/xml_document.h"

#include <pugixml.hpp>

#include <cstdint>
#include <string_view>

#include "device/base/text_encoding.h"
#include "device/system/atomic_file.h"
#include "foundation/convert.h"
#include "foundation/file.h"
#include "foundation/path_macros.h"

namespace {

// Settings, bookmark and play-log files are small; a larger file is not one of ours.
constexpr int64_t kMaxDocumentBytes = 64 * 1024 * 1024;

// pugixml skips these node kinds by default. Comments, processing instructions and the declaration
// are kept so that they survive a load and save; the doctype is kept so that `declares_dtd` can
// see it, as it would otherwise be dropped silently.
constexpr unsigned kParseOptions = pugi::parse_default | pugi::parse_comments | pugi::parse_pi |
                                   pugi::parse_declaration | pugi::parse_doctype;

std::string utf8(const std::wstring& text) {
    return device::encode_ansi(text);
}
std::wstring wide(const char* text) {
    return device::decode_ansi(text ? std::string_view(text) : "");
}

// Everything from 0xC0 upwards counts as a letter: 0xE9 may start a name, while a digit, '-' or
// '.' may only follow.
bool is_name_start(wchar_t c) {
    return (c >= L'A' && c <= L'Z') || (c >= L'a' && c <= L'z') || c == L'_' || c == L':' || c >= 0xC0;
}

bool is_name_char(wchar_t c) {
    return is_name_start(c) || (c >= L'0' && c <= L'9') || c == L'-' || c == L'.' || c == 0xB7;
}

// The parser we stand in for refused element and attribute names that XML does not allow.
bool is_xml_name(const std::wstring& name) {
    if (name.empty() || !is_name_start(name[0])) {
        return false;
    }
    // The loop tests the first character again, harmlessly, since every start character is also a
    // name character. "a1" passes, "1a" fails above and "a b" fails here at the blank.
    for (wchar_t c : name) {
        if (!is_name_char(c)) {
            return false;
        }
    }
    return true;
}

// Text, comment and document nodes have no name in pugixml, so they get fixed ones; `find_child`
// compares with these too, and "#text" finds the first text child. Elements, processing
// instructions and the declaration fall to the default and give their own name.
std::wstring node_name(pugi::xml_node node) {
    switch (node.type()) {
        case pugi::node_document:
            return L"#document";
        case pugi::node_pcdata:
            return L"#text";
        case pugi::node_cdata:
            return L"#cdata-section";
        case pugi::node_comment:
            return L"#comment";
        case pugi::node_doctype:
            return L"#doctype";
        default:
            return wide(node.name());
    }
}

// Goes depth first, so <a>x<b>y</b>z</a> gives "xyz". Comments and processing instructions add
// nothing. The recursion goes as deep as the elements are nested.
void append_text(pugi::xml_node node, std::string& out) {
    for (pugi::xml_node child : node.children()) {
        if (child.type() == pugi::node_pcdata || child.type() == pugi::node_cdata) {
            out += child.value();
        } else if (child.type() == pugi::node_element) {
            append_text(child, out);
        }
    }
}

bool read_whole_file(const std::wstring& path, std::string& bytes) {
    os::File file(path, 0);
    const int64_t size = file.size();
    // The upper limit also keeps the size within int for the read below: 64 MiB is 67,108,864.
    if (file.has_error() || size < 0 || size > kMaxDocumentBytes) {
        return false;
    }
    bytes.resize(static_cast<size_t>(size));
    // An empty file succeeds without a read, and `load` then rejects it for having no root
    // element. A short read counts as failure, so a partly read file is never parsed.
    return size == 0 || file.read(bytes.data(), static_cast<int>(size)) == static_cast<int>(size);
}

bool declares_dtd(const pugi::xml_document& document) {
    // Looking at the top level is enough, as pugixml accepts a doctype nowhere deeper.
    for (pugi::xml_node child : document.children()) {
        if (child.type() == pugi::node_doctype) {
            return true;
        }
    }
    return false;
}

struct StringWriter : pugi::xml_writer {
    std::string bytes;
    // pugixml delivers its output in chunks, so each call has to append.
    void write(const void* data, size_t size) override { bytes.append(static_cast<const char*>(data), size); }
};

}  // namespace

// The document and where the last look-ups by index stood. Any change to a node's children forgets both.
struct XmlDocument::Shared {
    pugi::xml_document document;
    // While `indexed_parent` is set, `indexed_child` is its child number `indexed_at`. Null means
    // nothing is remembered, and it matches no handle because empty handles are turned away before
    // the comparison.
    pugi::xml_node_struct* indexed_parent = nullptr;
    pugi::xml_node_struct* indexed_child = nullptr;
    int indexed_at = 0;
    // `counted` holds only for this parent. There is one slot per document, so a loop that asks
    // about two nodes in turn counts afresh each time.
    pugi::xml_node_struct* counted_parent = nullptr;
    int counted = 0;

    // Clearing the parents is enough, since the other fields are read only after a parent has
    // matched. These are raw pointers: one kept past a removal could refer to freed memory, or
    // match a new node at the same address.
    void forget_positions() {
        indexed_parent = nullptr;
        counted_parent = nullptr;
    }
};

XmlDocument XmlDocument::create() {
    auto shared = std::make_shared<Shared>();
    return XmlDocument(shared, shared->document.internal_object());
}

XmlDocument XmlDocument::load(const std::wstring& path) {
    std::string bytes;
    if (!read_whole_file(path, bytes)) {
        return {};
    }
    auto shared = std::make_shared<Shared>();
    pugi::xml_document& document = shared->document;
    // `load_buffer` parses a copy of its own, so `bytes` may go out of scope while the document
    // lives on.
    const pugi::xml_parse_result result = document.load_buffer(bytes.data(), bytes.size(), kParseOptions);
    if (!result || declares_dtd(document) || !document.document_element()) {
        return {};
    }
    return XmlDocument(shared, document.internal_object());
}

bool XmlDocument::save(const std::wstring& path) const {
    if (is_empty() || pugi::xml_node(m_node).type() != pugi::node_document) {
        return false;
    }
    // The output is complete in memory before the target file is touched.
    StringWriter writer;
    m_document->document.save(writer, "  ", pugi::format_default, pugi::encoding_utf8);
    return device::replace_file_atomically(expand_path_macros(path), writer.bytes);
}

XmlDocument XmlDocument::find_child(const std::wstring& name) const {
    if (is_empty()) {
        return {};
    }
    for (pugi::xml_node child : pugi::xml_node(m_node).children()) {
        if (node_name(child) == name) {
            return XmlDocument(m_document, child.internal_object());
        }
    }
    return {};
}

// Walks on from the last child looked up under the same node when it lies at or before the index, so
// a loop over the indices takes one step per child.
XmlDocument XmlDocument::child_at(int index) const {
    if (is_empty() || index < 0) {
        return {};
    }
    // This const method writes to the shared part, so even two threads that only read one document
    // would conflict.
    Shared& shared = *m_document;
    pugi::xml_node child;
    int at = 0;
    // After child_at(4), child_at(5) takes one step from the remembered child, whereas child_at(2)
    // starts again from the first.
    if (shared.indexed_parent == m_node && shared.indexed_at <= index) {
        child = pugi::xml_node(shared.indexed_child);
        at = shared.indexed_at;
    } else {
        child = pugi::xml_node(m_node).first_child();
    }
    for (; child && at < index; ++at) {
        child = child.next_sibling();
    }
    // A miss leaves the remembered position alone: with three children, child_at(3) is empty and
    // child 2 can still be the starting point.
    if (!child) {
        return {};
    }
    shared.indexed_parent = m_node;
    shared.indexed_child = child.internal_object();
    shared.indexed_at = index;
    return XmlDocument(m_document, child.internal_object());
}

// Loops ask again before every step; the count of the last node asked stands until its children change.
int XmlDocument::child_count() const {
    if (is_empty()) {
        return 0;
    }
    Shared& shared = *m_document;
    if (shared.counted_parent != m_node) {
        int count = 0;
        for ([[maybe_unused]] pugi::xml_node child : pugi::xml_node(m_node).children()) {
            ++count;
        }
        shared.counted_parent = m_node;
        shared.counted = count;
    }
    return shared.counted;
}

XmlDocument XmlDocument::append_child(const std::wstring& name) const {
    const pugi::xml_node node(m_node);
    if (is_empty() || (node.type() != pugi::node_document && node.type() != pugi::node_element) ||
        !is_xml_name(name)) {
        return {};
    }
    // A count remembered for this node would be one short after the append.
    m_document->forget_positions();
    pugi::xml_node child = pugi::xml_node(m_node).append_child(utf8(name).c_str());
    return child ? XmlDocument(m_document, child.internal_object()) : XmlDocument();
}

// The attribute of an element, made when missing; empty for anything else or a name XML does not allow.
pugi::xml_attribute XmlDocument::writable_attribute(const std::wstring& name) const {
    pugi::xml_node node(m_node);
    if (is_empty() || node.type() != pugi::node_element || !is_xml_name(name)) {
        return {};
    }
    const std::string key = utf8(name);
    pugi::xml_attribute attribute = node.attribute(key.c_str());
    return attribute ? attribute : node.append_attribute(key.c_str());
}

// Null means the attribute is missing, while an attribute with an empty value gives "". The
// pointer belongs to the document and can go stale when the attribute is set again, so callers
// convert it at once.
const char* XmlDocument::attribute_value(const std::wstring& name) const {
    if (is_empty()) {
        return nullptr;
    }
    const pugi::xml_attribute attribute = pugi::xml_node(m_node).attribute(utf8(name).c_str());
    return attribute ? attribute.value() : nullptr;
}

void XmlDocument::set_attribute(const std::wstring& name, const std::wstring& text) const {
    // A refused node or name comes back as an empty attribute, which tests false, and nothing is
    // written.
    if (pugi::xml_attribute attribute = writable_attribute(name)) {
        attribute.set_value(utf8(text).c_str());
    }
}

bool XmlDocument::get_attribute(const std::wstring& name, std::wstring& out) const {
    const char* value = attribute_value(name);
    if (value == nullptr) {
        return false;
    }
    out = wide(value);
    return true;
}

void XmlDocument::set_attribute_keeping_bytes(const std::wstring& name, const std::wstring& text) const {
    if (pugi::xml_attribute attribute = writable_attribute(name)) {
        attribute.set_value(device::encode_file_name(text).c_str());
    }
}

bool XmlDocument::get_attribute_keeping_bytes(const std::wstring& name, std::wstring& out) const {
    const char* value = attribute_value(name);
    if (value == nullptr) {
        return false;
    }
    out = device::decode_file_name(value);
    return true;
}

bool XmlDocument::get_text(std::wstring& out) const {
    if (is_empty()) {
        return false;
    }
    const pugi::xml_node node(m_node);
    if (node.type() == pugi::node_document || node.type() == pugi::node_element) {
        // The pieces are joined as bytes and converted once at the end. A node without text still
        // succeeds and leaves `out` empty.
        std::string text;
        append_text(node, text);
        out = wide(text.c_str());
    } else {
        out = wide(node.value());
    }
    return true;
}

bool XmlDocument::set_text(const std::wstring& text) const {
    pugi::xml_node node(m_node);
    if (is_empty() || node.type() == pugi::node_document) {
        return false;
    }
    // These nodes keep their text as their own value, so no child changes and the remembered
    // positions stay valid. pugixml returns false for a kind that holds no value.
    if (node.type() != pugi::node_element) {
        return node.set_value(utf8(text).c_str());
    }
    m_document->forget_positions();
    // Handles to the removed children, or to anything below them, must not be used afterwards.
    while (node.first_child()) {
        node.remove_child(node.first_child());
    }
    // An empty text adds no node: the element is left without children and the call succeeds.
    return text.empty() || node.append_child(pugi::node_pcdata).set_value(utf8(text).c_str());
}

std::wstring XmlDocument::name() const {
    return is_empty() ? std::wstring() : node_name(pugi::xml_node(m_node));
}

void XmlDocument::set_attribute_int(const std::wstring& name, int value) const {
    std::wstring text;
    liba::convert<int, std::wstring>(value, text);
    set_attribute(name, text);
}

void XmlDocument::set_attribute_bool(const std::wstring& name, bool value) const {
    std::wstring text;
    if (liba::convert<bool, std::wstring>(value, text)) {
        set_attribute(name, text);
    }
}

void XmlDocument::set_attribute_wstring(const std::wstring& name, const std::wstring& text) const {
    set_attribute(name, text);
}

bool XmlDocument::get_attribute_wstring(const std::wstring& name, std::wstring& out) const {
    return get_attribute(name, out);
}

bool XmlDocument::get_attribute_int(const std::wstring& name, int& out) const {
    std::wstring text;
    // A missing attribute ends the expression before the conversion, so `out` keeps the value the
    // caller put there.
    return get_attribute(name, text) && liba::convert<std::wstring, int>(text, out);
}

bool XmlDocument::get_attribute_bool(const std::wstring& name, bool& out) const {
    std::wstring text;
    return get_attribute(name, text) && liba::convert<std::wstring, bool>(text, out);
}
