#pragma once
// A panel with a vertical and a horizontal scroll bar (KINDs named by "KindScroll" and "KindHScroll")
// that fits a content area and the bars into its rectangle: the view inside "BorderMin"/"BorderMax"
// loses the bar's thickness ("ScrollWidth", "ScrollHeight") and the gaps around it ("ScrollBorderMin",
// "ScrollBorderMax") on each axis the content overflows; a bar that takes room can make the other
// axis overflow too. The base of every grid, which calls layout_view and place_scroll_bars.
#include <memory>

#include "skinner/controls/control_panel.h"
#include "skinner/controls/control_scroll_bar.h"

namespace skinner {

class ControlPanelAutoScroll : public ControlPanel {
  public:
    ControlPanelAutoScroll(Container* container, const std::wstring& name, int kind = 0);
    ~ControlPanelAutoScroll() override;

    // Computes the view for content of `content_size` in the rectangle, gives `content` (when there is
    // one) the view and shows the bars that are needed.
    void layout_view(Control* content, Point position, Point size, Point content_size);
    void place_scroll_bars();
    void refresh_properties() override;

    ControlScrollBar& vertical_bar() { return *m_vertical; }
    ControlScrollBar& horizontal_bar() { return *m_horizontal; }
    Point get_view_origin() const { return m_view_origin; }
    Point get_view_size() const { return m_view_size; }

  private:
    void read_auto_scroll_properties();

    Point m_view_origin;
    Point m_view_size;
    int m_scroll_width = 0;
    int m_scroll_height = 0;
    Point m_border_min;
    Point m_border_max;
    Point m_scroll_border_min;
    Point m_scroll_border_max;
    std::unique_ptr<ControlScrollBar> m_vertical;
    std::unique_ptr<ControlScrollBar> m_horizontal;
};

}  // namespace skinner
