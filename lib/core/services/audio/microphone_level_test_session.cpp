/*
 * Polls the recorder's level on a timer and passes the readings on as a signal until end() is
 * called or the recorder is gone.
 */
#include "core/services/audio/microphone_level_test_session.h"

#include "core/services/audio/audio_recorder_platform.h"

namespace quillora {

MicrophoneLevelTestSession::MicrophoneLevelTestSession(AudioRecorderPlatform* recorder, QObject* parent)
    : QObject(parent), recorder_(recorder) {
    timer_.setInterval(100);
    connect(&timer_, &QTimer::timeout, this, [this]() -> QCoro::Task<void> {
        const LifeToken alive = guard_.token();
        if (!recorder_) co_return;
        const double current = co_await recorder_->currentAmplitude();
        // The session may be destroyed during the wait, so `alive` is tested before a member is
        // read.
        if (!alive || ended_ || !recorder_) co_return;
        Q_EMIT amplitude(current, recorder_->maxAmplitude());
    });
    timer_.start();
}

void MicrophoneLevelTestSession::end() {
    if (ended_) return;
    // Set before `ended` is emitted: a slot that calls end() again returns at once.
    ended_ = true;
    timer_.stop();
    Q_EMIT ended();
}

}  // namespace quillora
