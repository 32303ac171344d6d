#pragma once
// A combo box: an edit area (a control the derived class supplies) and a drop-down button, a panel of
// both. The button opens a drop-down form (the skin form "DropdownForm", "DropdownSize" big; width 0 is
// the combo box's width) below the combo box, or above it when it would run past the form's bottom and
// there is room above (one that opens below past the screen's bottom is cut there); while it is open a
// nested message loop runs. Escape or Enter in it, a tap outside
// it or the button close it; the combo box then hears on_dropdown_closed and the form is deleted. Enter
// on the combo box opens it. A close meant for another form while the drop-down is open does not end it.
//
// The drop-down button is the skin KIND that "ButtonKind" names, "ButtonWidth" wide at the right end.
// UI thread only.
#include <memory>
#include <string>

#include "skinner/controls/control_button.h"
#include "skinner/controls/control_panel.h"
#include "skinner/forms/form_combo.h"

namespace skinner {

class ControlComboBox : public ControlPanel {
  public:
    class CBForm : public FormCombo {
      public:
        CBForm(Form* parent, Properties* properties, const std::wstring& form_name, Listener* owner,
               Point origin, Point size);
        bool on_keydown(Key key) override;
    };

    ControlComboBox(Container* container, const std::wstring& id, int kind = 0);
    ~ControlComboBox() override;

    // The edit area, laid out left of the button; none in the base.
    virtual Control* get_edit_control() { return nullptr; }
    virtual std::unique_ptr<Form> create_dropdown_form(Point origin, Point size);

    void open_dropdown_window();
    void close_dropdown_window();
    bool is_dropped_down() const { return m_dropdown != nullptr; }
    Form* get_dropdown_form() const { return m_dropdown.get(); }
    ControlButton& get_button() { return m_button; }
    // Where the drop-down would open now (form client coordinates) and how big.
    Point dropdown_origin() const;
    Point dropdown_size() const;

    void on_click(Control* source, const ButtonEvent& event) override;
    void on_focus_gained() override { invalidate(); }
    bool on_key_down(Key key) override;
    void set_rect(Point position, Point size) override;
    void refresh_properties() override;

  private:
    void read_properties();

    int m_button_width = 0;
    std::unique_ptr<Form> m_dropdown;
    Point m_dropdown_size;
    std::wstring m_dropdown_form_name;
    ControlButton m_button;
};

}  // namespace skinner
