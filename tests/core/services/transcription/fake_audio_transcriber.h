#pragma once

#include "core/services/transcription/audio_transcriber.h"
#include "core/services/transcription/transcription_exception.h"

#include <QHash>
#include <QObject>
#include <QStringList>
#include <QCoro/QCoroSignal>
#include <exception>

namespace quillora::test {

// Answers per audio path: a text (default "text of <file>"), nothing, or a failure.
// Paths in `held` wait until release() is called, so tests can queue behind a running job.
class FakeAudioTranscriber : public QObject, public AudioTranscriber {
    Q_OBJECT
public:
    QHash<QString, QString> texts;
    QHash<QString, std::exception_ptr> failures;
    QSet<QString> answerNone;
    QSet<QString> held;
    QStringList calls;
    QStringList languages;
    int running = 0;
    int maxRunning = 0;

    // Lets held calls go on, also those that have not arrived yet.
    void release() {
        held.clear();
        emit released();
    }

    QCoro::Task<std::optional<TranscriptionResult>> transcribe(QString audioPath, std::optional<QString> language, bool,
                                                               bool) override {
        calls.append(audioPath);
        languages.append(language.value_or(QStringLiteral("<none>")));
        ++running;
        maxRunning = std::max(maxRunning, running);
        if (held.contains(audioPath)) co_await qCoro(this, &FakeAudioTranscriber::released);
        --running;
        if (failures.contains(audioPath)) std::rethrow_exception(failures.value(audioPath));
        if (answerNone.contains(audioPath)) co_return std::nullopt;
        const QString text = texts.value(audioPath, QStringLiteral("text of ") + audioPath.section('/', -1));
        co_return TranscriptionResult{text, language.value_or(QString()), 1, TranscriptionProvider::openai, false};
    }

signals:
    void released();
};

}  // namespace quillora::test
