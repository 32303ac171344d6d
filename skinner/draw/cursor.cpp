/*
 * Turns a cursor name from the skin into a system shape by searching a fixed table, and shows that
 * shape on request. The lookup only stores the result; the screen changes when apply is called.
 */
#include "skinner/draw/cursor.h"

namespace skinner {
namespace {

struct NamedCursor {
    std::wstring_view name;
    device::CursorShape shape;
};

constexpr NamedCursor kCursors[] = {
    {L"ARROW", device::CursorShape::Arrow},     {L"HAND", device::CursorShape::Hand},
    {L"IBEAM", device::CursorShape::IBeam},     {L"SIZENESW", device::CursorShape::SizeNESW},
    {L"SIZENS", device::CursorShape::SizeNS},   {L"SIZENWSE", device::CursorShape::SizeNWSE},
    {L"SIZEWE", device::CursorShape::SizeWE},   {L"WAIT", device::CursorShape::Wait},
    {L"SIZEALL", device::CursorShape::SizeAll}, {L"NO", device::CursorShape::No},
    {L"HELP", device::CursorShape::Help},       {L"APPSTARTING", device::CursorShape::AppStarting},
};

}  // namespace

bool Cursor::from_text(std::wstring_view text) {
    for (const NamedCursor& c : kCursors) {
        if (c.name == text) {
            m_shape = c.shape;
            return true;
        }
    }
    // A failed lookup also drops the shape found by an earlier call, so apply then shows the
    // arrow.
    m_shape.reset();
    return false;
}

void Cursor::apply() const {
    device::set_cursor(m_shape.value_or(device::CursorShape::Arrow));
}

}  // namespace skinner
