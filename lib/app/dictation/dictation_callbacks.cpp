/*
 * Carries one dictation from the hotkey to the note: start() runs the recorder and writes a
 * journal entry, stop() ends the recording and hands its file to the saver, discard() ends it and
 * drops the file. path_ and startedAt_ describe the current recording across these calls, which
 * therefore must not overlap. A recording given up in any of the three goes through forget(), so
 * that no journal entry makes the next start pick it up. Failures are told as a desktop
 * notification first, then through the window's callback.
 */
#include "app/dictation/dictation_callbacks.h"

#include <QFileInfo>

#include "app/dictation/dictation_journal.h"
#include "app/dictation/quick_note_saver.h"
#include "core/utils/exception_text.h"
#include "core/services/settings/settings_service.h"
#include "core/utils/logger.h"
#include "core/services/audio/audio_recorder_service.h"
#include "core/services/audio/recording_file.h"
#include "core/utils/trace_marks.h"
#include "l10n/l10n_delegate.h"
#include "core/failure_texts/recorder_failure_text.h"
#include "core/failure_texts/shown_error_text.h"

namespace quillora {

DictationCallbacks::DictationCallbacks(AudioRecorderService& recorder, SettingsService& settings, QuickNoteSaver& saver,
                                       Notify notify, ErrorCallbackSource errorCallback, Clock clock,
                                       PrepareUpload prepareUpload)
    : recorder_(recorder),
      settings_(settings),
      saver_(saver),
      notify_(std::move(notify)),
      errorCallback_(std::move(errorCallback)),
      clock_(std::move(clock)),
      prepareUpload_(std::move(prepareUpload)) {}

QCoro::Task<std::optional<QString>> DictationCallbacks::_startRecorder() {
    const std::optional<QString> id = co_await settings_.getAudioInputDeviceId();
    std::optional<AudioInputDevice> device;
    // A missing or empty id leaves the device unset, so the recorder gets no particular choice; an
    // id stored without a label still counts, with an empty label.
    if (id && !id->isEmpty()) {
        const std::optional<QString> label = co_await settings_.getAudioInputDeviceLabel();
        device = AudioInputDevice{*id, label.value_or(QString())};
    }
    const std::optional<QString> path = co_await recorder_.startRecording(device, true);
    co_return path;
}

QCoro::Task<std::optional<bool>> DictationCallbacks::start() {
    Logger::print(QStringLiteral("[DESKTOP] Starting recording from hotkey"));
    // C++ allows no co_await inside a catch block, so the handler only stores what happened in
    // these two, and the stopping and telling follow after it.
    std::optional<QString> failure;
    std::optional<QString> startedHalfway;
    // Cleared first, so that a path found in the handler can only come from this start and not
    // from an earlier recording.
    path_.reset();
    try {
        path_ = co_await _startRecorder();
        if (path_) {
            startedAt_ = now();
            // An unwritten journal does not stop the dictation; only its recovery after a crash is
            // lost.
            if (!DictationJournal::begin({*path_, *startedAt_}))
                Logger::print(QStringLiteral("[DESKTOP] The recording's journal could not be written"));
            Logger::print(QStringLiteral("[DESKTOP] Recording started: ") + *path_);
            // Still inside the try: an exception from here undoes the recording that has just
            // started.
            if (prepareUpload_) prepareUpload_();
            co_return true;
        }
        startedAt_.reset();
        // No path and no named failure ends quietly with false; the user is told only when the
        // recorder gives a cause.
        if (!recorder_.lastFailure) co_return false;
        Logger::print(QStringLiteral("[DESKTOP] Recording not started: ") + recorder_.lastError.value_or(QString()));
        failure = recorderFailureText(texts(), *recorder_.lastFailure);
    } catch (...) {
        // Empty when _startRecorder() itself threw; set when something after it did, and then
        // there is a running recorder to stop.
        startedHalfway = path_;
        path_.reset();
        startedAt_.reset();
        failure = loggedErrorText(texts(), std::current_exception(), QStringLiteral("[DESKTOP] Recording start"));
    }
    if (startedHalfway) {
        // The user is told the start failed: the recorder that did start is stopped, and
        // its file and journal go, so that the next start finishes nothing.
        try {
            co_await recorder_.stopRecording();
        } catch (...) {
            Logger::print(QStringLiteral("[DESKTOP] Stopping a recording whose start failed: ") +
                          exceptionText(std::current_exception()));
        }
        // Done even when stopping failed, since the user is told that there is no recording.
        forget(*startedHalfway);
    }
    co_await showRecordingFailure(*failure);
    co_return false;
}

QCoro::Task<std::optional<QString>> DictationCallbacks::stop() {
    Logger::print(QStringLiteral("[DESKTOP] Stopping recording from hotkey"));
    // An exception here reaches the caller before path_ and startedAt_ are cleared, so they still
    // describe the recording.
    const std::optional<QString> path = co_await recorder_.stopRecording();
    TraceMarks::mark("stop: recorder stopped");
    // Zero without a known start, and also when the clock was set back meanwhile: from 12:00:10 to
    // 12:00:07 is -3000 ms and becomes 0.
    const qint64 durationMs = startedAt_ ? std::max<qint64>(0, startedAt_->msecsTo(now())) : 0;
    // Kept past the reset, so that the file can still be forgotten when the recorder returns no
    // path.
    const std::optional<QString> started = path_;
    path_.reset();
    startedAt_.reset();
    // QFileInfo gives size 0 for a file that does not exist, so a missing file counts as empty
    // too.
    const bool emptyFile = path && QFileInfo(*path).size() == 0;
    if (!path || emptyFile) {
        // Too short or not finished: no recording, and nothing to finish at the next start.
        for (const std::optional<QString>& file : {started, path})
            if (file) forget(*file);
        // The recorder's own cause wins; an empty file without one becomes noAudio. With no path
        // and no cause nothing is shown and the result is simply empty.
        std::optional<RecorderFailure> cause = recorder_.lastFailure;
        if (!cause && emptyFile) cause = RecorderFailure::noAudio;
        if (cause) {
            Logger::print(QStringLiteral("[DESKTOP] Recording failed: ") + recorder_.lastError.value_or(QString()));
            // Lost otherwise: a failure with no desktop notification service goes to the window.
            const QString shown = recorderFailureText(texts(), *cause);
            co_await showRecordingFailure(shown);
        }
        co_return std::nullopt;
    }
    // Whole seconds, cut and not rounded: 4999 ms is printed as 4s.
    Logger::print(QStringLiteral("[DESKTOP] Recording stopped: ") + *path + QStringLiteral(" (duration: ") +
                  QString::number(durationMs / 1000) + QStringLiteral("s)"));
    auto saving = saver_.save(*path, durationMs);
    const QuickNoteSaver::Saved saved = co_await saving;
    if (saved.outcome == AutoTranscribeResult::noEngine || saved.outcome == AutoTranscribeResult::noApiKey) {
        // Kept, but nothing will fill it in or paste it: said so, with the way to the settings.
        const L10n t = texts();
        const bool noKey = saved.outcome == AutoTranscribeResult::noApiKey;
        const QString title = noKey ? t.autoTranscribeMissingKey() : t.transcriptionNotConfigured();
        auto telling = tell(title, t.savedWithoutTranscription());
        co_await telling;
    }
    co_return saved.queuedId;
}

QCoro::Task<void> DictationCallbacks::discard() {
    Logger::print(QStringLiteral("[DESKTOP] Discarding recording from hotkey"));
    // The state is cleared before the await, so no current recording is reported while the
    // recorder is still stopping. The copy lets the file be forgotten even if stopping throws.
    const std::optional<QString> started = path_;
    path_.reset();
    startedAt_.reset();
    std::optional<QString> path;
    try {
        path = co_await recorder_.stopRecording();
    } catch (...) {
        Logger::print(QStringLiteral("[DESKTOP] Stopping a discarded recording failed: ") +
                      exceptionText(std::current_exception()));
    }
    for (const std::optional<QString>& file : {started, path})
        if (file) forget(*file);
}

void DictationCallbacks::forget(const QString& path) {
    if (!RecordingFile::discard(path)) Logger::print(QStringLiteral("[DESKTOP] A discarded recording stays: ") + path);
    // Ended even when the file could not be removed, so that the next start does not finish a
    // recording the user threw away.
    DictationJournal::end(path);
}

L10n DictationCallbacks::texts() const { return texts_ ? texts_() : lookupL10n(QStringLiteral("en")); }

QCoro::Task<void> DictationCallbacks::showRecordingFailure(QString message) {
    auto telling = tell(texts().recordingFailedTitle(), std::move(message));
    co_await telling;
}

QCoro::Task<void> DictationCallbacks::tell(QString title, QString message) {
    bool shown = false;
    try {
        if (notify_) {
            co_await notify_(title, message);
            // Set only once the notification's task has ended without throwing; with no notify_ it
            // stays false and the window's callback is tried.
            shown = true;
        }
    } catch (...) {
        Logger::print(QStringLiteral("[DESKTOP] No desktop notification for the failure: ") +
                      exceptionText(std::current_exception()));
        shown = false;
    }
    if (shown) co_return;
    // Asked for at each failure and not stored, so a callback that the window sets later is found.
    const ErrorCallback callback = errorCallback_ ? errorCallback_() : ErrorCallback();
    if (callback) callback(title, message);
    else Logger::print(QStringLiteral("[DESKTOP] The failure could not be shown: ") + message);
}

}  // namespace quillora
