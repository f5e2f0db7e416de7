#include "core/utils/whole_number.h"

#include <cmath>

namespace quillora {

std::optional<qint64> WholeNumber::of(double value, qint64 min, qint64 max) {
    if (!std::isfinite(value) || std::trunc(value) != value) return std::nullopt;
    // 2^63 is exact as a double while qint64's largest value is not: compare against the
    // exact bound so that nothing at or past 2^63 reaches the conversion.
    constexpr double twoTo63 = 9223372036854775808.0;
    if (value < -twoTo63 || value >= twoTo63) return std::nullopt;
    const auto whole = static_cast<qint64>(value);
    if (whole < min || whole > max) return std::nullopt;
    return whole;
}

}  // namespace quillora
