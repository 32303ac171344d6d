// Drawing a picture into a canvas: straight through its mask, or, for a picture whose mask holds levels
// of opacity, blended through two 32-bit buffers.
#include "device/gdi/gdi.h"
#include "skinner/draw/alpha_buffer.h"
#include "skinner/draw/canvas.h"
#include "skinner/draw/hdc_selector.h"
#include "skinner/draw/nine_part.h"
#include "skinner/draw/picture.h"

namespace skinner {
namespace {

// The picture rendered into a buffer of the box's size, colours with their opacity as alpha.
void render_foreground(AlphaBuffer& buffer, const PictureRep& rep, const NinePartGeometry& g,
                       device::DcId like) {
    const Point top_left{0, 0};
    const Point bottom_right{buffer.width(), buffer.height()};
    HDCSelector image(like, rep.image());
    if (!rep.mask()) {
        draw_nine_part({buffer.dc(), image.dc(), {}, device::Rop::SrcCopy}, top_left, bottom_right, g,
                       rep.scale());
        buffer.set_alpha(0xFF);
        return;
    }
    HDCSelector mask(like, rep.mask());
    draw_nine_part({buffer.dc(), mask.dc(), {}, device::Rop::SrcCopy}, top_left, bottom_right, g,
                   rep.scale());
    buffer.shift_to_alpha();
    Blitter colours{buffer.dc(), image.dc(), {}, device::Rop::SrcPaint};
    colours.alpha = &buffer;
    colours.alpha_mask = mask.dc();
    draw_nine_part(colours, top_left, bottom_right, g, rep.scale());
}

void draw_blended(Canvas& canvas, const PictureRep& rep, const NinePartGeometry& g, Point origin,
                  Point size) {
    const device::DcId dc = canvas.dc();
    AlphaBuffer background(dc, size.x, size.y);
    AlphaBuffer foreground(dc, size.x, size.y);
    if (!background.is_valid() || !foreground.is_valid())
        return;
    device::bit_blt(background.dc(), 0, 0, size.x, size.y, dc, origin.x, origin.y, device::Rop::SrcCopy);
    background.set_alpha(0xFF);
    render_foreground(foreground, rep, g, dc);
    background.blend_from(foreground);
    background.set_alpha(0);  // screen pixels keep their top byte 0
    device::bit_blt(dc, origin.x, origin.y, size.x, size.y, background.dc(), 0, 0, device::Rop::SrcCopy);
}

}  // namespace

void Picture::draw(Canvas& canvas, Point origin, Point size) const {
    const PictureRep* rep = get_rep();
    if (rep == nullptr || !rep->is_loaded() || size.x <= 0 || size.y <= 0)
        return;
    const NinePartGeometry g = geometry_of(*this);
    if (rep->has_alpha_mask()) {
        draw_blended(canvas, *rep, g, origin, size);
        return;
    }
    HDCSelector image(canvas.dc(), rep->image());
    HDCSelector mask(canvas.dc(), rep->mask());
    draw_nine_part({canvas.dc(), image.dc(), mask.dc(), device::Rop::SrcCopy}, origin,
                   {origin.x + size.x, origin.y + size.y}, g, rep->scale());
}

}  // namespace skinner
