#pragma once

#include <QStringList>
#include <optional>
#include <qcoro/qcorosignal.h>
#include <stdexcept>

#include "core/services/audio/audio_player_platform.h"

namespace quillora::test {

// A player that does what it is told and reports events only when the test sends them.
class FakeAudioPlayerPlatform : public AudioPlayerPlatform {
    Q_OBJECT
public:
    QCoro::Task<void> load(QString path) override {
        calls << "load " + path;
        if (failLoad) throw std::runtime_error(failLoad->toStdString());
        loaded = path;
        co_return;
    }
    QCoro::Task<void> play() override {
        calls << QStringLiteral("play");
        if (failPlay) throw std::runtime_error(failPlay->toStdString());
        co_return;
    }
    QCoro::Task<void> pause() override {
        calls << QStringLiteral("pause");
        co_return;
    }
    QCoro::Task<void> stop() override {
        calls << QStringLiteral("stop");
        if (holdStop) co_await qCoro(this, &FakeAudioPlayerPlatform::stopReleased);
    }
    QCoro::Task<void> seek(std::chrono::milliseconds position) override {
        calls << QStringLiteral("seek %1").arg(position.count());
        co_return;
    }

    void sendPosition(int ms) { Q_EMIT positionChanged(std::chrono::milliseconds(ms)); }
    void sendDuration(int ms) { Q_EMIT durationChanged(std::chrono::milliseconds(ms)); }
    void sendState(bool playing, bool completed = false) { Q_EMIT playerStateChanged(playing, completed); }
    // Ends a stop held by `holdStop`.
    void releaseStop() { Q_EMIT stopReleased(); }

    std::optional<QString> failLoad;
    std::optional<QString> failPlay;
    // Set: a stop ends only at `releaseStop`, as a device that takes its time to stop.
    bool holdStop = false;
    QString loaded;
    QStringList calls;

Q_SIGNALS:
    void stopReleased();
};

}  // namespace quillora::test
