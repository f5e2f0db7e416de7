// The player's English errors as the user reads them, in the interface's language.
#include <gtest/gtest.h>

#include "core/services/audio/player_error_text.h"
#include "l10n/l10n_delegate.h"

namespace quillora::test {
namespace {

// The path the user gave is shown; the platform's English detail of a failed load or play
// is told by its kind, and stays in the log.
TEST(PlayerErrorTextTest, EachKindOfErrorIsToldInTheLanguage) {
    const QString path = QStringLiteral("/home/ana/recordings/quillora_1.m4a");
    for (const char* code : {"en", "de", "ja"}) {
        SCOPED_TRACE(code);
        const L10n t = lookupL10n(QString::fromLatin1(code));
        const QList<std::pair<QString, QString>> cases{
            {PlayerErrorText::fileNotFound(path), t.playerFileNotFound(path)},
            {PlayerErrorText::loadFailed("bad header"), t.errorPlayback(t.playerOpenFailed())},
            {PlayerErrorText::playFailed("no output"), t.errorPlayback(t.playerPlayFailed())},
            // A text of no known form is still a playback error, of no known cause.
            {QStringLiteral("device lost"), t.errorPlayback(t.unknownError())},
        };
        for (const auto& [error, shown] : cases) {
            const QString told = PlayerErrorText::localized(error, t);
            EXPECT_EQ(told, shown) << error.toStdString();
            for (const char* detail : {"bad header", "no output", "device lost"})
                EXPECT_FALSE(told.contains(QString::fromLatin1(detail))) << error.toStdString();
        }
    }
    EXPECT_NE(lookupL10n("de").playerFileNotFound(path), lookupL10n("en").playerFileNotFound(path));
    EXPECT_NE(lookupL10n("de").playerOpenFailed(), lookupL10n("en").playerOpenFailed());
    EXPECT_NE(lookupL10n("en").playerOpenFailed(), lookupL10n("en").playerPlayFailed());
}

}  // namespace
}  // namespace quillora::test
