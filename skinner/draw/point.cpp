/*
 * Scales points through double arithmetic and drops each fraction toward zero, so -3 times 0.5
 * gives -1.
 */
#include "skinner/draw/point.h"

namespace skinner {

Point scale_point(Point point, double factor) {
    return {int(double(point.x) * factor), int(double(point.y) * factor)};
}

Point divide_point(Point point, double divisor) {
    const double inverse = 1.0 / divisor;
    return {int(double(point.x) * inverse), int(double(point.y) * inverse)};
}

}  // namespace skinner
