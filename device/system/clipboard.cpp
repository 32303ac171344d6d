#include "device/system/clipboard.h"

#include <map>
#include <mutex>

#include "device/base/text_encoding.h"

namespace device {
namespace {

struct Clipboard {
    std::mutex mutex;
    bool open = false;
    std::map<uint32_t, std::vector<uint8_t>> blocks;
    DesktopClipboard* desktop = nullptr;
    bool text_set = false;      // CF_UNICODETEXT was set while open: offer it to the desktop at close
    bool desktop_read = false;  // the desktop's text was asked for while open
};

// The text of a CF_UNICODETEXT block, up to its terminator.
std::wstring text_of_block(const std::vector<uint8_t>& block) {
    size_t units = 0;
    while (2 * units + 1 < block.size() && (block[2 * units] != 0 || block[2 * units + 1] != 0)) {
        ++units;
    }
    return decode_utf16le(std::string_view(reinterpret_cast<const char*>(block.data()), 2 * units));
}

std::vector<uint8_t> block_of_text(const std::wstring& text) {
    std::string bytes = encode_utf16le(text);
    bytes.append(2, '\0');
    return std::vector<uint8_t>(bytes.begin(), bytes.end());
}

Clipboard& clipboard() {
    static Clipboard c;
    return c;
}

}  // namespace

void set_desktop_clipboard(DesktopClipboard* desktop) {
    Clipboard& c = clipboard();
    std::lock_guard lock(c.mutex);
    c.desktop = desktop;
}

bool clipboard_open() {
    Clipboard& c = clipboard();
    std::lock_guard lock(c.mutex);
    if (c.open) {
        return false;
    }
    c.open = true;
    c.text_set = false;
    c.desktop_read = false;
    return true;
}

void clipboard_close() {
    Clipboard& c = clipboard();
    std::unique_lock lock(c.mutex);
    if (c.open && c.text_set && c.desktop != nullptr) {
        const auto it = c.blocks.find(clipboard_format::unicode_text);
        if (it != c.blocks.end()) {
            // Still open for the desktop's call, so no other user changes the blocks meanwhile.
            DesktopClipboard* desktop = c.desktop;
            const std::wstring text = text_of_block(it->second);
            lock.unlock();
            desktop->publish_text(text);
            lock.lock();
        }
    }
    c.open = false;
}

bool clipboard_empty() {
    Clipboard& c = clipboard();
    std::lock_guard lock(c.mutex);
    if (!c.open) {
        return false;
    }
    c.blocks.clear();
    return true;
}

bool clipboard_set(uint32_t format, std::vector<uint8_t> block) {
    Clipboard& c = clipboard();
    std::lock_guard lock(c.mutex);
    if (!c.open) {
        return false;
    }
    c.blocks[format] = std::move(block);
    if (format == clipboard_format::unicode_text) {
        c.text_set = true;
        c.desktop_read = true;  // what was just set is the text now
    }
    return true;
}

const std::vector<uint8_t>* clipboard_data(uint32_t format) {
    Clipboard& c = clipboard();
    std::unique_lock lock(c.mutex);
    if (!c.open) {
        return nullptr;
    }
    if (format == clipboard_format::unicode_text && c.desktop != nullptr && !c.desktop_read) {
        c.desktop_read = true;
        DesktopClipboard* desktop = c.desktop;
        lock.unlock();  // the clipboard stays open for this user while the desktop answers
        const std::optional<std::wstring> text = desktop->fetch_text();
        lock.lock();
        if (text) {
            c.blocks.clear();  // another program's content replaces ours, as on the desktop
            c.blocks[format] = block_of_text(*text);
        }
    }
    const auto it = c.blocks.find(format);
    // The map never moves its elements, and only the opener may change them while it is open.
    return it == c.blocks.end() ? nullptr : &it->second;
}

}  // namespace device
