#pragma once

#include <QString>
#include <chrono>
#include <optional>

namespace quillora {

// The fields copyWith may change; empty ones keep their value. The two switches set the
// note id or the error to none whatever else is given.
struct PlayerStateChanges {
    std::optional<QString> currentlyPlayingId;
    std::optional<bool> isPlaying;
    std::optional<std::chrono::milliseconds> position;
    std::optional<std::chrono::milliseconds> duration;
    std::optional<QString> lastError;
    bool clearCurrentlyPlaying = false;
    bool clearError = false;
};

// The one playback state of the application; a new value replaces the old one on every
// change. The note stays loaded after a preload, while paused and after the end.
struct PlayerState {
    std::optional<QString> currentlyPlayingId;
    bool isPlaying = false;
    std::chrono::milliseconds position{0};
    std::chrono::milliseconds duration{0};
    std::optional<QString> lastError;

    PlayerState copyWith(const PlayerStateChanges& changes) const {
        PlayerState next = *this;
        if (changes.currentlyPlayingId) next.currentlyPlayingId = changes.currentlyPlayingId;
        if (changes.isPlaying) next.isPlaying = *changes.isPlaying;
        if (changes.position) next.position = *changes.position;
        if (changes.duration) next.duration = *changes.duration;
        if (changes.lastError) next.lastError = changes.lastError;
        if (changes.clearCurrentlyPlaying) next.currentlyPlayingId.reset();
        if (changes.clearError) next.lastError.reset();
        return next;
    }

    // Position over duration in whole milliseconds; 0 while the duration is unknown.
    double progress() const {
        return duration.count() == 0 ? 0.0 : double(position.count()) / double(duration.count());
    }

    bool operator==(const PlayerState&) const = default;
};

}  // namespace quillora
