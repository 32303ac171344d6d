/*
 * Edits one line of text kept in m_text, with m_anchor and m_caret as the selection, and draws it.
 * Typing, pasting and cutting go through replace_selection or delete_selection; the pen and the
 * arrow keys only move the two indexes. paint rebuilds m_edges and m_scroll, which index_at and
 * the Apps key read afterwards, so taps are measured against what was last painted. When m_impl
 * stands for a native window, painting, hit tests, typing and keys step aside and text arrives
 * through take_native_text.
 */
#include "skinner/controls/control_edit.h"

#include <algorithm>
#include <cstring>

#include "device/base/text_encoding.h"
#include "foundation/clipboard.h"
#include "foundation/log.h"
#include "foundation/text_parsing.h"
#include "skinner/draw/canvas.h"
#include "skinner/draw/skin_handles.h"
#include "skinner/forms/container.h"
#include "skinner/forms/form.h"
#include "skinner/menus/menu_item.h"

namespace skinner {
namespace {

constexpr int kUnicodeTextFormat = 3;  // CF_UNICODETEXT by the clipboard helpers' index
constexpr int kShift = 1;
constexpr int kCtrl = 2;

// The text of a CF_UNICODETEXT block: its units up to the first zero unit (a block may be larger than
// its string, or lack the terminator), without control characters.
std::wstring text_of_clipboard_block(const uint8_t* bytes, size_t size) {
    // The size is in bytes and a unit takes two, so an odd last byte is not read. Both bytes must
    // be zero to end the text: 41 00 42 00 00 00 gives 2 units, "AB".
    size_t units = 0;
    while (units < size / 2 && (bytes[2 * units] != 0 || bytes[2 * units + 1] != 0)) {
        ++units;
    }
    std::wstring text =
        device::decode_utf16le(std::string_view(reinterpret_cast<const char*>(bytes), 2 * units));
    // Tabs and line breaks go too, as the field has one line: "a\r\nb" is pasted as "ab".
    std::erase_if(text, [](wchar_t c) { return c < 32; });
    return text;
}

}  // namespace

ControlEdit::ControlEdit(Container* container, const std::wstring& id, int kind)
    : Control(container, id, kind) {
    // m_text must be filled before read_properties, which hands it to the new implementation.
    m_text = get_string_property(L"Text", L"");  // the getter translates it
    set_gestures(true);  // a tap-and-hold arrives as the right button: the context menu
    read_properties();
    // Focus gained later starts the timer in on_focus_gained; an edit that already has the focus
    // needs it started here, or its caret would not blink.
    if (has_focus()) {
        start_timer(kTimerSeconds);
    }
    relayout();
}

ControlEdit::~ControlEdit() {
    stop_timer();
}

// --- text and selection

void ControlEdit::set_text(const std::wstring& text) {
    // The same text is no change: on_text_changed is not called, and the caret and selection stay.
    if (text == m_text) {
        return;
    }
    // Selecting everything first makes replace_selection swap the whole text, report it once and
    // leave the caret at the end.
    m_anchor = 0;
    m_caret = length();
    replace_selection(text);
    // m_text is already up to date here, so a change notice from the native window finds equal
    // texts in on_en_change and is not reported again.
    if (m_impl) {
        m_impl->set_text(m_text);
    }
}

void ControlEdit::set_selection(int anchor, int caret) {
    // Callers may pass indexes outside the text: with 5 characters, (2, 99) selects 2 to 5. The
    // anchor may lie after the caret; selection_start and selection_end sort them.
    m_anchor = std::clamp(anchor, 0, length());
    m_caret = std::clamp(caret, 0, length());
    if (m_impl) {
        m_impl->set_selection(m_anchor, m_caret);
    }
    invalidate();
}

void ControlEdit::delete_selection() {
    const int start = selection_start();
    const int end = selection_end();
    // Both indexes move to the start before on_text_changed runs, so a handler sees positions that
    // fit the shortened text.
    m_anchor = m_caret = start;
    if (end > start) {
        m_text.erase(static_cast<size_t>(start), static_cast<size_t>(end - start));
        on_text_changed();
        invalidate();
    }
}

// With nothing selected this inserts at the caret. Replacing characters 1 to 3 of "abcd" by "x"
// gives "axd" with the caret at 2.
void ControlEdit::replace_selection(const std::wstring& text) {
    const int start = selection_start();
    const int end = selection_end();
    // Kept to tell a real change from characters replaced by the same ones, which on_text_changed
    // does not hear of.
    const std::wstring before = m_text;
    m_text.replace(static_cast<size_t>(start), static_cast<size_t>(end - start), text);
    m_anchor = m_caret = start + static_cast<int>(text.size());
    if (m_text != before) {
        on_text_changed();
        invalidate();
    }
}

void ControlEdit::copy_selection() {
    if (m_password_char != 0) {
        return;  // a secret never leaves the field, whoever asks
    }
    if (m_anchor == m_caret) {
        return;  // nothing selected: the clipboard keeps what another program put there
    }
    const std::wstring part = m_text.substr(static_cast<size_t>(selection_start()),
                                            static_cast<size_t>(selection_end() - selection_start()));
    std::string bytes = device::encode_utf16le(part);
    // The two zero bytes are the terminating unit of CF_UNICODETEXT and count in the block's size:
    // "AB" takes 6 bytes.
    bytes.append(2, '\0');
    ClipboardWriter writer(kUnicodeTextFormat, bytes.size(), true);
    if (writer.is_valid()) {
        std::memcpy(writer.data(), bytes.data(), bytes.size());
    }
}

void ControlEdit::paste() {
    std::wstring text;
    {
        ClipboardReader reader(kUnicodeTextFormat);
        // A block of odd size or shorter than one unit is not UTF-16 text; the selection then
        // stays as it is.
        if (!reader.is_valid() || reader.size() < 2 || reader.size() % 2 != 0) {
            return;
        }
        text = text_of_clipboard_block(static_cast<const uint8_t*>(reader.data()), reader.size());
    }
    replace_selection(text);
}

void ControlEdit::take_native_text(const std::wstring& text) {
    m_text = text;
    // With the caret at 5, a new text of 2 characters puts it at 2. m_impl->set_text is not
    // called, because the window already holds this text.
    m_anchor = std::min(m_anchor, length());
    m_caret = std::min(m_caret, length());
    on_text_changed();
}

// Called once m_text and the indexes are updated, for typed, pasted, programmed and native changes
// alike, so an override can read the new state.
void ControlEdit::on_text_changed() {
    Control::on_text_changed(this);
}

void ControlEdit::on_activate(const ButtonEvent& event) {
    on_click(this, event);
}

// --- properties

void ControlEdit::refresh_properties() {
    read_common_properties();
    read_properties();
}

void ControlEdit::read_properties() {
    // The old implementation goes first, so one edit never has two native windows. Until
    // create_edit_impl returns, m_impl is null and handles_input is false.
    m_impl.reset();
    m_border_min = get_point_property(L"BorderMin", {0, 0});
    // A missing property can fall back to one read above it, so the order of these reads matters:
    // a skin with only Normal and Disabled pictures shows Disabled for a read-only edit.
    m_border_max = get_point_property(L"BorderMax", m_border_min);
    m_input_mode = get_string_property(L"InputMode", m_input_mode);
    m_caret_width = 1;
    m_picture_normal = get_picture_property(L"Normal", Picture());
    m_picture_highlighted = get_picture_property(L"Highlighted", m_picture_normal);
    m_picture_disabled = get_picture_property(L"Disabled", m_picture_normal);
    m_picture_readonly = get_picture_property(L"Readonly", m_picture_disabled);
    m_picture_selection = get_picture_property(L"Selection", Picture());
    m_font_normal = get_font_property(L"Normal", Font());
    m_font_disabled = get_font_property(L"Disabled", m_font_normal);
    m_font_readonly = get_font_property(L"Readonly", m_font_disabled);
    m_colour_normal = get_color_property(L"Normal", SkinColor{});
    m_colour_disabled = get_color_property(L"Disabled", m_colour_normal);
    m_colour_readonly = get_color_property(L"Readonly", m_colour_disabled);
    m_colour_selection = get_color_property(L"Selection", m_colour_normal);
    // The current value is the default, so a refresh without the property keeps the read-only
    // state.
    m_readonly = get_integer_property(L"Readonly", m_readonly ? 1 : 0) != 0;
    const std::wstring password =
        get_string_property(L"PasswordChar", m_password_char != 0 ? std::wstring(1, m_password_char) : L"");
    // Only the first character counts, and an empty string shows the text plainly. This must be
    // known before create_edit_impl, because the native implementation asks for the character in
    // its constructor.
    m_password_char = password.empty() ? 0 : password[0];
    m_impl = create_edit_impl(this);
    // A new implementation has none of the edit's state, so all of it is handed over here. show
    // has to precede set_focus, since a hidden native window does not take the focus.
    m_impl->move(get_position(), get_size());
    m_impl->set_input_mode(m_input_mode);
    m_impl->set_readonly(m_readonly);
    m_impl->set_text(m_text);
    m_impl->show(is_visible());
    if (has_focus()) {
        m_impl->set_focus();  // a refresh must not leave the keyboard with the window it destroyed
    }
}

// --- focus, visibility, geometry

bool ControlEdit::take_native_focus() {
    return m_impl && m_impl->set_focus();
}

void ControlEdit::on_focus_gained() {
    Form* form = get_form();
    if (form != nullptr && is_enabled() && !m_readonly) {
        form->set_sip_visible(true);
    }
    start_timer(kTimerSeconds);  // the caret blinks only while focused: no timer while idle
    restart_blink();
    invalidate();
    if (m_impl) {
        m_impl->focus_select_all();
    }
}

void ControlEdit::on_focus_lost(Control*) {
    stop_timer();
    if (m_blink != 0) {
        m_blink = 0;
        invalidate();
    }
    if (Form* form = get_form()) {
        form->set_sip_visible(false);
    }
    invalidate();
    if (m_impl) {
        m_impl->focus_lost();
    }
}

void ControlEdit::on_visibility_changed(bool visible) {
    if (m_impl) {
        m_impl->show(visible);
    }
}

void ControlEdit::on_enabled_changed(bool effective) {
    if (m_impl) {
        m_impl->set_enabled(effective);
    }
}

void ControlEdit::set_rect(Point position, Point size) {
    if (m_impl) {
        m_impl->move(position, size);
    }
    Control::set_rect(position, size);
}

// --- look

const Picture& ControlEdit::state_picture() const {
    // Read-only wins over disabled, here and in state_font and state_colour. Hovering shows only
    // on an enabled, writable edit.
    if (m_readonly) {
        return m_picture_readonly;
    }
    if (!is_enabled()) {
        return m_picture_disabled;
    }
    return is_hovered() ? m_picture_highlighted : m_picture_normal;
}

const Font& ControlEdit::state_font() const {
    if (m_readonly) {
        return m_font_readonly;
    }
    return is_enabled() ? m_font_normal : m_font_disabled;
}

device::Colour ControlEdit::state_colour() const {
    if (m_readonly) {
        return gdi_colour(m_colour_readonly);
    }
    return gdi_colour(is_enabled() ? m_colour_normal : m_colour_disabled);
}

std::wstring ControlEdit::displayed_text() const {
    // One substitute per character keeps the length equal, so the caret and selection indexes fit
    // the shown text too.
    return m_password_char != 0 ? std::wstring(m_text.size(), m_password_char) : m_text;
}

void ControlEdit::rebuild_character_edges(const std::wstring& shown) {
    // Text is drawn without kerning, so each prefix is the sum of its characters' advances: one pass.
    const Font& font = state_font();
    // m_edges[i] becomes the right edge of character i: advances of 5, 7 and 6 give 5, 12 and 18.
    m_edges.resize(shown.size());
    int edge = 0;
    for (size_t i = 0; i < shown.size(); ++i) {
        edge += font.get_text_extent(std::wstring_view(&shown[i], 1)).x;
        m_edges[i] = edge;
    }
}

int ControlEdit::width_before(int index) const {
    if (index <= 0 || m_edges.empty()) {
        return 0;
    }
    // The width before an index is the right edge of the character before it: with edges 5, 12,
    // 18, index 2 gives 12. An index past the entries, possible when the text grew since the last
    // paint, gives the last edge.
    return m_edges[static_cast<size_t>(std::min<int>(index, static_cast<int>(m_edges.size())) - 1)];
}

bool ControlEdit::is_caret_visible() const {
    // Hidden while the pen is down and in the second half of the cycle, ticks 5 to 9.
    return !m_pen_down && m_blink < kBlinkPeriod / 2 && has_focus();
}

void ControlEdit::paint(Canvas& canvas, Point clip_origin, Point clip_size) {
    if (!handles_input()) {
        Control::paint(canvas, clip_origin, clip_size);
        return;
    }
    const Point position = get_position();
    const Point size = get_size();
    state_picture().draw(canvas, position, size);
    const std::wstring shown = displayed_text();
    // Must come before the width_before calls below, which read the edges of this text.
    rebuild_character_edges(shown);
    const Font& font = state_font();
    const device::Colour colour = state_colour();
    const device::Colour selected_colour = gdi_colour(m_colour_selection);

    const Point box{position.x + m_border_min.x, position.y + m_border_min.y};
    const int box_width = size.x - m_border_min.x - m_border_max.x;
    const int box_height = size.y - m_border_min.y - m_border_max.y;

    // Scroll so that the caret stays inside the box and the text never further than needed.
    const int text_width = width_before(length());
    const int before_caret = width_before(m_caret);
    const int room = box_width - m_caret_width;
    // With a box 100 wide and a caret of 1, room is 99. Text 150 wide at scroll -60 ends at 90 and
    // leaves a gap, so the scroll becomes -51. Text 40 wide would give 59, which the min below
    // turns into 0.
    if (text_width + m_scroll < room) {
        m_scroll = room - text_width;
    }
    m_scroll = std::min(m_scroll, 0);
    const int caret_shown_at = before_caret + m_scroll;
    // A caret 20 into the text at scroll -51 would stand at -31, so the scroll becomes -20. A
    // caret at 150 with scroll 0 stands 51 past the room, so the scroll becomes -51.
    if (caret_shown_at < 0) {
        m_scroll = -before_caret;
    } else if (caret_shown_at > room) {
        m_scroll -= caret_shown_at - room;
    }

    // The selection, and the caret as a strip added to or cut from it.
    const int start = selection_start();
    const int end = selection_end();
    int left = width_before(start) + m_scroll;
    int right = width_before(end) + m_scroll;
    // Without a selection left equals right, and the added strip alone is the caret. For a
    // selection from 20 to 50, a caret at its end gives 20 to 51 and one at its start 21 to 50, so
    // the edge at the caret blinks.
    if (is_caret_visible()) {
        if (m_caret == end) {
            right += m_caret_width;
        } else {
            left += m_caret_width;
        }
    }
    // The picture is drawn before push_clip, so its range is cut to the box by hand.
    left = std::max(left, 0);
    right = std::min(right, box_width);
    if (right > left) {
        m_picture_selection.draw(canvas, {box.x + left, box.y}, {right - left, box_height});
    }

    const int caret_x = box.x + m_scroll + width_before(m_caret);
    canvas.push_clip(box, {box_width, box_height});
    // Left of the caret, right-aligned against it.
    const std::wstring_view text(shown);
    const auto part = [&](int from, int to) { return text.substr(static_cast<size_t>(from), to - from); };
    // The selection lies on one side of the caret, so at most one of the two selection branches
    // runs. In "abcdefg" with 2 to 5 selected and the caret at 5, "cde" and "ab" are drawn here
    // and "fg" below; with the caret at 2, "ab" is drawn here, "cde" and "fg" below.
    if (has_selection() && end == m_caret) {
        const int selected_left = box.x + m_scroll + width_before(start);
        font.draw_text(canvas, selected_colour, part(start, end), {selected_left, box.y},
                       {caret_x - selected_left, box_height}, HAlignment::Right, VAlignment::VCenter);
        font.draw_text(canvas, colour, part(0, start), {box.x, box.y}, {selected_left - box.x, box_height},
                       HAlignment::Right, VAlignment::VCenter);
    } else {
        font.draw_text(canvas, colour, part(0, m_caret), {box.x, box.y}, {caret_x - box.x, box_height},
                       HAlignment::Right, VAlignment::VCenter);
    }
    // Right of the caret, left-aligned from it.
    const int box_right = box.x + box_width;
    if (has_selection() && start == m_caret) {
        const int selected_right = box.x + m_scroll + width_before(end);
        font.draw_text(canvas, selected_colour, part(start, end), {caret_x, box.y},
                       {selected_right - caret_x, box_height}, HAlignment::Left, VAlignment::VCenter);
        font.draw_text(canvas, colour, part(end, length()), {selected_right, box.y},
                       {box_right - selected_right, box_height}, HAlignment::Left, VAlignment::VCenter);
    } else {
        font.draw_text(canvas, colour, part(m_caret, length()), {caret_x, box.y},
                       {box_right - caret_x, box_height}, HAlignment::Left, VAlignment::VCenter);
    }
    canvas.pop_clip();
    Control::paint(canvas, clip_origin, clip_size);
}

bool ControlEdit::hit_test(Point p) const {
    if (!handles_input()) {
        return false;
    }
    return !state_picture().is_transparent_at(p, get_position(), get_size());
}

// --- pen

int ControlEdit::index_at(Point p) const {
    const int x = p.x - m_scroll - m_border_min.x - get_position().x;
    if (x < 0) {
        return 0;
    }
    // The text may have changed since m_edges was built, so the shorter length bounds the loop.
    const int n = std::min(length(), static_cast<int>(m_edges.size()));
    for (int i = 0; i < n; ++i) {
        const int left = i == 0 ? 0 : m_edges[static_cast<size_t>(i - 1)];
        // The boundary nearest to the pen wins: edges 5, 12, 18 have their middles at 2, 8 and 15,
        // so x = 7 gives index 1 and x = 8 gives 2.
        if (x < (left + m_edges[static_cast<size_t>(i)]) / 2) {
            return i;
        }
    }
    return n;
}

// Passes the rest of the word, then the spaces after it: in "one two", 1 leads to 4.
int ControlEdit::word_end(int from) const {
    int i = from;
    while (i < length() && !liba::is_space(m_text[static_cast<size_t>(i)])) {
        ++i;
    }
    while (i < length() && liba::is_space(m_text[static_cast<size_t>(i)])) {
        ++i;
    }
    return i;
}

// Passes spaces first, so from the start of a word it reaches the word before: in "one two", 5
// leads to 4, and 4 to 0.
int ControlEdit::word_start(int from) const {
    int i = from;
    while (i > 0 && liba::is_space(m_text[static_cast<size_t>(i - 1)])) {
        --i;
    }
    while (i > 0 && !liba::is_space(m_text[static_cast<size_t>(i - 1)])) {
        --i;
    }
    return i;
}

void ControlEdit::on_left_down(Point p, bool double_click) {
    m_pen_down = true;
    m_anchor = m_caret = index_at(p);
    // Both indexes still hold the tapped place and are widened in opposite directions: a double
    // tap at 5 in "one two" selects 4 to 7.
    if (double_click) {
        m_caret = word_end(m_caret);
        m_anchor = word_start(m_anchor);
    }
    m_pen_down_point = p;
    invalidate();
}

void ControlEdit::on_mouse_move(Point p) {
    if (m_pen_down) {
        m_caret = index_at(p);
        invalidate();
    }
}

void ControlEdit::on_left_up(Point p, bool flag) {
    if (!m_pen_down) {
        return;
    }
    m_pen_down = false;
    // When the pen lifts where it came down the caret stays, or the word a double tap selected
    // would lose its end.
    if (p != m_pen_down_point) {
        m_caret = index_at(p);
    }
    on_activate(ButtonEvent{static_cast<uint8_t>(flag ? 1 : 0), p});
    invalidate();
    m_blink = 0;
}

void ControlEdit::on_right_up(Point p, bool) {
    show_context_menu(p);
}

void ControlEdit::show_context_menu(Point point) {
    const bool selection = has_selection();
    const bool secret = m_password_char != 0;
    MenuItem menu(L"menuEdit", L"");
    const auto entry = [&](const wchar_t* id, const wchar_t* caption, bool enabled) {
        MenuItem item(id, translate_default(id, caption));
        item.enabled = enabled;
        menu.children.push_back(item);
    };
    // Cut is off for a password field: copy_selection does nothing there, so the text would be
    // deleted without a copy. The Ctrl+X branch of on_key_down keeps the same rule.
    entry(L"menuCut", L"Cut", selection && !m_readonly && !secret);
    entry(L"menuCopy", L"Copy", selection && !secret);
    entry(L"menuPaste", L"Paste", !m_readonly);
    entry(L"menuDelete", L"Delete", selection && !m_readonly);
    // The last entry is Delete at this point, so this line has to stay between Delete and Select
    // All.
    menu.children.back().separator_after = true;
    entry(L"menuSelectAll", L"Select All",
          !m_text.empty() && !(selection_start() == 0 && selection_end() == length()));
    const std::wstring chosen = menu.popup(get_form(), point);
    if (chosen == L"menuCut") {
        copy_selection();
        delete_selection();
    } else if (chosen == L"menuCopy") {
        copy_selection();
    } else if (chosen == L"menuPaste") {
        paste();
    } else if (chosen == L"menuDelete") {
        delete_selection();
    } else if (chosen == L"menuSelectAll") {
        m_anchor = 0;
        m_caret = length();
        if (m_impl) {
            m_impl->set_selection(0, length());
        }
        invalidate();
    }
}

// --- typing and keys

bool ControlEdit::on_text(const std::wstring& text) {
    if (!handles_input()) {
        return false;
    }
    // What was typed stays out of the log: it may be a secret, and never for a password field.
    if (m_password_char == 0) {
        os::log() << L"on_text " << static_cast<int>(text.size()) << L" characters\n";
    }
    if (m_readonly) {
        return false;
    }
    // Typing during a drag is swallowed, because the pen is still setting the selection that the
    // text would replace.
    if (m_pen_down) {
        return true;
    }
    if (text.empty()) {
        return true;  // an input method that commits nothing must not erase what was typed
    }
    replace_selection(text);
    m_blink = 0;
    return true;
}

void ControlEdit::move_caret(int caret, bool keep_anchor) {
    // Clamping lets callers pass m_caret - 1 at the start or m_caret + 1 at the end. Keeping the
    // anchor extends the selection; otherwise the selection collapses.
    m_caret = std::clamp(caret, 0, length());
    if (!keep_anchor) {
        m_anchor = m_caret;
    }
}

void ControlEdit::restart_blink() {
    // Tick 0 begins the visible half, so the caret shows at its new place right after a key.
    m_blink = 0;
}

bool ControlEdit::on_key_down(Key key) {
    if (!handles_input() || m_pen_down) {
        return false;
    }
    const bool ctrl = is_modifier_down(kCtrl);
    const bool shift = is_modifier_down(kShift);
    const bool secret = m_password_char != 0;
    // These shortcuts come before the switch, which treats Insert and Delete as plain keys:
    // Shift+Delete must cut, not delete the next character. They count as handled even when a
    // read-only or password edit ignores them.
    if ((key == KEY_A + ('C' - 'A') && ctrl) || (key == KEY_INSERT && ctrl)) {
        copy_selection();
        return true;
    }
    if ((key == KEY_A + ('V' - 'A') && ctrl) || (key == KEY_INSERT && shift)) {
        if (!m_readonly) {
            paste();
        }
        return true;
    }
    if ((key == KEY_A + ('X' - 'A') && ctrl) || (key == KEY_DELETE && shift)) {
        if (!m_readonly && !secret) {
            copy_selection();
            delete_selection();
        }
        return true;
    }
    switch (key) {
        case KEY_INSERT:
            return false;
        case KEY_LEFT:
            move_caret(ctrl ? word_start(m_caret) : m_caret - 1, shift);
            break;
        case KEY_RIGHT:
            move_caret(ctrl ? word_end(m_caret) : m_caret + 1, shift);
            break;
        case KEY_HOME:
            move_caret(0, shift);
            break;
        case KEY_END:
            move_caret(length(), shift);
            break;
        case KEY_BACKSPACE:
            if (m_readonly) {
                return true;
            }
            // Moving only the caret makes a one-character selection for delete_selection: in "abc"
            // at 2 the caret goes to 1, the anchor stays at 2 and "b" is removed. At 0 the range
            // stays empty and nothing happens.
            if (!has_selection() && m_caret > 0) {
                m_caret -= 1;
            }
            delete_selection();
            break;
        case KEY_DELETE:
            if (m_readonly) {
                return true;
            }
            if (!has_selection() && m_caret < length()) {
                m_caret += 1;
            }
            delete_selection();
            break;
        case KEY_APPS: {
            const Point position = get_position();
            const Point size = get_size();
            // The menu opens at the caret, halfway down the inner box: a height of 30 with borders
            // 4 and 6 gives 4 + 20 / 2 = 14 below the top.
            show_context_menu({position.x + m_border_min.x + m_scroll + width_before(m_caret),
                               position.y + m_border_min.y + (size.y - m_border_min.y - m_border_max.y) / 2});
            return true;
        }
        default:
            return false;
    }
    invalidate();
    restart_blink();
    return true;
}

void ControlEdit::on_timer(int) {
    if (!handles_input() || !has_focus()) {
        return;
    }
    const bool was_visible = m_blink < kBlinkPeriod / 2;
    m_blink = (m_blink + 1) % kBlinkPeriod;
    // Repaints only when the visible half ends or begins, at ticks 5 and 0, not on each of the ten
    // ticks.
    if (was_visible != (m_blink < kBlinkPeriod / 2)) {
        invalidate();
    }
}

}  // namespace skinner
