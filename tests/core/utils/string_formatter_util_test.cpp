/*
 * Checks how byte counts are written on both sides of the points where the unit changes.
 */
#include "core/utils/string_formatter_util.h"

#include <gtest/gtest.h>

using quillora::StringFormatterUtil;

TEST(StringFormatterUtil, FormatsBytesAtEachUnitBoundary) {
    // The unit is chosen before rounding: 1048575 is one byte short of 1 MB, so it stays in KB and
    // rounds up to 1024.0.
    const std::pair<qint64, const char*> cases[] = {
        {0, "0 B"},           {1023, "1023 B"},          {1024, "1.0 KB"},   {1536, "1.5 KB"},
        {1048575, "1024.0 KB"}, {1048576, "1.0 MB"},     {1073741823, "1024.0 MB"},
        {1073741824, "1.0 GB"}, {5LL * 1073741824 + 107374183, "5.1 GB"},
    };
    for (const auto& [bytes, text] : cases) EXPECT_EQ(StringFormatterUtil::formatBytes(bytes).toStdString(), text);
}
