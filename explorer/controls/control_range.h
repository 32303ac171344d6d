#pragma once
// The strip under the bookmarks grid: the whole file as its width, and over it one span for the range of
// each selected row. It takes no input; its owner repaints it whenever the selection changes. A file of
// length 0 shows only the background. UI thread only.
#include <cstdint>
#include <vector>

#include "skinner/draw/picture.h"
#include "skinner/forms/control.h"

// Where the selected rows' ranges lie, in reader units; the bookmarks grid answers it.
class RangeSource {
  public:
    struct Range {
        int32_t start = 0;
        int32_t length = 0;
    };
    virtual ~RangeSource() = default;
    // The ranges of the selected rows, in ascending row order.
    virtual std::vector<Range> selected_ranges() const = 0;
};

// The pixel span (x offset, width) of a range in a strip `width` pixels wide: at least one pixel wide,
// cut at the strip's right edge; width 0 when total is 0.
struct RangeSpan {
    int x = 0;
    int width = 0;
};
RangeSpan range_span(RangeSource::Range range, int32_t total, int width);

class ControlRange : public skinner::Control {
  public:
    ControlRange(skinner::Container* container, const std::wstring& name, int kind, const RangeSource& source,
                 int32_t total);
    ~ControlRange() override;

    void paint(skinner::Canvas& canvas, skinner::Point clip_origin, skinner::Point clip_size) override;
    void refresh_properties() override;

  private:
    void read_pictures();

    skinner::Picture m_background;
    skinner::Picture m_range;
    const RangeSource& m_source;
    int32_t m_total;
};
