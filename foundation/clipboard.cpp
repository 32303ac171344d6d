/*
 * Both classes tie one clipboard session to a scope: the constructor opens it, and the destructor
 * closes it only if that open succeeded. The reader keeps a pointer to a block it does not own,
 * while the writer fills a buffer of its own.
 */
#include "foundation/clipboard.h"

#include "device/system/clipboard.h"

namespace {

// 0 when the index names no format.
uint32_t format_of(int index) {
    namespace f = device::clipboard_format;
    static constexpr uint32_t formats[] = {f::dib, f::riff, f::text, f::unicode_text};
    return (index >= 0 && index < 4) ? formats[index] : 0;
}

}  // namespace

ClipboardReader::ClipboardReader(int format_index) {
    m_opened = device::clipboard_open();
    if (m_opened && format_of(format_index) != 0) {
        m_block = device::clipboard_data(format_of(format_index));
    }
}

ClipboardReader::~ClipboardReader() {
    if (m_opened) {
        device::clipboard_close();
    }
}

ClipboardWriter::ClipboardWriter(int format_index, size_t byte_count, bool empty_first)
    : m_format(format_of(format_index)) {
    m_opened = device::clipboard_open();
    if (!m_opened) {
        return;
    }
    if (empty_first) {
        device::clipboard_empty();
    }
    if (m_format != 0) {
        // An index outside 0 to 3 gives format 0 and gets no block, though the clipboard is by
        // then open and perhaps emptied.
        m_block.assign(byte_count, 0);
        m_has_block = true;
    }
}

ClipboardWriter::~ClipboardWriter() {
    if (m_has_block) {
        // Has to come before the close, while this object still has the clipboard open.
        device::clipboard_set(m_format, std::move(m_block));
    }
    if (m_opened) {
        device::clipboard_close();
    }
}
