#pragma once
// Helpers for screen points: any type with integer members x and y (the device layer's point, the
// skin engine's) works with them.
#include <algorithm>
#include <string>

template <class Point>
Point point_max(const Point& a, const Point& b) {
    Point result = a;
    result.x = std::max(a.x, b.x);
    result.y = std::max(a.y, b.y);
    return result;
}

template <class Point>
Point point_min(const Point& a, const Point& b) {
    Point result = a;
    result.x = std::min(a.x, b.x);
    result.y = std::min(a.y, b.y);
    return result;
}

// Appends x, a blank and y in decimal; always true.
template <class Point>
bool point_to_text(std::string& out, const Point& point) {
    out += std::to_string(point.x);
    out += ' ';
    out += std::to_string(point.y);
    return true;
}
