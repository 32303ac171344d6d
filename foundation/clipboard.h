#pragma once
// Scoped access to the clipboard for one read or one write of one format.
//
// Formats by index: 0 CF_DIB, 1 CF_RIFF, 2 CF_TEXT, 3 CF_UNICODETEXT (UTF-16LE units with a terminating
// zero unit). Each object opens the clipboard for its lifetime; while someone else has it open, the
// object is invalid and does nothing. Users hold them through an owning pointer.
#include <cstddef>
#include <cstdint>
#include <vector>

class ClipboardReader {
  public:
    explicit ClipboardReader(int format_index);
    ~ClipboardReader();
    ClipboardReader(const ClipboardReader&) = delete;
    ClipboardReader& operator=(const ClipboardReader&) = delete;

    // Data of the format was there.
    bool is_valid() const { return m_block != nullptr; }
    const void* data() const { return m_block ? m_block->data() : nullptr; }
    // Bytes of the block.
    size_t size() const { return m_block ? m_block->size() : 0; }

  private:
    bool m_opened = false;
    const std::vector<uint8_t>* m_block = nullptr;
};

class ClipboardWriter {
  public:
    // Opens the clipboard, empties it when asked, and makes a block of `byte_count` zero bytes to fill.
    ClipboardWriter(int format_index, size_t byte_count, bool empty_first);
    // Hands the block to the clipboard for the format, then closes it.
    ~ClipboardWriter();
    ClipboardWriter(const ClipboardWriter&) = delete;
    ClipboardWriter& operator=(const ClipboardWriter&) = delete;

    bool is_valid() const { return m_has_block; }
    void* data() { return m_has_block ? m_block.data() : nullptr; }

  private:
    bool m_opened = false;
    bool m_has_block = false;
    uint32_t m_format = 0;
    std::vector<uint8_t> m_block;
};
