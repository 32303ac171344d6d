#pragma once
// The notifications every control, container and form shares. A control raises a notification on
// itself; unless a class answers it, a control passes it to its container and a container to its owner
// listener, so a click deep inside panels reaches the form with the control as its source.
// Notifications return nothing a caller uses. UI thread only.
#include <cstdint>
#include <string>

#include "skinner/draw/point.h"

namespace skinner {

class Control;
struct MenuItem;
struct GridCellEvent;     // the grid's row or cell record
struct InplaceEditEvent;  // the grid's in-place edit record

// The pen event record of buttons: a flag byte and the point (form client coordinates).
struct ButtonEvent {
    uint8_t flags = 0;
    Point point;
};

class Listener {
  public:
    virtual ~Listener() = default;

    virtual void on_click(Control* source, const ButtonEvent& event) = 0;
    virtual void unused_notification1() {}
    virtual void on_item_click(Control* source, const GridCellEvent& cell) = 0;
    virtual void unused_notification3() {}
    virtual void on_item_context_menu(Control* source, const GridCellEvent& cell) = 0;
    virtual void unused_notification5() {}
    virtual void unused_notification6() {}
    virtual void unused_notification7() {}
    virtual void unused_notification8() {}
    virtual void on_inplace_edit_done(Control* source, const InplaceEditEvent& edit) = 0;
    virtual void unused_notification10() {}
    virtual void on_reserved_notification(intptr_t first, intptr_t second) = 0;
    virtual void on_scroll(Control* source) = 0;
    virtual void on_command(const std::wstring& command) = 0;
    virtual void on_value_changed(Control* source, double value) = 0;
    virtual void on_position_set(Control* source) = 0;
    virtual void on_text_changed(Control* source) = 0;
    virtual void on_empty_click(Control* source, int column) = 0;
    virtual void on_empty_context_menu(Control* source, int column) = 0;
    virtual void on_selection_changed(Control* source) = 0;
    virtual void on_highlight_changed(Control* source) = 0;
    virtual void on_child_focus() = 0;
    virtual void on_init_menu(MenuItem& item) = 0;
    virtual void on_dropdown_closed(Control* source) = 0;
};

// A listener that ignores everything; owners derive from it and answer what they care about.
class NullListener : public Listener {
  public:
    void on_click(Control*, const ButtonEvent&) override {}
    void on_item_click(Control*, const GridCellEvent&) override {}
    void on_item_context_menu(Control*, const GridCellEvent&) override {}
    void on_inplace_edit_done(Control*, const InplaceEditEvent&) override {}
    void on_reserved_notification(intptr_t, intptr_t) override {}
    void on_scroll(Control*) override {}
    void on_command(const std::wstring&) override {}
    void on_value_changed(Control*, double) override {}
    void on_position_set(Control*) override {}
    void on_text_changed(Control*) override {}
    void on_empty_click(Control*, int) override {}
    void on_empty_context_menu(Control*, int) override {}
    void on_selection_changed(Control*) override {}
    void on_highlight_changed(Control*) override {}
    void on_child_focus() override {}
    void on_init_menu(MenuItem&) override {}
    void on_dropdown_closed(Control*) override {}
};

}  // namespace skinner
