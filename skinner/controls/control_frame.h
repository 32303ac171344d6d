#pragma once
// A text label over a background picture: one line, or with "Wrap" lines broken at blanks, at line
// feeds and at the two characters backslash and n; aligned in the box inside "BorderMin"/"BorderMax";
// cut with an ellipsis when "Ellipsis" is on. "AutoSize" makes the preferred size follow the text. The
// text takes the colour "Disabled" (the normal one unless the skin gives it) while disabled.
// A frame takes no focus and no pen. UI thread only.
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "skinner/draw/font.h"
#include "skinner/draw/picture.h"
#include "skinner/forms/control.h"

namespace skinner {

class ControlFrame : public Control {
  public:
    ControlFrame(Container* container, const std::wstring& name, int kind = 0);
    ~ControlFrame() override;

    void set_text(const std::wstring& text);
    const std::wstring& get_text() const { return m_text; }
    void set_picture(const Picture& picture);
    // Splits the text into lines and computes the text extent; subclasses lay out other content.
    virtual void layout_text(const std::wstring& text);

    void paint(Canvas& canvas, Point clip_origin, Point clip_size) override;
    Point get_preferred_size() const override;
    void refresh_properties() override;
    bool hit_test(Point) const override { return false; }
    // A wrapping frame breaks its lines again at its new width.
    void set_rect(Point position, Point size) override;

    const std::vector<std::wstring>& get_lines() const { return m_lines; }
    Point get_text_extent() const { return m_text_extent; }

  protected:
    const Font& font() const { return m_font; }
    // The text colour of the state the frame is in: "Disabled" (by default the normal one) while the
    // frame or its container is disabled, so a frame inside a disabled combo box reads as disabled.
    SkinColor colour() const { return is_enabled() ? m_colour : m_colour_disabled; }
    const Picture& picture() const { return m_picture; }
    int h_alignment() const { return m_h_alignment; }
    int v_alignment() const { return m_v_alignment; }
    // The two characters that break a wrapped line; empty: none.
    void set_line_break_token(const std::wstring& token) { m_line_break_token = token; }
    Point border_min() const { return m_border_min; }
    Point border_max() const { return m_border_max; }

  private:
    void read_properties();
    void paint_lines(Canvas& canvas);

    Point m_border_min;
    Point m_border_max;
    Picture m_picture;
    Font m_font;
    SkinColor m_colour;
    SkinColor m_colour_disabled;
    std::wstring m_text;
    int m_h_alignment = 1;
    int m_v_alignment = 1;
    Point m_text_extent;
    std::vector<std::wstring> m_lines;
    std::wstring m_line_break_token = L"\\n";
    bool m_wrap = false;
    bool m_auto_size = false;
    bool m_ellipsis = false;
};

// The frame's wrapping: `text` in lines no wider than `width` where a break allows, for a font whose
// width of a piece is `measure`. Exposed for tests.
std::vector<std::wstring> wrap_frame_text(const std::wstring& text, int width,
                                          const std::function<int(std::wstring_view)>& measure,
                                          std::wstring_view line_break_token = L"\\n");

}  // namespace skinner
