#pragma once
// A skinned scroll bar of five buttons: an end button at each end (one step), a page area on each side
// of the track (one page) and the track itself (dragged). The range is min .. max, of which `page` is
// visible; the position stays within min .. max - page. Every change of the position lays the buttons
// out again and raises on_scroll. Holding a button steps once at once, then after 0.6 s every 0.1 s.
// The skin KIND of the bar gives "Vertical", "MinButtonSize", "MaxButtonSize", "Min", "Max", "Page" and
// the KIND names of its buttons ("KindMin", "KindMax", "KindSpace", "KindTrack"); the non-stretching
// part of the track's Normal picture is the track's least length. UI thread only.
#include <memory>

#include "skinner/controls/control_button.h"
#include "skinner/controls/control_panel.h"

namespace skinner {

class ControlScrollBar : public ControlPanel {
  public:
    enum class Part { MinButton, MaxButton, LowPage, HighPage, Track };

    class Button : public ControlButton {
      public:
        Button(ControlScrollBar& bar, Part part, const std::wstring& kind_name);

        void on_left_down(Point p, bool flag) override;
        void on_left_up(Point p, bool flag) override;
        void on_mouse_move(Point p) override;
        void on_timer(int timer_id) override;
        bool click(const ButtonEvent&) override { return false; }  // a bar's button never clicks
        Part get_part() const { return m_part; }

      private:
        void act();

        ControlScrollBar& m_bar;
        Part m_part;
        Point m_grab;
        double m_repeat_interval = 0.1;
        int m_countdown = 0;
    };

    ControlScrollBar(Container* container, const std::wstring& kind_name, int kind = 1);
    ~ControlScrollBar() override;

    // Clamps into min .. max - page (raising max to min and cutting the page to the range first).
    void set_position(int position, bool force = false);
    void set_range(int min, int max);
    void set_page(int page);
    int get_position_value() const { return m_position; }
    int get_min() const { return m_min; }
    int get_max() const { return m_max; }
    int get_page() const { return m_page; }
    int get_step() const { return m_step; }
    bool is_vertical() const { return m_vertical; }
    Button& part(Part which);

    virtual void on_position_changed() { on_scroll(this); }

    void set_rect(Point position, Point size) override;
    void refresh_properties() override;

  private:
    void read_bar_properties();
    void layout(Point position, Point size);
    int travel() const;
    // The track follows the pen: `pen` minus the grab offset, on the bar's axis.
    void drag_track(Point pen, Point grab);

    Point m_min_button_size;
    Point m_max_button_size;
    Point m_track_size;
    std::unique_ptr<Button> m_min_button;
    std::unique_ptr<Button> m_max_button;
    std::unique_ptr<Button> m_low_page;
    std::unique_ptr<Button> m_high_page;
    std::unique_ptr<Button> m_track;
    int m_min = 0;
    int m_max = 0;
    int m_page = 1;
    int m_step = 1;
    int m_position = 0;
    bool m_vertical = false;
};

}  // namespace skinner
