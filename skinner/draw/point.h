#pragma once
// Points and alignments as the skin engine passes them around, and the two point helpers that scale
// skin coordinates. Alignments keep the skin file's values.
#include "device/base/geometry.h"

namespace skinner {

using Point = device::Point;

enum class HAlignment { Left = 0, Center = 1, Right = 2 };
enum class VAlignment { Top = 0, VCenter = 1, Bottom = 2 };

// Each coordinate as a double times the factor, truncated toward zero.
Point scale_point(Point point, double factor);
// Each coordinate times 1 / divisor, truncated toward zero (half a size with 2.0).
Point divide_point(Point point, double divisor);

}  // namespace skinner
