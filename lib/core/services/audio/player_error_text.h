#pragma once

#include <QString>

namespace quillora {

class L10n;

// The player's errors: the service writes them in English for its log and for
// `PlayerState.lastError`; a screen shows them in the interface's language. Both sides
// build and read them here, so that a changed wording cannot split them.
class PlayerErrorText {
public:
    static QString fileNotFound(const QString& path);
    static QString loadFailed(const QString& detail);
    static QString playFailed(const QString& detail);

    // The error as the user reads it, by its kind; a text of unknown form is shown as an
    // unknown playback error.
    static QString localized(const QString& error, const L10n& texts);
};

}  // namespace quillora
