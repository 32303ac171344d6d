/*
 * Runs a single-line text field as a window class: the procedure receives the messages and turns
 * them into edits of an EditText, scrolling and painting. The state is allocated at WM_CREATE,
 * hangs on the window data and is freed at WM_DESTROY; other messages outside that span get the
 * default handling. Typing, pasting, cutting and deleting end in content_changed, which updates
 * the window's own text, repaints and tells the parent. The parent may destroy the field there, so
 * callers must not use the state after it. Caret moves and style changes go through repaint, which
 * first brings the caret into view.
 */
#include "device/widgets/edit_window.h"

#include <algorithm>
#include <cstring>

#include "device/base/text_encoding.h"
#include "device/gdi/font.h"
#include "device/gdi/gdi.h"
#include "device/shell/shell_style.h"
#include "device/system/clipboard.h"
#include "device/widgets/edit_text.h"
#include "device/window/hot_keys.h"
#include "device/window/message_queue.h"
#include "device/window/virtual_keys.h"
#include "device/window/window.h"

namespace device {
namespace {

constexpr int kPadding = 2;  // pixels between the frame and the text
constexpr int kCaretWidth = 1;
constexpr wchar_t kDefaultPasswordChar = L'*';

// One edit window's state, kept in its window data from WM_CREATE to WM_DESTROY.
struct EditWindow {
    EditText content;
    // Pixels the text is shifted to the left; repaint recomputes it, so it stays between 0 and the
    // overhang of the text.
    int scroll = 0;
    bool focused = false;
    // True from a pen down until the pen lifts, the capture goes elsewhere or the focus changes.
    bool dragging = false;
    // Zero shows the text itself; another value is drawn in place of each character and also
    // blocks copy and cut.
    wchar_t password_char = 0;
    LParam input_mode = EIM_TEXT;
};

// Null before WM_CREATE has stored the state and after WM_DESTROY has cleared it.
EditWindow* state_of(WindowId window) {
    return reinterpret_cast<EditWindow*>(get_window_data(window));
}

bool has_style(WindowId window, uint32_t style) {
    return (get_style(window) & style) != 0;
}

// The part of the window the text is drawn in.
Rect text_box(WindowId window) {
    // A bordered client 100 wide gives a box from 3 to 97: one pixel of frame and two of padding
    // on each side.
    const Rect client = get_client_rect(window);
    const int frame = has_style(window, WS_BORDER) ? 1 : 0;
    return {client.left + frame + kPadding, client.top + frame, client.right - frame - kPadding,
            client.bottom - frame};
}

std::wstring shown_text(const EditWindow& edit) {
    const std::wstring& text = edit.content.text();
    return edit.password_char != 0 ? std::wstring(text.size(), edit.password_char) : text;
}

// The width of the shown text before each caret position (text drawn without kerning: a sum of advances).
std::vector<int> caret_offsets(const EditWindow& edit) {
    // Measures what is drawn, so a password field is laid out by its mask character. The result
    // has one entry more than there are characters, and the last is the full width: advances 5 and
    // 3 give 0, 5, 8.
    const std::wstring shown = shown_text(edit);
    std::vector<int> offsets(shown.size() + 1, 0);
    for (size_t i = 0; i < shown.size(); ++i) {
        offsets[i + 1] = offsets[i] + shell_style::text_width(std::wstring_view(&shown[i], 1));
    }
    return offsets;
}

// The caret position nearest a client x.
int index_at(WindowId window, const EditWindow& edit, int x) {
    const std::vector<int> offsets = caret_offsets(edit);
    // Undoes the scroll, so the x is measured from the start of the text and not from the visible
    // edge.
    const int inside = x - text_box(window).left + edit.scroll;
    for (size_t i = 0; i + 1 < offsets.size(); ++i) {
        // The boundary is the middle of each character. With offsets 0, 5, 8, an x of 1 gives
        // position 0, 2 to 5 give 1, and 6 or more gives 2.
        if (inside < (offsets[i] + offsets[i + 1]) / 2) {
            return static_cast<int>(i);
        }
    }
    return edit.content.length();
}

// Scrolls so the caret is inside the box, and no further than the text needs.
void keep_caret_in_view(WindowId window, EditWindow& edit) {
    const std::vector<int> offsets = caret_offsets(edit);
    // One caret width is held back so that a caret after the last character is still drawn inside
    // the box.
    const int room = std::max(text_box(window).width() - kCaretWidth, 0);
    const int caret = offsets[static_cast<size_t>(edit.content.caret())];
    if (caret - edit.scroll > room) {
        edit.scroll = caret - room;
    }
    if (caret < edit.scroll) {
        edit.scroll = caret;
    }
    // Takes back scroll the text no longer needs. With room 50 and a caret at the end of 80 pixels
    // the scroll is 30; once deleting leaves 60, it drops to 10 and the freed space fills from the
    // left.
    edit.scroll = std::clamp(edit.scroll, 0, std::max(offsets.back() - room, 0));
}

void repaint(WindowId window, EditWindow& edit) {
    keep_caret_in_view(window, edit);
    invalidate_rect(window, std::nullopt, false);
}

void notify_change(WindowId window) {
    const WindowId parent = get_parent(window);
    // EN_CHANGE travels in the high word and the low word is 0, so the window in the last argument
    // is what identifies the field to the parent.
    if (parent && has_style(window, WS_CHILD)) {
        send_message(parent, WM_COMMAND, static_cast<WParam>(EN_CHANGE) << 16, window_to_param(window));
    }
}

// After the content changed: the window's text follows, the field repaints, and the parent is told.
// The parent may do anything, also destroy this window: nothing of it is touched afterwards.
void content_changed(WindowId window, EditWindow& edit) {
    // Calls the default procedure directly. Sending WM_SETTEXT to the window would come back
    // through set_text, which resets the caret and the scroll.
    default_window_proc(window, WM_SETTEXT, 0, reinterpret_cast<LParam>(edit.content.text().c_str()));
    repaint(window, edit);
    notify_change(window);
}

bool digits_only(WindowId window, const EditWindow& edit) {
    return edit.input_mode == EIM_NUMBERS || has_style(window, ES_NUMBER);
}

// Without ES_AUTOHSCROLL the text may not outgrow the box. The insertion is tried on a copy, so
// the width of a selection it would replace is already given back and the real content stays
// untouched on refusal.
bool fits(WindowId window, const EditWindow& edit, const std::wstring& insert) {
    if (has_style(window, ES_AUTOHSCROLL)) {
        return true;
    }
    EditWindow after = edit;
    after.content.replace_selection(insert);
    return caret_offsets(after).back() <= std::max(text_box(window).width() - kCaretWidth, 0);
}

void insert_text(WindowId window, EditWindow& edit, std::wstring text) {
    // Control characters are dropped, so the WM_CHAR of Backspace or Ctrl+C inserts nothing beside
    // what key_down did, and pasted lines run together: "ab", CR, LF, "cd" becomes "abcd".
    std::erase_if(text, [](wchar_t c) { return c < 32 || c == 127; });
    if (digits_only(window, edit)) {
        std::erase_if(text, [](wchar_t c) { return c < L'0' || c > L'9'; });
    }
    // Tested after the filtering: a paste with nothing usable in it must not wipe out the
    // selection. Text that does not fit is refused whole, not cut short.
    if (has_style(window, ES_READONLY) || text.empty() || !fits(window, edit, text)) {
        return;
    }
    if (edit.content.replace_selection(text)) {
        content_changed(window, edit);
    }
}

void copy_selection(const EditWindow& edit) {
    if (edit.password_char != 0 || !edit.content.has_selection()) {
        return;
    }
    const std::string units = encode_utf16le(edit.content.selected_text());
    std::vector<uint8_t> block(units.begin(), units.end());
    // Two zero bytes make the UTF-16 terminator that clipboard_text and other readers of this
    // format look for.
    block.push_back(0);
    block.push_back(0);
    if (clipboard_open()) {
        clipboard_empty();
        clipboard_set(clipboard_format::unicode_text, std::move(block));
        clipboard_close();
    }
}

// The clipboard's text up to its first zero unit; empty when it holds none or is busy.
std::wstring clipboard_text() {
    if (!clipboard_open()) {
        return {};
    }
    std::wstring text;
    if (const std::vector<uint8_t>* block = clipboard_data(clipboard_format::unicode_text)) {
        size_t units = 0;
        // Counts two-byte units, bounded by the block, so a missing terminator or an odd last byte
        // is no overrun. Bytes 41 00 42 00 00 00 give 2 units, and 4 bytes are decoded.
        while (units < block->size() / 2 && ((*block)[2 * units] != 0 || (*block)[2 * units + 1] != 0)) {
            ++units;
        }
        text = decode_utf16le(std::string_view(reinterpret_cast<const char*>(block->data()), 2 * units));
    }
    clipboard_close();
    return text;
}

void delete_selection(WindowId window, EditWindow& edit) {
    // With nothing selected replace_selection answers false, and the parent gets no EN_CHANGE.
    if (!has_style(window, ES_READONLY) && edit.content.replace_selection({})) {
        content_changed(window, edit);
    }
}

void cut(WindowId window, EditWindow& edit) {
    // A password field refuses as a whole: deleting what copy_selection declines to copy would
    // lose the text.
    if (edit.password_char == 0 && !has_style(window, ES_READONLY)) {
        copy_selection(edit);
        delete_selection(window, edit);
    }
}

void move_caret(WindowId window, EditWindow& edit, int caret, bool extend) {
    edit.content.move_caret(caret, extend);
    repaint(window, edit);
}

void key_down(WindowId window, EditWindow& edit, uint32_t key) {
    const bool shift = is_key_down(VK_SHIFT);
    const bool ctrl = is_key_down(VK_CONTROL);
    const bool readonly = has_style(window, ES_READONLY);
    const int caret = edit.content.caret();
    switch (key) {
        case VK_LEFT:
            // The position may be -1 here, or one past the end for Right; EditText clamps it.
            // Without Shift the selection collapses, and the step counts from the caret, not from
            // the selection's edge.
            move_caret(window, edit, ctrl ? edit.content.word_left(caret) : caret - 1, shift);
            break;
        case VK_RIGHT:
            move_caret(window, edit, ctrl ? edit.content.word_right(caret) : caret + 1, shift);
            break;
        case VK_HOME:
            move_caret(window, edit, 0, shift);
            break;
        case VK_END:
            move_caret(window, edit, edit.content.length(), shift);
            break;
        case VK_BACK:
            // Ignores Shift and Ctrl, so the hot key path in the procedure can reuse this case.
            // content_changed must stay the last use of the state in this function.
            if (!readonly && edit.content.delete_backward()) {
                content_changed(window, edit);
            }
            break;
        case VK_DELETE:
            if (shift) {
                cut(window, edit);
            } else if (!readonly && edit.content.delete_forward()) {
                content_changed(window, edit);
            }
            break;
        case VK_INSERT:
            if (ctrl) {
                copy_selection(edit);
            } else if (shift) {
                insert_text(window, edit, clipboard_text());
            }
            break;
        case 'C':
            if (ctrl) {
                copy_selection(edit);
            }
            break;
        case 'X':
            if (ctrl) {
                cut(window, edit);
            }
            break;
        case 'V':
            if (ctrl) {
                insert_text(window, edit, clipboard_text());
            }
            break;
        default:
            break;
    }
}

void paint(WindowId window, EditWindow& edit) {
    shell_style::ShellPaint paint(window);
    const DcId dc = paint.dc();
    if (!dc) {
        return;
    }
    const Rect client = get_client_rect(window);
    const bool grey = has_style(window, ES_READONLY) || !is_window_enabled(window);
    fill_rect(dc, client, grey ? shell_style::kFace : shell_style::kWindow);
    if (has_style(window, WS_BORDER)) {
        paint.frame(client, shell_style::kFrame);
    }
    const Rect box = text_box(window);
    // The frame has to be drawn before this: the clip shuts out the border and padding, which is
    // also what keeps scrolled text off them.
    intersect_clip_rect(dc, box);
    const std::wstring shown = shown_text(edit);
    const std::vector<int> offsets = caret_offsets(edit);
    // Where character 0 would be drawn; left of the box once scrolled. The offsets added to it
    // give client coordinates.
    const int origin = box.left - edit.scroll;
    const Colour text = is_window_enabled(window) ? shell_style::kText : shell_style::kGrayText;
    paint.text(shown, {origin, box.top, origin + offsets.back() + 1, box.bottom}, text, text_format::VCenter);
    if (!edit.focused) {
        return;
    }
    if (edit.content.has_selection()) {
        const auto start = static_cast<size_t>(edit.content.selection_start());
        const auto end = static_cast<size_t>(edit.content.selection_end());
        // The selected part is painted a second time over the plain text. It lands exactly on the
        // first drawing because the offsets are plain sums of advances.
        const Rect marked{origin + offsets[start], box.top, origin + offsets[end], box.bottom};
        fill_rect(dc, marked, shell_style::kHighlight);
        paint.text(std::wstring_view(shown).substr(start, end - start), marked, shell_style::kHighlightText,
                   text_format::VCenter);
    }
    const int x = origin + offsets[static_cast<size_t>(edit.content.caret())];
    const std::optional<FontMetrics> metrics = get_font_metrics(shell_style::font());
    // The caret is as tall as the font but no taller than the box, and centred: a 14 pixel line in
    // a 20 pixel box starts 3 pixels down.
    const int line = std::min(metrics ? metrics->height : box.height(), box.height());
    const int top = box.top + (box.height() - line) / 2;
    fill_rect(dc, {x, top, x + kCaretWidth, top + line}, text);
}

// For a text of 5 characters, 0 and -1 select 0 to 5, and 2 and 99 select 2 to 5. A negative start
// drops the selection and leaves the caret where it is. Both values are capped before narrowing to
// int, so a huge one cannot wrap to a negative; select then clamps them to the text.
LResult set_selection(WindowId window, EditWindow& edit, WParam anchor, LParam caret) {
    const auto start = static_cast<intptr_t>(anchor);
    const int end = caret < 0 ? edit.content.length() : static_cast<int>(std::min<LParam>(caret, INT32_MAX));
    if (start < 0) {
        edit.content.move_caret(edit.content.caret(), false);
    } else {
        edit.content.select(static_cast<int>(std::min<intptr_t>(start, INT32_MAX)), end);
    }
    repaint(window, edit);
    return 0;
}

// Reports the range in ascending order, so which end holds the caret is not told. Either pointer
// may be zero, and the result carries both ends as well.
LResult get_selection(const EditWindow& edit, WParam start_out, LParam end_out) {
    const auto start = static_cast<uint32_t>(edit.content.selection_start());
    const auto end = static_cast<uint32_t>(edit.content.selection_end());
    if (start_out != 0) {
        *reinterpret_cast<uint32_t*>(start_out) = start;
    }
    if (end_out != 0) {
        *reinterpret_cast<uint32_t*>(end_out) = end;
    }
    return make_lparam(static_cast<int>(start), static_cast<int>(end));
}

LResult set_text(WindowId window, EditWindow& edit, LParam lparam) {
    const auto* chars = reinterpret_cast<const wchar_t*>(lparam);
    const std::wstring text = chars != nullptr ? std::wstring(chars) : std::wstring();
    // Compared before the content is replaced. Setting the same text still moves the caret and
    // scroll back to the start, but sends no EN_CHANGE.
    const bool changed = text != edit.content.text();
    edit.content.set_text(text);
    edit.scroll = 0;
    if (changed) {
        content_changed(window, edit);
    } else {
        repaint(window, edit);
    }
    return 1;
}

void pen(WindowId window, EditWindow& edit, uint32_t message, LParam lparam) {
    // Worked out before the focus moves: gaining the focus repaints and may scroll, and the tap
    // was aimed at what was on screen.
    const int index = index_at(window, edit, point_from_lparam(lparam).x);
    switch (message) {
        case WM_LBUTTONDOWN:
            if (!edit.focused) {
                set_focus(window);  // the focus handlers may run anything: look the state up again
            }
            // Dragging is set only now because WM_SETFOCUS clears it.
            if (EditWindow* again = state_of(window)) {
                again->dragging = true;
                set_capture(window);
                move_caret(window, *again, index, is_key_down(VK_SHIFT));
            }
            break;
        case WM_LBUTTONDBLCLK:
            // Starts no drag, so moving the pen before lifting it leaves the word selected.
            edit.content.select_word_at(index);
            repaint(window, edit);
            break;
        case WM_MOUSEMOVE:
            if (edit.dragging) {
                move_caret(window, edit, index, true);
            }
            break;
        case WM_LBUTTONUP:
            if (edit.dragging) {
                // Cleared before the capture is released, so a WM_CAPTURECHANGED that follows
                // finds the drag already over. The capture is released only if this window still
                // holds it.
                edit.dragging = false;
                if (get_capture() == window) {
                    release_capture();
                }
            }
            break;
        default:
            break;
    }
}

LResult procedure(WindowId window, uint32_t message, WParam wparam, LParam lparam) {
    if (message == WM_CREATE) {
        auto* edit = new EditWindow;
        // Takes the text the window was created with, without telling the parent.
        edit->content.set_text(get_window_text(window));
        if (has_style(window, ES_PASSWORD)) {
            edit->password_char = kDefaultPasswordChar;
        }
        set_window_data(window, reinterpret_cast<intptr_t>(edit));
        return 0;
    }
    EditWindow* edit = state_of(window);
    if (edit == nullptr) {
        return default_window_proc(window, message, wparam, lparam);
    }
    switch (message) {
        case WM_DESTROY:
            // Cleared before the delete, so a later message finds no state instead of a dangling
            // pointer.
            set_window_data(window, 0);
            delete edit;
            return 0;
        case WM_PAINT:
            paint(window, *edit);
            return 0;
        case WM_ERASEBKGND:
            // Claims the background as erased: paint fills the whole client area itself.
            return 1;
        case WM_SIZE:
        case WM_ENABLE:
            // A new width changes how far the text must scroll, and a new enabled state changes
            // the colours.
            repaint(window, *edit);
            return 0;
        case WM_SETFOCUS:
        case WM_KILLFOCUS:
            edit->focused = message == WM_SETFOCUS;
            edit->dragging = false;
            repaint(window, *edit);
            return 0;
        case WM_SETTEXT:
            return set_text(window, *edit, lparam);
        case WM_CHAR:
            insert_text(window, *edit, std::wstring(1, static_cast<wchar_t>(wparam)));
            return 0;
        case WM_KEYDOWN:
            key_down(window, *edit, static_cast<uint32_t>(wparam));
            return 0;
        case WM_HOTKEY:
            // The Smartphone's Back key, handed on by its soft-key bar: each press is a Backspace.
            if (high_word(static_cast<uintptr_t>(lparam)) == VK_ESCAPE &&
                (low_word(static_cast<uintptr_t>(lparam)) & MOD_KEYUP) == 0) {
                // The key is in the high word and the modifiers in the low word; releases carry
                // MOD_KEYUP and are skipped, or one press would delete twice.
                key_down(window, *edit, VK_BACK);
            }
            return 0;
        case WM_LBUTTONDOWN:
        case WM_LBUTTONDBLCLK:
        case WM_MOUSEMOVE:
        case WM_LBUTTONUP:
            pen(window, *edit, message, lparam);
            return 0;
        case WM_CAPTURECHANGED:
            edit->dragging = false;
            return 0;
        case WM_CUT:
            cut(window, *edit);
            return 0;
        case WM_COPY:
            copy_selection(*edit);
            return 0;
        case WM_PASTE:
            insert_text(window, *edit, clipboard_text());
            return 0;
        case WM_CLEAR:
            delete_selection(window, *edit);
            return 0;
        case EM_SETSEL:
            return set_selection(window, *edit, wparam, lparam);
        case EM_GETSEL:
            return get_selection(*edit, wparam, lparam);
        case EM_SETREADONLY: {
            const uint32_t style = get_style(window);
            // The style bit is the only record of this setting; the editing functions and paint
            // read it afresh each time.
            set_style(window, wparam != 0 ? style | ES_READONLY : style & ~ES_READONLY);
            repaint(window, *edit);
            return 1;
        }
        case EM_SETPASSWORDCHAR: {
            // The character and the style bit are set together. The repaint also corrects the
            // scroll, since masked and plain text differ in width.
            edit->password_char = static_cast<wchar_t>(wparam);
            const uint32_t style = get_style(window);
            set_style(window, wparam != 0 ? style | ES_PASSWORD : style & ~ES_PASSWORD);
            repaint(window, *edit);
            return 0;
        }
        case EM_GETPASSWORDCHAR:
            return static_cast<LResult>(edit->password_char);
        case EM_SETINPUTMODE:
            // An unknown mode is refused with 0 and the old one stays. A change of mode affects
            // later insertions; text already there is not filtered.
            if (lparam != EIM_TEXT && lparam != EIM_NUMBERS) {
                return 0;
            }
            edit->input_mode = lparam;
            return 1;
        case EM_GETINPUTMODE:
            return edit->input_mode;
        default:
            return default_window_proc(window, message, wparam, lparam);
    }
}

}  // namespace

bool register_edit_class() {
    if (is_class_registered(kEditClass)) {
        return true;
    }
    // CS_DBLCLKS is what makes the window receive WM_LBUTTONDBLCLK. A failed registration still
    // counts as success if the class exists by then.
    return register_class({kEditClass, &procedure, CS_DBLCLKS}) || is_class_registered(kEditClass);
}

std::optional<EditWindowView> inspect_edit_window(WindowId window) {
    // The class must be checked first: another class may keep something else in its window data,
    // which state_of would misread as an EditWindow.
    if (get_class_name(window) != kEditClass) {
        return std::nullopt;
    }
    const EditWindow* edit = state_of(window);
    if (edit == nullptr) {
        return std::nullopt;
    }
    EditWindowView view;
    view.text = edit->content.text();
    view.anchor = edit->content.anchor();
    view.caret = edit->content.caret();
    view.scroll = edit->scroll;
    view.focused = edit->focused;
    view.input_mode = edit->input_mode;
    // The same origin as in paint, so each caret_x is the client x where that caret position is
    // drawn; scrolled-off positions fall outside the box.
    const int left = text_box(window).left - edit->scroll;
    for (int offset : caret_offsets(*edit)) {
        view.caret_x.push_back(left + offset);
    }
    return view;
}

}  // namespace device
