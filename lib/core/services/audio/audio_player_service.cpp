/*
 * Passes playback commands on to a platform player that it owns and turns that player's signals
 * and exceptions into signals of its own. Position and duration go straight from signal to signal,
 * while play state passes through the cached `playing_`. A file has to be loaded with `setFile`
 * before `playCurrentFile` has something to play. Once `dispose` has released the player, each
 * command returns early.
 */
#include "core/services/audio/audio_player_service.h"

#include <QFileInfo>
#include <exception>

#include "core/services/audio/qt_audio_player_platform.h"
#include "core/utils/exception_text.h"
#include "core/utils/logger.h"
#include "core/services/audio/player_error_text.h"

namespace quillora {

namespace {

void print(const QString& message) { Logger::print(QStringLiteral("[AudioPlayer] ") + message); }


}  // namespace

AudioPlayerService::AudioPlayerService(std::unique_ptr<AudioPlayerPlatform> player, QObject* parent)
    : QObject(parent), player_(player ? std::move(player) : std::make_unique<QtAudioPlayerPlatform>()) {
    connect(player_.get(), &AudioPlayerPlatform::positionChanged, this, &AudioPlayerService::onPositionChanged);
    connect(player_.get(), &AudioPlayerPlatform::durationChanged, this, &AudioPlayerService::onDurationChanged);
    connect(player_.get(), &AudioPlayerPlatform::playerStateChanged, this, &AudioPlayerService::onPlayerState);
}

AudioPlayerService::~AudioPlayerService() { dispose(); }

void AudioPlayerService::dispose() {
    if (!player_) return;
    // Disconnecting before the reset keeps signals emitted during the player's destruction from
    // reaching this object.
    player_->disconnect(this);
    player_.reset();
}

void AudioPlayerService::publishPlaying(bool playing) {
    playing_ = playing;
    Q_EMIT playingStream(playing);
}

void AudioPlayerService::publishError(const QString& error) {
    print(QStringLiteral("ERROR: ") + error);
    Q_EMIT errorStream(error);
}

// A repeated state is dropped, but completion always publishes a stop. With `playing_` true, an
// event of (false, true) emits `playingStream(false)`, then `onPlayerComplete`, then
// `playingStream(false)` again, so listeners must tolerate duplicates.
void AudioPlayerService::onPlayerState(bool playing, bool completed) {
    if (playing != playing_) publishPlaying(playing);
    if (completed) {
        Q_EMIT onPlayerComplete();
        publishPlaying(false);
    }
}

QCoro::Task<bool> AudioPlayerService::setFile(QString filePath) {
    print(QStringLiteral("setFile() called - path: ") + filePath);
    // Checked before the player, so a missing file is reported even after `dispose`. A directory
    // fails here too.
    if (!QFileInfo(filePath).isFile()) {
        publishError(PlayerErrorText::fileNotFound(filePath));
        co_return false;
    }
    if (!player_) co_return false;
    std::exception_ptr failure;
    try {
        co_await player_->load(filePath);
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        publishError(PlayerErrorText::loadFailed(exceptionText(failure)));
        co_return false;
    }
    co_return true;
}

QCoro::Task<void> AudioPlayerService::playCurrentFile() {
    if (!player_) co_return;
    std::exception_ptr failure;
    try {
        co_await player_->play();
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        publishError(PlayerErrorText::playFailed(exceptionText(failure)));
        co_return;
    }
    // Reached only when the player accepted the call; listeners may already have been told by the
    // player's own state signal.
    publishPlaying(true);
}

QCoro::Task<void> AudioPlayerService::pause() {
    if (!player_) co_return;
    co_await player_->pause();
    publishPlaying(false);
}

QCoro::Task<void> AudioPlayerService::stop() {
    if (!player_) co_return;
    co_await player_->stop();
    publishPlaying(false);
}

QCoro::Task<void> AudioPlayerService::seek(std::chrono::milliseconds position) {
    if (!player_) co_return;
    co_await player_->seek(position);
}

}  // namespace quillora
