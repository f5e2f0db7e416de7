// The figures under the progress bar in the user's language.
#include "features/settings/utils/transfer_progress_text.h"

#include <gtest/gtest.h>

namespace quillora::test {

// Rounding down keeps 100% for finished work: 999 of 1000 is 99.9 and shows as 99%. German sets a
// no-break space before the sign, and with a total of 0 there is no percentage, so the text is
// empty.
TEST(TransferProgressText, PercentIsRoundedDownInTheLanguagesOwnForm) {
    using Unit = TransferProgress::Unit;
    const struct {
        TransferProgress progress;
        const char* language;
        QString percent;
    } cases[] = {
        {{42, 100}, "en", "42%"},
        {{42, 100}, "de", QStringLiteral("42\u00A0%")},
        {{42, 100}, "hu", "42%"},
        {{999, 1000}, "en", "99%"},  // not yet done
        {{1000, 1000}, "de", QStringLiteral("100\u00A0%")},
        {{0, 3, Unit::items}, "en", "0%"},
        {{500, 0}, "en", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(TransferProgressText::percent(c.progress, c.language), c.percent)
            << c.progress.done << "/" << c.progress.total << " " << c.language;
}

TEST(TransferProgressText, AmountNamesBytesOrItemsOfTheTotal) {
    using Unit = TransferProgress::Unit;
    // One megabyte is 1048576 bytes here. In whole numbers 3 * mib / 10 is 314572, so 12 * mib
    // plus that prints as 12.3 MB.
    const qint64 mib = 1 << 20;
    // Without a total, bytes are still shown by themselves once some have arrived. Items without a
    // total give an empty text, as do zero bytes.
    const struct {
        TransferProgress progress;
        const char* language;
        QString amount;
    } cases[] = {
        {{12 * mib + 3 * mib / 10, 40 * mib}, "en", "12.3 MB / 40.0 MB"},
        {{12 * mib + 3 * mib / 10, 40 * mib}, "de", "12,3 MB / 40,0 MB"},
        {{3, 12, Unit::items}, "hu", "3 / 12"},
        {{3 * mib / 2, 0}, "en", "1.5 MB"},   // a download without an announced length
        {{1, 5}, "fr", "1 octet / 5 octets"},  // below a kilobyte the byte word agrees with its count
        {{1, 0}, "de", "1 Byte"},
        {{1, 2 * mib}, "en", "1 byte / 2.0 MB"},
        {{0, 0}, "en", ""},
        {{4, 0, Unit::items}, "en", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(TransferProgressText::amount(c.progress, c.language), c.amount)
            << c.progress.done << "/" << c.progress.total << " " << c.language;
}

}  // namespace quillora::test
