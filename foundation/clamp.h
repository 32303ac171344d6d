#pragma once
// low when value < low, high when value > high, else value (also when low > high, unlike std::clamp,
// which makes that undefined).
namespace liba {

inline double clamp(double value, double low, double high) {
    if (value < low) {
        return low;
    }
    if (value > high) {
        return high;
    }
    return value;
}

}  // namespace liba
