#pragma once

#include <QObject>
#include <QString>
#include <chrono>
#include <qcoro/qcorotask.h>

namespace quillora {

// The platform's player of local audio files. Operations throw std::runtime_error when
// the player refuses them; events arrive on the UI loop as signals.
class AudioPlayerPlatform : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    ~AudioPlayerPlatform() override = default;

    // Completes once the file is ready to play; throws when it cannot be loaded.
    virtual QCoro::Task<void> load(QString path) = 0;
    virtual QCoro::Task<void> play() = 0;
    virtual QCoro::Task<void> pause() = 0;
    virtual QCoro::Task<void> stop() = 0;
    virtual QCoro::Task<void> seek(std::chrono::milliseconds position) = 0;

Q_SIGNALS:
    void positionChanged(std::chrono::milliseconds position);
    // Only known durations are reported.
    void durationChanged(std::chrono::milliseconds duration);
    // `completed`: the end of the file was reached.
    void playerStateChanged(bool playing, bool completed);
};

}  // namespace quillora
