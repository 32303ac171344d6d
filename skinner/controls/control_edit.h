#pragma once
// The single-line text field of every form: draws its own text, caret and selection with skin pictures,
// fonts and colours; takes characters and editing keys from the form; selects with the pen (a double
// tap selects a word); copies, cuts and pastes through the clipboard; and offers a context menu on a
// tap-and-hold.
//
// The selection is the range between anchor and caret (character indexes, 0 to the text's length). The
// caret blinks from a 0.05 s form timer that runs only while the edit has the focus: on for 5 ticks, off
// for 5. With a password character set every character is shown as it, and the text never reaches the
// clipboard or the log. UI thread only.
#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "skinner/controls/control_edit_impl.h"
#include "skinner/forms/control.h"

namespace skinner {

class ControlEdit : public Control {
  public:
    static constexpr int kBlinkPeriod = 10;  // timer ticks of one on-and-off cycle
    static constexpr double kTimerSeconds = 0.05;

    ControlEdit(Container* container, const std::wstring& id, int kind = 0);
    ~ControlEdit() override;

    std::wstring get_text() const { return m_text; }
    void set_text(const std::wstring& text);
    void set_selection(int anchor, int caret);
    int get_anchor() const { return m_anchor; }
    int get_caret() const { return m_caret; }
    bool is_readonly() const { return m_readonly; }
    wchar_t get_password_char() const { return m_password_char; }
    int get_scroll() const { return m_scroll; }
    bool is_caret_visible() const;

    void replace_selection(const std::wstring& text);
    void delete_selection();
    void copy_selection();
    void paste();

    virtual void on_text_changed();
    virtual void on_activate(const ButtonEvent& event);

    bool take_native_focus() override;
    void on_focus_gained() override;
    void on_focus_lost(Control* new_focus) override;
    void on_visibility_changed(bool visible) override;
    void on_enabled_changed(bool effective) override;
    void paint(Canvas& canvas, Point clip_origin, Point clip_size) override;
    bool hit_test(Point p) const override;
    void on_mouse_move(Point p) override;
    void on_left_down(Point p, bool double_click) override;
    void on_left_up(Point p, bool flag) override;
    void on_right_down(Point, bool) override {}
    void on_right_up(Point p, bool flag) override;
    bool on_text(const std::wstring& text) override;
    bool on_key_down(Key key) override;
    bool on_key_up(Key) override { return false; }
    void on_timer(int timer_id) override;
    void set_rect(Point position, Point size) override;
    void refresh_properties() override;

    // The context menu at a point of the form (what a tap-and-hold and the Apps key open).
    void show_context_menu(Point point);

  private:
    friend class ControlEditNativeImpl;
    // A text the native window typed: stored as it stands (the anchor and the caret stay, kept inside
    // it; nothing repaints, the window shows it), then on_text_changed.
    void take_native_text(const std::wstring& text);
    void read_properties();
    bool handles_input() const { return m_impl && m_impl->handles_input(); }
    bool has_selection() const { return m_anchor != m_caret; }
    int selection_start() const { return std::min(m_anchor, m_caret); }
    int selection_end() const { return std::max(m_anchor, m_caret); }
    int length() const { return static_cast<int>(m_text.size()); }
    const Picture& state_picture() const;
    const Font& state_font() const;
    device::Colour state_colour() const;
    std::wstring displayed_text() const;
    void rebuild_character_edges(const std::wstring& shown);
    int width_before(int index) const;
    int index_at(Point p) const;
    int word_end(int from) const;
    int word_start(int from) const;
    void move_caret(int caret, bool keep_anchor);
    void restart_blink();

    std::unique_ptr<ControlEditImpl> m_impl;
    Picture m_picture_normal, m_picture_highlighted, m_picture_disabled, m_picture_readonly,
        m_picture_selection;
    Font m_font_normal, m_font_disabled, m_font_readonly;
    SkinColor m_colour_normal, m_colour_disabled, m_colour_readonly, m_colour_selection;
    Point m_pen_down_point;
    std::wstring m_input_mode;
    std::wstring m_text;
    int m_anchor = 0;
    int m_caret = 0;
    int m_blink = 0;
    int m_caret_width = 1;
    Point m_border_min;
    Point m_border_max;
    bool m_pen_down = false;
    bool m_readonly = false;
    int m_scroll = 0;          // never above 0
    std::vector<int> m_edges;  // width of the shown text up to and including each character
    wchar_t m_password_char = 0;
};

}  // namespace skinner
