#pragma once

#include "core/utils/life_guard.h"
#include <QObject>
#include <QPointer>
#include <QTimer>

namespace quillora {

class AudioRecorderPlatform;

// A running microphone level test: the recorder's level every 100 ms until it ends.
class MicrophoneLevelTestSession : public QObject {
    Q_OBJECT
public:
    MicrophoneLevelTestSession(AudioRecorderPlatform* recorder, QObject* parent = nullptr);

    bool isEnded() const { return ended_; }
    // Stops the readings and emits `ended` (once).
    void end();

Q_SIGNALS:
    // Current and highest level in dBFS.
    void amplitude(double current, double max);
    void ended();

private:
    QPointer<AudioRecorderPlatform> recorder_;
    QTimer timer_;
    bool ended_ = false;
    // Last: ends the tokens of work still under way before the other members go.
    LifeGuard guard_;
};

}  // namespace quillora
