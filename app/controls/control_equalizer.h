#pragma once
// The equalizer curve: a frequency/gain field with a grid, one draggable handle group per band and the
// response curve they make. The frequency axis is linear from 0 to "FrequencyBase" across the first
// "FirstCellWidth" pixels, then one octave per "CellWidth" pixels; the gain axis runs from +20 at the top
// to -20 at the bottom. A band's centre picture (name + "Icon") drags its frequency and gain, its two
// side handles (name + "Handle") its width, from one to three handle widths each side. "Fill", when the
// skin gives it, shades the field below the curve (inside "BorderMin"/"BorderMax"). Bands are kept
// by name, in the order they were set; a press takes the first band hit, and painting puts the first
// band on top. Releasing the pen after a press on a band raises on_click; the owner reads the values
// then. The control knows nothing of audio. UI thread only.
#include <optional>
#include <string>
#include <vector>

#include "skinner/controls/control_frame.h"
#include "skinner/draw/picture.h"

class ControlEqualizer : public skinner::ControlFrame {
  public:
    enum DragMode : int { kNone = 0, kLeftHandle = 1, kRightHandle = 2, kCentre = 3 };

    class Band {
      public:
        Band(ControlEqualizer& owner, const std::wstring& name, double frequency, double gain, double width);

        skinner::Point centre() const;
        int half_width() const;
        // Stores the point and takes the drag mode of the part hit; false when nothing was hit.
        bool hit(skinner::Point pen);
        void drag(skinner::Point pen);
        void paint(skinner::Canvas& canvas) const;

        const std::wstring& name() const { return m_name; }
        double frequency() const { return m_frequency; }
        double gain() const { return m_gain; }
        double width() const { return m_width; }  // the stored half of the public width
        int drag_mode() const { return m_drag_mode; }
        void end_drag() { m_drag_mode = kNone; }
        int handle_width() const { return m_handle.get_size().x; }

      private:
        ControlEqualizer* m_owner;
        double m_frequency;
        double m_gain;
        double m_width;
        std::wstring m_name;
        skinner::Picture m_icon;
        skinner::Picture m_handle;
        skinner::SkinColor m_colour;
        int m_drag_mode = kNone;
        skinner::Point m_last_pen;
        int m_minimum_half_width = 0;
        int m_maximum_half_width = 0;
    };

    ControlEqualizer(skinner::Container* container, const std::wstring& name, int kind = 0);
    ~ControlEqualizer() override;

    // Replaces a band of that name (which moves it to the end); `width` is the public width, 0..2.
    void set_band(const std::wstring& name, double frequency, double gain, double width);
    bool remove_band(const std::wstring& name);
    // 0.0 for a name no band has.
    double get_frequency(const std::wstring& name) const;
    double get_gain(const std::wstring& name) const;
    double get_width(const std::wstring& name) const;

    // Axes, in pixels from the control's left and top edges.
    double x_to_frequency(int x) const;
    double y_to_gain(int y) const;
    // The curve's points, one per pixel column of the control.
    std::vector<skinner::Point> curve_points() const;

    const std::vector<Band>& bands() const { return m_bands; }
    int current_band() const { return m_current; }
    int cell_width() const { return m_cell_width; }
    int first_cell_width() const { return m_first_cell_width; }
    int frequency_base() const { return m_frequency_base; }

    void paint(skinner::Canvas& canvas, skinner::Point clip_origin, skinner::Point clip_size) override;
    bool hit_test(skinner::Point p) const override { return skinner::Control::hit_test(p); }
    void on_left_down(skinner::Point p, bool double_click) override;
    void on_mouse_move(skinner::Point p) override;
    void on_left_up(skinner::Point p, bool flag) override;
    void refresh_properties() override;

    static constexpr double kGainRange = 20.0;
    static constexpr int kDefaultFrequencyBase = 20;

  private:
    void read_properties();
    void paint_fill(skinner::Canvas& canvas) const;
    void paint_grid(skinner::Canvas& canvas) const;
    void paint_curve(skinner::Canvas& canvas) const;
    Band* find(const std::wstring& name);
    const Band* find(const std::wstring& name) const;

    std::vector<Band> m_bands;
    int m_current = -1;
    skinner::SkinColor m_line;
    skinner::SkinColor m_grid;
    std::optional<skinner::SkinColor> m_fill;  // under the curve, inside the borders; none: no fill
    int m_cell_width = 10;
    int m_first_cell_width = 5;
    int m_frequency_base = kDefaultFrequencyBase;
};
