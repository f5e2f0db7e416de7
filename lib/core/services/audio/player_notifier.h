#pragma once

#include <QMetaObject>
#include <QObject>
#include <QString>
#include <chrono>
#include <qcoro/qcorotask.h>

#include "core/services/audio/player_state.h"

namespace quillora {

class AudioPlayerService;

// Holds the application's one `PlayerState` (one note plays at a time) and offers the
// operations the screens call. Nothing fails towards the screens: player problems land
// in `lastError`, other failures are printed.
class PlayerNotifier : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString currentlyPlayingId READ currentlyPlayingIdText NOTIFY stateChanged)
    Q_PROPERTY(bool isPlaying READ isPlaying NOTIFY stateChanged)
    Q_PROPERTY(qint64 positionMs READ positionMs NOTIFY stateChanged)
    Q_PROPERTY(qint64 durationMs READ durationMs NOTIFY stateChanged)
    Q_PROPERTY(QString lastError READ lastErrorText NOTIFY stateChanged)
    // Of the loaded note.
    Q_PROPERTY(double progress READ progress NOTIFY stateChanged)
public:
    explicit PlayerNotifier(AudioPlayerService& service, QObject* parent = nullptr);
    ~PlayerNotifier() override;

    const PlayerState& state() const { return state_; }

    // The loaded note pauses or resumes; another note stops the current one and plays from zero.
    QCoro::Task<void> togglePlayback(QString noteId, QString audioPath);
    // Loads a note to learn its duration, only while nothing plays.
    QCoro::Task<void> preloadForNote(QString noteId, QString audioPath);
    QCoro::Task<void> seek(std::chrono::milliseconds position);
    QCoro::Task<void> stop();
    // 0 unless that note is the loaded one.
    Q_INVOKABLE double getProgressForNote(const QString& noteId) const;
    Q_INVOKABLE void clearError();

    // For the views, which cannot await.
    Q_INVOKABLE void toggle(const QString& noteId, const QString& audioPath) { togglePlayback(noteId, audioPath); }
    Q_INVOKABLE void preload(const QString& noteId, const QString& audioPath) { preloadForNote(noteId, audioPath); }
    Q_INVOKABLE void seekTo(qint64 positionMs) { seek(std::chrono::milliseconds(positionMs)); }
    Q_INVOKABLE void stopPlayback() { stop(); }

    QString currentlyPlayingIdText() const { return state_.currentlyPlayingId.value_or(QString()); }
    bool isPlaying() const { return state_.isPlaying; }
    qint64 positionMs() const { return state_.position.count(); }
    qint64 durationMs() const { return state_.duration.count(); }
    QString lastErrorText() const { return state_.lastError.value_or(QString()); }
    double progress() const { return state_.progress(); }

Q_SIGNALS:
    void stateChanged();

private:
    void update(const PlayerStateChanges& changes);

    AudioPlayerService& service_;
    PlayerState state_;
    QList<QMetaObject::Connection> subscriptions_;
};

}  // namespace quillora
