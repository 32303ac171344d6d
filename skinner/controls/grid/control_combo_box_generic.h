#pragma once
// Combo boxes over a vector of items: the drop-down holds a list (the skin KIND "ListKind") of the
// items, painted by the instance, whose current row is the selected index. A selection made in the
// drop-down reaches the combo box's container once, after on_dropdown_closed; set_selected_index with
// the drop-down closed tells it at once. The read-only kind shows the selected item's text in a frame
// (the KIND "EditKind"), empty for an index that is no row. UI thread only.
#include <memory>
#include <string>
#include <vector>

#include "skinner/controls/control_combo_box.h"
#include "skinner/controls/control_frame.h"
#include "skinner/controls/grid/control_list.h"

namespace skinner {

template <typename T>
class ControlComboBoxGenericBase : public ControlComboBox, public ControlComboBoxGenericInterface {
  public:
    ControlComboBoxGenericBase(Container* container, const std::wstring& id, int kind = 0)
        : ControlComboBox(container, id, kind) {}
    ~ControlComboBoxGenericBase() override { m_list.reset(); }

    std::vector<T>& items() { return m_items; }
    const std::vector<T>& items() const { return m_items; }
    List* get_dropdown_list() const { return m_list.get(); }

    int get_item_count() const override { return static_cast<int>(m_items.size()); }
    int get_selected_index() const override { return m_selected; }
    void set_selected_index(int index) override {
        if (index == m_selected) {
            return;
        }
        m_selected = index;
        if (m_list) {
            m_list->set_current_row(index);  // reported after the drop-down closes
        } else {
            on_selection_changed(this);
        }
    }

    void on_item_click(Control* source, const GridCellEvent& cell) override {
        close_dropdown_window();
        ControlComboBox::on_item_click(source, cell);
    }
    void on_selection_changed(Control* source) override {
        if (source != m_list.get() || m_list == nullptr) {
            ControlComboBox::on_selection_changed(source);
        }
    }
    void on_dropdown_closed(Control* source) override {
        ControlComboBox::on_dropdown_closed(source);
        m_list.reset();
        if (m_selected != m_index_at_opening) {
            m_index_at_opening = -1;
            on_selection_changed(this);
        }
    }
    std::unique_ptr<Form> create_dropdown_form(Point origin, Point size) override {
        std::unique_ptr<Form> form = ControlComboBox::create_dropdown_form(origin, size);
        m_list = std::make_unique<List>(form.get(), get_string_property(L"ListKind", L""), 1, this);
        m_list->set_focus();
        m_list->set_current_row(m_selected);
        m_index_at_opening = m_selected;
        return form;
    }

  private:
    std::unique_ptr<List> m_list;
    int m_selected = -1;
    int m_index_at_opening = -1;
    std::vector<T> m_items;
};

template <typename T>
class ControlComboBoxGenericReadonly : public ControlComboBoxGenericBase<T> {
  public:
    ControlComboBoxGenericReadonly(Container* container, const std::wstring& id, int kind = 0)
        : ControlComboBoxGenericBase<T>(container, id, kind),
          m_frame(&this->inner(), this->get_string_property(L"EditKind", L""), 1) {
        this->relayout();
    }
    ~ControlComboBoxGenericReadonly() override = default;

    Control* get_edit_control() override { return &m_frame; }
    ControlFrame& get_frame() { return m_frame; }
    // The text the frame shows for an item.
    virtual std::wstring get_item_text(const T& item) const = 0;

    void on_selection_changed(Control* source) override {
        if (source == this) {
            const int index = this->get_selected_index();
            const bool row = index >= 0 && index < this->get_item_count();
            m_frame.set_text(row ? get_item_text(this->items()[static_cast<size_t>(index)]) : std::wstring());
        }
        ControlComboBoxGenericBase<T>::on_selection_changed(source);
    }

  private:
    ControlFrame m_frame;
};

class ControlComboBoxStringReadonly : public ControlComboBoxGenericReadonly<std::wstring> {
  public:
    using ControlComboBoxGenericReadonly<std::wstring>::ControlComboBoxGenericReadonly;
    std::wstring get_item_text(const std::wstring& item) const override { return item; }
    void paint_item(int column, int row, Canvas& canvas, Point origin, Point size, bool selected,
                    bool highlighted) override;
};

}  // namespace skinner
