#pragma once
// The base of every skinned control: identity (id, kind, container), geometry (skin design position
// and size, current position and size, anchors), state flags, focus picture, cursor and form timer, and
// the common skin properties.
//
// Kinds: 0 reads its properties as control `id` of the container's skin form; 1 (template) has no id
// and reads the skin KIND named at construction; 2 reads no common properties and is placed by code.
// The constructor reads the common properties and registers with the container, which lays it out; the
// destructor unregisters. A control is destroyed before its container. UI thread only.
#include <string>

#include "skinner/draw/cursor.h"
#include "skinner/draw/font.h"
#include "skinner/draw/picture.h"
#include "skinner/draw/point.h"
#include "skinner/forms/key.h"
#include "skinner/forms/listener.h"
#include "skinner/skin/skin_values.h"

namespace skinner {

class Canvas;
class Container;
class Form;
class Properties;

enum Anchor : int { MIN_SIDE = 0, BOTH_SIDE = 1, MAX_SIDE = 2, RATIO = 3, CENTER = 4 };
// Exact, case-sensitive; MIN_SIDE for anything else.
Anchor parse_anchor(const std::wstring& text);

class Control : public Listener {
  public:
    Control(Container* container, const std::wstring& name, int kind = 0);
    ~Control() override;
    Control(const Control&) = delete;
    Control& operator=(const Control&) = delete;

    // Listener: everything but on_child_focus and the reserved slots goes to the container.
    void on_click(Control* source, const ButtonEvent& event) override;
    void on_item_click(Control* source, const GridCellEvent& cell) override;
    void on_item_context_menu(Control* source, const GridCellEvent& cell) override;
    void on_inplace_edit_done(Control* source, const InplaceEditEvent& edit) override;
    void on_reserved_notification(intptr_t first, intptr_t second) override;
    void on_scroll(Control* source) override;
    void on_command(const std::wstring& command) override;
    void on_value_changed(Control* source, double value) override;
    void on_position_set(Control* source) override;
    void on_text_changed(Control* source) override;
    void on_empty_click(Control* source, int column) override;
    void on_empty_context_menu(Control* source, int column) override;
    void on_selection_changed(Control* source) override;
    void on_highlight_changed(Control* source) override;
    void on_child_focus() override {}
    void on_init_menu(MenuItem& item) override;
    void on_dropdown_closed(Control* source) override;

    virtual void set_z_order(int z_order);
    virtual void set_want_focus(bool want);
    virtual bool get_want_focus() const { return m_want_focus; }
    virtual bool take_native_focus() { return false; }
    virtual void on_focus_gained() { invalidate(); }
    virtual void on_focus_lost(Control* /*new_focus*/) { invalidate(); }
    virtual void on_visibility_changed(bool /*effective*/) {}
    virtual bool wants_gestures(Point /*point*/) const { return m_gestures; }
    virtual void on_enabled_changed(bool /*effective*/) {}
    virtual void paint(Canvas& canvas, Point clip_origin, Point clip_size);
    virtual Cursor get_cursor() const { return m_cursor; }
    virtual bool hit_test(Point p) const;
    virtual void on_mouse_enter() {}
    virtual void on_mouse_move(Point) {}
    virtual void on_mouse_leave(Control* /*new_hover*/) {}
    virtual void on_left_down(Point, bool /*double_click*/) {}
    virtual void on_left_up(Point, bool) {}
    virtual void on_right_down(Point, bool) {}
    virtual void on_right_up(Point, bool) {}
    virtual void on_middle_down(Point, bool) {}
    virtual void on_middle_up(Point, bool) {}
    virtual void on_mouse_wheel(Point, int /*delta*/) {}
    virtual bool on_text(const std::wstring&) { return false; }
    virtual bool on_key_down(Key) { return false; }
    virtual bool on_key_up(Key) { return false; }
    virtual void on_timer(int /*timer_id*/) {}
    virtual void dispatch_timer(int timer_id);
    virtual void set_rect(Point position, Point size);
    virtual Point get_preferred_size() const { return m_skin_size; }
    virtual void refresh_properties() { read_common_properties(); }
    virtual Container* get_inner_container() { return nullptr; }

    Form* get_form() const;
    Properties* get_properties() const;
    Container* get_container() const { return m_container; }
    const std::wstring& get_id() const { return m_id; }
    const std::wstring& get_kind_name() const { return m_kind_name; }
    int get_kind() const { return m_kind; }
    Point get_position() const { return m_position; }
    Point get_size() const { return m_size; }
    Point get_skin_position() const { return m_skin_position; }
    Point get_skin_size() const { return m_skin_size; }
    Anchor get_anchor_x() const { return m_anchor_x; }
    Anchor get_anchor_y() const { return m_anchor_y; }
    int get_tab_order() const { return m_tab_order; }
    int get_z_order() const { return m_z_order; }
    int get_timer_id() const { return m_timer_id; }
    const Picture& get_focus_picture() const { return m_focus_picture; }

    void set_focus();
    bool has_focus() const;
    bool is_hovered() const;
    bool is_visible() const;
    bool is_enabled() const;
    bool own_visible() const { return m_visible; }
    bool own_enabled() const { return m_enabled; }
    void set_visible(bool visible);
    void set_enabled(bool enabled);
    void notify_visibility();
    void notify_enabled();
    void invalidate();
    void relayout() { set_rect(m_position, m_size); }
    int start_timer(double seconds);
    void stop_timer();
    bool is_modifier_down(int which) const;
    std::wstring translate(const std::wstring& key) const;
    std::wstring translate_default(const std::wstring& key, const std::wstring& default_text) const;

    SkinColor get_color_property(const std::wstring& name, SkinColor default_value) const;
    std::wstring get_string_property(const std::wstring& name, const std::wstring& default_value) const;
    int get_integer_property(const std::wstring& name, int default_value) const;
    int get_scaled_integer_property(const std::wstring& name, int default_value) const;
    Point get_point_property(const std::wstring& name, Point default_value) const;
    Cursor get_cursor_property(const std::wstring& name, const Cursor& default_value) const;
    Picture get_picture_property(const std::wstring& name, const Picture& default_value) const;
    Font get_font_property(const std::wstring& name, const Font& default_value) const;

  protected:
    void read_common_properties();
    void set_gestures(bool gestures) { m_gestures = gestures; }

  private:
    // The (form, control) pair the getters look up for this control's kind.
    std::wstring lookup_form() const;
    const std::wstring& lookup_control() const;
    void invalidate_box(Point position, Point size);

    int m_kind = 0;
    Container* m_container = nullptr;
    std::wstring m_id;
    std::wstring m_kind_name;
    Cursor m_cursor;
    int m_z_order = 0;
    bool m_visible = true;
    bool m_enabled = true;
    bool m_want_focus = true;
    Anchor m_anchor_x = MIN_SIDE;
    Anchor m_anchor_y = MIN_SIDE;
    Point m_position;
    Point m_size;
    Point m_skin_position;
    Point m_skin_size;
    Picture m_focus_picture;
    int m_timer_id = 0;
    int m_tab_order = 0;
    bool m_gestures = false;
};

}  // namespace skinner
