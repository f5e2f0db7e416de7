#pragma once

#include <QStringList>
#include <functional>
#include <gtest/gtest.h>

#include "l10n/l10n.h"
#include "l10n/l10n_delegate.h"

namespace quillora::test {

// An error told by its cause: in every language, none of the `causes` causes falls
// through to a text that says nothing, to "unknown error" or to the English `logText` it
// carries, and two causes never share a text. `shown` gives cause `i`'s text in `texts`.
inline void expectOwnTextPerCause(int causes, const QString& logText,
                                  const std::function<QString(int i, const L10n& texts)>& shown) {
    for (const QString& code : L10nDelegate::supportedLocales()) {
        const L10n texts = lookupL10n(code);
        QStringList seen;
        for (int i = 0; i < causes; ++i) {
            const QString text = shown(i, texts);
            EXPECT_FALSE(text.isEmpty()) << code.toStdString() << " cause " << i;
            EXPECT_NE(text, texts.unknownError()) << code.toStdString() << " cause " << i;
            EXPECT_NE(text, logText) << code.toStdString() << " cause " << i;
            EXPECT_FALSE(seen.contains(text)) << code.toStdString() << " cause " << i << ": " << text.toStdString();
            seen << text;
        }
    }
}

}  // namespace quillora::test
