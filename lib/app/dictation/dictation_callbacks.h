#pragma once

#include <QDateTime>
#include <QString>
#include <functional>
#include <optional>
#include <qcoro/qcorotask.h>

#include "l10n/l10n.h"

namespace quillora {

class AudioRecorderService;
class QuickNoteSaver;
class SettingsService;

// The two callbacks start-up hands the desktop service: start a recording on the chosen
// input device (streaming to the realtime engine where that engine is chosen), and stop
// it, save the Scratchpad note and queue it. The desktop service never calls them
// concurrently; they share the path and start time of the current recording.
class DictationCallbacks {
public:
    using Clock = std::function<QDateTime()>;
    // The catalogue of the interface's language at the moment a failure is told.
    using Texts = std::function<L10n()>;
    // Shows a desktop notification; throws when none can be shown.
    using Notify = std::function<QCoro::Task<void>(QString title, QString body)>;
    // The window's error callback as the home screen set it, if it did.
    using ErrorCallback = std::function<void(const QString& title, const QString& message)>;
    using ErrorCallbackSource = std::function<ErrorCallback()>;
    // Readies what the upload after the recording needs (the engine's connection) while
    // the user still speaks.
    using PrepareUpload = std::function<void()>;

    DictationCallbacks(AudioRecorderService& recorder, SettingsService& settings, QuickNoteSaver& saver, Notify notify,
                       ErrorCallbackSource errorCallback = {}, Clock clock = {}, PrepareUpload prepareUpload = {});

    // True when a recording started; never throws.
    QCoro::Task<std::optional<bool>> start();
    // The id of the note queued, none when nothing was; failures of the recorder or the
    // store reach the caller (a note already saved stays). A note kept without a job
    // because no engine can transcribe it is told like a failure.
    QCoro::Task<std::optional<QString>> stop();
    // Stops a recording that is thrown away (silent, muted): its file and its journal go
    // with it, so the next start finds nothing to finish. Never throws.
    QCoro::Task<void> discard();
    // A desktop notification, or the window's error callback when none can be shown; its
    // title in the interface's language (English until the interface says which).
    QCoro::Task<void> showRecordingFailure(QString message);
    void setTexts(Texts texts) { texts_ = std::move(texts); }

    std::optional<QString> currentPath() const { return path_; }
    std::optional<QDateTime> startedAt() const { return startedAt_; }

private:
    QCoro::Task<std::optional<QString>> _startRecorder();
    // A desktop notification, or the window's error callback when none can be shown.
    QCoro::Task<void> tell(QString title, QString message);
    QDateTime now() const { return clock_ ? clock_() : QDateTime::currentDateTime(); }
    L10n texts() const;
    // Nothing of the recording at `path` stays behind: neither its file nor its journal.
    static void forget(const QString& path);

    AudioRecorderService& recorder_;
    SettingsService& settings_;
    QuickNoteSaver& saver_;
    Notify notify_;
    Texts texts_;
    ErrorCallbackSource errorCallback_;
    Clock clock_;
    PrepareUpload prepareUpload_;
    std::optional<QString> path_;
    std::optional<QDateTime> startedAt_;
};

}  // namespace quillora
