// The player's English errors as the user reads them, in the interface's language.
#include <gtest/gtest.h>

#include "features/notes/services/player_error_text.h"
#include "l10n/l10n_delegate.h"

namespace quillora::test {
namespace {

TEST(PlayerErrorTextTest, EachKindOfErrorIsToldInTheLanguageWithItsDetail) {
    const QString path = QStringLiteral("/home/ana/recordings/quillora_1.m4a");
    for (const char* code : {"en", "de", "ja"}) {
        SCOPED_TRACE(code);
        const L10n t = lookupL10n(QString::fromLatin1(code));
        const QList<std::pair<QString, QString>> cases{
            {PlayerErrorText::fileNotFound(path), t.playerFileNotFound(path)},
            {PlayerErrorText::loadFailed("bad header"), t.errorPlayback("bad header")},
            {PlayerErrorText::playFailed("no output"), t.errorPlayback("no output")},
            // A text of no known form is still a playback error, told whole.
            {QStringLiteral("device lost"), t.errorPlayback("device lost")},
        };
        for (const auto& [error, shown] : cases) EXPECT_EQ(PlayerErrorText::localized(error, t), shown) << error.toStdString();
    }
    EXPECT_NE(lookupL10n("de").playerFileNotFound(path), lookupL10n("en").playerFileNotFound(path));
}

}  // namespace
}  // namespace quillora::test
