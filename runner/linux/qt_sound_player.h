#pragma once

#include <QSoundEffect>
#include <memory>

#include "sound_player.h"

namespace quillora {

// Plays WAV files through Qt Multimedia; the beep is the platform's (QApplication::beep).
class QtSoundPlayer : public SoundPlayer {
public:
    bool play(const std::string& utf8Path) override;

private:
    std::unique_ptr<QSoundEffect> effect_;
};

}  // namespace quillora
