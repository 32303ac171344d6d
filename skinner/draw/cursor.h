#pragma once
// A mouse cursor chosen by its name in the skin: one of the system's shapes, or none (the default
// arrow). Copies share the shape; system cursors are never destroyed.
#include <optional>
#include <string_view>

#include "device/gdi/cursor.h"

namespace skinner {

class Cursor {
  public:
    Cursor() = default;

    // The shape whose name equals the whole text, exactly and case-sensitively ("HAND", not "hand").
    // False, and none, for any other text.
    bool from_text(std::wstring_view text);
    // Shows the shape, or the arrow when there is none.
    void apply() const;
    std::optional<device::CursorShape> shape() const { return m_shape; }

  private:
    std::optional<device::CursorShape> m_shape;
};

}  // namespace skinner
