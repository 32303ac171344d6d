#pragma once
// The clipboard, held in this process: one block of bytes per format, opened by one user at a time.
//
// The handheld's clipboard had to be opened before use and refused a second opener until the first
// closed it; that rule is kept (a try, never a wait), so a program that forgets to close shows up as
// a clipboard that cannot be opened. Blocks keep exactly the size they were given. CF_UNICODETEXT
// blocks hold UTF-16LE units with a terminating zero unit, as the edit control expects. Safe from any
// thread.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace device {

// The handheld's format numbers.
namespace clipboard_format {
constexpr uint32_t text = 1;
constexpr uint32_t dib = 8;
constexpr uint32_t riff = 11;
constexpr uint32_t unicode_text = 13;
}  // namespace clipboard_format

// The desktop's clipboard, where the program runs on a desktop (the X11 screen installs one). While one
// is installed, text set as CF_UNICODETEXT is offered to the desktop's other programs when the setter
// closes the clipboard, and reading CF_UNICODETEXT while another program holds the desktop's clipboard
// gives that program's text. Without one (headless) the clipboard stays inside the process.
class DesktopClipboard {
  public:
    virtual ~DesktopClipboard() = default;
    // Makes the text the desktop's clipboard content (this program holds it until another takes it).
    virtual void publish_text(const std::wstring& text) = 0;
    // The text of the program that holds the desktop's clipboard; none while this program holds it, when
    // nobody does, or when the holder does not answer within a second.
    virtual std::optional<std::wstring> fetch_text() = 0;
};
// Installs the desktop clipboard (nullptr: none). The caller keeps it alive while installed.
void set_desktop_clipboard(DesktopClipboard* desktop);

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
