/*
 * Plays one sound file at a time, stopping the previous one first, and falls back to the system
 * beep. An empty path asks for the beep and succeeds; an unreadable file beeps but answers false.
 */
#include "linux/qt_sound_player.h"

#include <QApplication>
#include <QFileInfo>
#include <QUrl>
#include <cstdio>

namespace quillora {

std::unique_ptr<SoundPlayer> SoundPlayer::create() { return std::make_unique<QtSoundPlayer>(); }

bool QtSoundPlayer::play(const std::string& utf8Path) {
    if (effect_) effect_->stop();
    if (utf8Path.empty()) {
        QApplication::beep();
        return true;
    }
    const QFileInfo file(QString::fromStdString(utf8Path));
    if (!file.isFile() || !file.isReadable()) {
        std::fprintf(stderr, "[HOTKEY] Failed to play sound. Error: cannot read the file\n");
        QApplication::beep();
        return false;
    }
    // A new effect per file: QSoundEffect loads asynchronously and keeps its source.
    effect_ = std::make_unique<QSoundEffect>();
    effect_->setSource(QUrl::fromLocalFile(file.absoluteFilePath()));
    effect_->play();
    // Loading continues after the return, so true means only that playback was requested.
    return true;
}

}  // namespace quillora
