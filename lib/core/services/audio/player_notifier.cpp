/*
 * Keeps one playback state in step with the player service and passes the screens' commands to
 * that service. Service signals and the commands' own results both become a set of changes, which
 * update() merges into the state and announces with `stateChanged`. The commands are coroutines
 * that catch their failures and print them, so callers may drop the returned task.
 */
#include "core/services/audio/player_notifier.h"

#include <exception>

#include "core/utils/exception_text.h"
#include "core/utils/logger.h"
#include "core/services/audio/audio_player_service.h"

namespace quillora {

namespace {

void print(const QString& message) { Logger::print(QStringLiteral("[PlayerNotifier] ") + message); }


}  // namespace

PlayerNotifier::PlayerNotifier(AudioPlayerService& service, QObject* parent) : QObject(parent), service_(service) {
    subscriptions_ << connect(&service_, &AudioPlayerService::onPositionChanged, this,
                              [this](std::chrono::milliseconds p) {
                                  // While the duration is unknown every position shows as zero.
                                  PlayerStateChanges changes;
                                  // The position is capped at the duration: with 10000 ms known, a
                                  // reported 10020 shows as 10000.
                                  changes.position = state_.duration < p ? state_.duration : p;
                                  update(changes);
                              });
    subscriptions_ << connect(&service_, &AudioPlayerService::onDurationChanged, this,
                              [this](std::chrono::milliseconds d) {
                                  PlayerStateChanges changes;
                                  changes.duration = d;
                                  update(changes);
                              });
    subscriptions_ << connect(&service_, &AudioPlayerService::playingStream, this,
                              [this](bool playing) {
                                  PlayerStateChanges changes;
                                  changes.isPlaying = playing;
                                  update(changes);
                              });
    subscriptions_ << connect(&service_, &AudioPlayerService::onPlayerComplete, this, [this] {
        print(QStringLiteral("Playback completed, resetting position"));
        // The note id is left alone, so the next toggle of this note takes the resume branch and
        // plays the loaded file again.
        PlayerStateChanges changes;
        changes.isPlaying = false;
        changes.position = std::chrono::milliseconds(0);
        update(changes);
    });
    subscriptions_ << connect(&service_, &AudioPlayerService::errorStream, this, [this](const QString& error) {
        print(QStringLiteral("Error received: ") + error);
        PlayerStateChanges changes;
        changes.lastError = error;
        update(changes);
    });
}

PlayerNotifier::~PlayerNotifier() {
    // Cuts the service off while the members still exist; QObject's own destructor would do so
    // only after `state_` is gone.
    for (const auto& connection : subscriptions_) disconnect(connection);
}

void PlayerNotifier::update(const PlayerStateChanges& changes) {
    const PlayerState next = state_.copyWith(changes);
    // An equal state emits nothing, so repeated positions or a second stop() do not make the views
    // read again.
    if (next == state_) return;
    state_ = next;
    Q_EMIT stateChanged();
}

QCoro::Task<void> PlayerNotifier::togglePlayback(QString noteId, QString audioPath) {
    // Kept as an exception_ptr, so that exceptions not derived from std::exception reach the log
    // as well.
    std::exception_ptr failure;
    try {
        if (state_.currentlyPlayingId == noteId) {
            // `isPlaying` follows the service's signals and is not set here, so the state changes
            // once the service reports it.
            if (state_.isPlaying) co_await service_.pause();
            else co_await service_.playCurrentFile();
        } else {
            // The old note is stopped before the id changes, and the id changes before the load,
            // so that what the service reports while loading is shown under the new note.
            co_await service_.stop();
            PlayerStateChanges changes;
            changes.currentlyPlayingId = noteId;
            changes.position = std::chrono::milliseconds(0);
            update(changes);
            // A file that cannot be loaded has already reported why; playing it would
            // only claim a playback that never starts.
            const bool loaded = co_await service_.setFile(audioPath);
            if (loaded) {
                co_await service_.seek(std::chrono::milliseconds(0));
                co_await service_.playCurrentFile();
            } else {
                // Nothing is loaded: the next tap must try the file again, not "resume" it.
                PlayerStateChanges unloaded;
                // An empty `currentlyPlayingId` means "keep" to copyWith, so removing the id takes
                // this switch.
                unloaded.clearCurrentlyPlaying = true;
                update(unloaded);
            }
        }
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) print(QStringLiteral("Error toggling playback: ") + exceptionText(failure));
}

QCoro::Task<void> PlayerNotifier::preloadForNote(QString noteId, QString audioPath) {
    // Loading replaces the service's current file, which would cut off a note that is playing.
    if (state_.isPlaying) co_return;
    // This note is already loaded with its duration known, so there is nothing to learn from a
    // second load.
    if (state_.currentlyPlayingId == noteId && state_.duration.count() != 0) co_return;
    std::exception_ptr failure;
    try {
        co_await service_.setFile(audioPath);
        PlayerStateChanges changes;
        changes.currentlyPlayingId = noteId;
        changes.position = std::chrono::milliseconds(0);
        update(changes);
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) print(QStringLiteral("Error preloading: ") + exceptionText(failure));
}

QCoro::Task<void> PlayerNotifier::seek(std::chrono::milliseconds position) {
    try {
        co_await service_.seek(position);
    } catch (const std::exception& e) {
        print(QStringLiteral("Error seeking: ") + QString::fromUtf8(e.what()));
    }
}

QCoro::Task<void> PlayerNotifier::stop() {
    try {
        co_await service_.stop();
    } catch (const std::exception& e) {
        print(QStringLiteral("Error stopping: ") + QString::fromUtf8(e.what()));
    }
    // Reached after a failed stop too: the screens show nothing loaded either way. The duration
    // keeps its last value.
    PlayerStateChanges changes;
    changes.isPlaying = false;
    changes.position = std::chrono::milliseconds(0);
    changes.clearCurrentlyPlaying = true;
    update(changes);
}

double PlayerNotifier::getProgressForNote(const QString& noteId) const {
    // The state describes the loaded note only, so another note's row must not show its progress.
    return state_.currentlyPlayingId == noteId ? state_.progress() : 0.0;
}

void PlayerNotifier::clearError() {
    PlayerStateChanges changes;
    // An error outlasts later playback and stop(); this switch is what removes it.
    changes.clearError = true;
    update(changes);
}

}  // namespace quillora
