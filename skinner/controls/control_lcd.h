#pragma once
// A short text drawn with one skin picture per character ("Symbol0" .. "Symbol9", "Symbola" ..
// "Symbolz", "SymbolA" .. "SymbolZ", "SymbolComma", "SymbolColon", "SymbolDot", "SymbolDash",
// "SymbolSpace"), so a skin can show a segment display. Characters without a picture take no room;
// line feeds start new lines. "HAlignment" places each line. Takes no input. UI thread only.
#include <map>
#include <string>
#include <vector>

#include "skinner/draw/picture.h"
#include "skinner/forms/control.h"

namespace skinner {

class ControlLCD : public Control {
  public:
    ControlLCD(Container* container, const std::wstring& name, int kind = 0);
    ~ControlLCD() override;

    void set_text(const std::wstring& text);
    const std::wstring& get_text() const { return m_text; }

    void paint(Canvas& canvas, Point clip_origin, Point clip_size) override;
    Point get_preferred_size() const override;
    void refresh_properties() override;

    const std::vector<std::wstring>& get_lines() const { return m_lines; }
    Point get_text_extent() const { return {m_text_width, m_text_height}; }
    // A line's width and height from its glyphs.
    Point get_line_extent(const std::wstring& line) const;

  private:
    void read_properties();
    void read_glyphs();
    void layout();

    std::wstring m_text;
    int m_text_width = 0;
    int m_text_height = 0;
    std::vector<std::wstring> m_lines;
    std::map<wchar_t, Picture> m_glyphs;
    int m_h_alignment = 0;
};

}  // namespace skinner
