#pragma once
// The handheld's single-line edit window, window class "edit", drawn by the device layer itself in the
// shell's look: a white field with a dark frame (WS_BORDER), the shell's font, the selection in the
// highlight colour and a steady one-pixel caret, both shown only while the window has the keyboard
// focus. Read-only and disabled fields are grey.
//
// Its text is the window's text (WM_SETTEXT, WM_GETTEXT, get_window_text). Every change of it, typed or
// set, is told to the parent as WM_COMMAND with EN_CHANGE in the high word of wParam (the low word, the
// control id, is 0) and the edit window in lParam, after the change; WM_SETTEXT of the text it already
// has changes nothing and tells nothing.
//
// Typing: WM_CHAR of a character from U+0020 up (what the keyboard or the X input method composed);
// control characters are not typed. In the numbers input mode (EM_SETINPUTMODE with EIM_NUMBERS: the
// phone keypad's digits) or with ES_NUMBER only the digits 0-9 are typed, and a paste keeps only its
// digits; EIM_TEXT, the mode a new window starts in, types every character. Without ES_AUTOHSCROLL a
// character that would run past the right edge is refused; with it the text scrolls so the caret stays in
// view. Keys (WM_KEYDOWN): Left and Right (with Ctrl by words), Home, End, each extending the selection
// with Shift; Backspace and Delete; Ctrl+C or Ctrl+Insert copies, Ctrl+X or Shift+Delete cuts, Ctrl+V or
// Shift+Insert pastes. The Smartphone's Back key, which its soft-key bar hands to the focused edit as
// WM_HOTKEY (VK_ESCAPE in the high word of lParam), deletes as Backspace does at each press (not at
// its release). The pen places the caret, drags a selection, and a double tap selects the word
// with the spaces after it. WM_CUT, WM_COPY, WM_PASTE and WM_CLEAR do what those keys do.
//
// The clipboard holds CF_UNICODETEXT (UTF-16 with a terminating zero); a paste takes the text up to its
// first zero and drops control characters. A read-only field (ES_READONLY, EM_SETREADONLY) selects and
// copies but never changes; a password field (ES_PASSWORD with '*', or EM_SETPASSWORDCHAR) shows each
// character as its password character and copies and cuts nothing. Selections: EM_SETSEL (anchor in
// wParam, -1 for none; caret in lParam, -1 for the end), EM_GETSEL (start and end, low and high word).
// UI thread only.
#include <optional>
#include <string>
#include <vector>

#include "device/base/window_id.h"
#include "device/window/messages.h"

namespace device {

inline constexpr const char* kEditClass = "edit";

// Registers the class once; true when it is registered (by this call or before).
bool register_edit_class();

// What an edit window holds and shows, for those that look closely (tests); none for another window.
struct EditWindowView {
    std::wstring text;
    int anchor = 0;
    int caret = 0;
    int scroll = 0;  // pixels of the text scrolled off to the left
    bool focused = false;
    LParam input_mode = 0;
    // The client x of the caret before each character and after the last (text length + 1 entries).
    std::vector<int> caret_x;
};
std::optional<EditWindowView> inspect_edit_window(WindowId window);

}  // namespace device
