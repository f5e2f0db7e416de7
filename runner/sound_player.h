#pragma once

#include <memory>
#include <string>

namespace quillora {

// Plays the notification sound without waiting for it to end.
class SoundPlayer {
public:
    virtual ~SoundPlayer() = default;
    // An empty path stops any sound and beeps (true); a file that cannot be played
    // beeps and answers false.
    virtual bool play(const std::string& utf8Path) = 0;

    static std::unique_ptr<SoundPlayer> create();
};

}  // namespace quillora
