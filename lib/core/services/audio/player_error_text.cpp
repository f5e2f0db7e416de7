/*
 * Builds the player's English error texts from fixed prefixes and recognises them again by those
 * prefixes to choose the translated text.
 */
#include "core/services/audio/player_error_text.h"

#include "l10n/l10n.h"

namespace quillora {

namespace {
// These prefixes are also the keys localized() tests, so none may become the beginning of another.
const QString kFileNotFound = QStringLiteral("Audio file not found: ");
const QString kLoadFailed = QStringLiteral("Failed to set audio file: ");
const QString kPlayFailed = QStringLiteral("Failed to play: ");
}  // namespace

QString PlayerErrorText::fileNotFound(const QString& path) { return kFileNotFound + path; }

QString PlayerErrorText::loadFailed(const QString& detail) { return kLoadFailed + detail; }

QString PlayerErrorText::playFailed(const QString& detail) { return kPlayFailed + detail; }

QString PlayerErrorText::localized(const QString& error, const L10n& texts) {
    // What follows the prefix is the path: "Audio file not found: /a/b.m4a" passes "/a/b.m4a" to
    // the translation.
    if (error.startsWith(kFileNotFound)) return texts.playerFileNotFound(error.mid(kFileNotFound.size()));
    // The platform's detail is English and stays in the log; the user is told the kind.
    if (error.startsWith(kLoadFailed)) return texts.errorPlayback(texts.playerOpenFailed());
    if (error.startsWith(kPlayFailed)) return texts.errorPlayback(texts.playerPlayFailed());
    return texts.errorPlayback(texts.unknownError());
}

}  // namespace quillora
