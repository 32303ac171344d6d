#pragma once
// The clipboard, held in this process: one block of bytes per format, opened by one user at a time.
//
// The handheld's clipboard had to be opened before use and refused a second opener until the first
// closed it; that rule is kept (a try, never a wait), so a program that forgets to close shows up as
// a clipboard that cannot be opened. Blocks keep exactly the size they were given. CF_UNICODETEXT
// blocks hold UTF-16LE units with a terminating zero unit, as the edit control expects. Safe from any
// thread.
#include <cstdint>
#include <vector>

namespace device {

// The handheld's format numbers.
namespace clipboard_format {
constexpr uint32_t text = 1;
constexpr uint32_t dib = 8;
constexpr uint32_t riff = 11;
constexpr uint32_t unicode_text = 13;
}  // namespace clipboard_format

// Opens the clipboard for the calling user; false while someone has it open.
bool clipboard_open();
// Closes it (only the opener should).
void clipboard_close();
// The calls below need the clipboard open; they answer false or nullptr otherwise.
bool clipboard_empty();
bool clipboard_set(uint32_t format, std::vector<uint8_t> block);
// The block of a format, valid until the clipboard is closed; nullptr when there is none.
const std::vector<uint8_t>* clipboard_data(uint32_t format);

}  // namespace device
