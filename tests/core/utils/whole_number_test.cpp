/*
 * Checks the conversion of a double to a 64-bit integer, which gives a value just for finite
 * numbers without a fraction that lie between the two bounds, the bounds included.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "core/utils/whole_number.h"

namespace quillora::test {
namespace {

TEST(WholeNumber, OnlyFiniteWholeNumbersWithinTheRange) {
    constexpr qint64 lowest = std::numeric_limits<qint64>::min();
    // This is 2^63 - 1, which no double can hold: converted to double it becomes 2^63. A plain
    // comparison as doubles would therefore let 2^63 through, which is why the cases sit on both
    // sides of that point. The lowest value, -2^63, is a double exactly.
    constexpr qint64 highest = std::numeric_limits<qint64>::max();
    struct Case {
        double value;
        qint64 min;
        qint64 max;
        std::optional<qint64> expected;
    };
    const Case cases[] = {
        {0, lowest, highest, 0},
        {-7, lowest, highest, -7},
        {9007199254740993.0, lowest, highest, 9007199254740992},  // the double nearest to it
        {-9223372036854775808.0, lowest, highest, lowest},
        {9223372036854775808.0, lowest, highest, std::nullopt},  // 2^63: one past the largest
        {9223372036854774784.0, lowest, highest, 9223372036854774784},  // the largest double below 2^63
        {-9223372036854777856.0, lowest, highest, std::nullopt},  // the next double below -2^63
        {1e300, lowest, highest, std::nullopt},
        {-1e300, lowest, highest, std::nullopt},
        {INFINITY, lowest, highest, std::nullopt},
        {NAN, lowest, highest, std::nullopt},
        {1.5, lowest, highest, std::nullopt},
        {-0.5, lowest, highest, std::nullopt},
        {2147483647, 0, 2147483647, 2147483647},
        {2147483648.0, 0, 2147483647, std::nullopt},
        {-1, 0, 2147483647, std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(WholeNumber::of(c.value, c.min, c.max), c.expected) << c.value;
}

}  // namespace
}  // namespace quillora::test
