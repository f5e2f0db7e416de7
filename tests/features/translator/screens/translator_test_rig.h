/*
 * Stands in for the recorder, pipeline, speech and clipboard that a TranslatorController calls, so
 * it runs without microphone or network. dependencies() fills the struct with lambdas bound to
 * this one rig, while settings, database and texts come from the caller. A turn passes through
 * startRecording, which writes a file, stopRecording, which hands over its path, and
 * translateTurn, which uses up the next scripted answer. Tests set the plain fields beforehand and
 * read the counters and lists afterwards. The lambdas keep the rig's address, so it must stay in
 * place for as long as they can be called.
 */
#pragma once

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>
#include <qcoro/qcorotimer.h>

#include "core/database/daos/conversations_dao.h"
#include "core/services/settings/settings_test_fixture.h"
#include "features/translator/screens/translator_controller.h"
#include "l10n/l10n_scope.h"
#include "support/await_task.h"

namespace quillora::test {

// What the interpreter is wired to in its tests: a recorder that writes real files, a
// pipeline that answers each turn from a script, and records of speech and clipboard.
struct TranslatorRig {
    struct Answer {
        QString heard;  // the partial callback gets it when not blank
        std::optional<QString> detected;
        QString translation;
        std::optional<QString> error;
        int delayMs = 0;
    };
    struct PipelineCall {
        QString path;
        std::optional<QString> source;
        QString target;
    };

    QTemporaryDir recordings;
    int started = 0;
    int stopped = 0;
    bool refuse = false;
    std::optional<QString> recorderError;
    // Set by a start and emptied by a stop, so a second stop in a row returns nullopt.
    std::optional<QString> current;
    QList<Answer> answers;
    QList<PipelineCall> calls;
    QList<QPair<QString, QString>> spoken;
    int speechStops = 0;
    // What the voice answers: false as a voice service that refused (a 404) makes it.
    bool speechWorks = true;
    QStringList clipboard;

    TranslatorController::Dependencies dependencies(SettingsService& settings, ConversationsDao& dao, L10nScope& scope) {
        TranslatorController::Dependencies d;
        d.settings = &settings;
        d.conversations = &dao;
        d.startRecording = [this]() -> QCoro::Task<std::optional<QString>> {
            ++started;
            if (refuse) co_return std::nullopt;
            // The number counts refused starts too: after one refusal the next file is turn_2.m4a.
            const QString path = recordings.filePath(QStringLiteral("turn_%1.m4a").arg(started));
            QFile file(path);
            file.open(QIODevice::WriteOnly);
            file.write("audio");
            current = path;
            co_return path;
        };
        d.stopRecording = [this]() -> QCoro::Task<std::optional<QString>> {
            ++stopped;
            auto path = current;
            current.reset();
            co_return path;
        };
        d.recorderError = [this] { return recorderError; };
        d.translateTurn = [this](QString path, TranslationPipelineService::PartialCallback onPartial,
                                 std::optional<QString> source, QString target) -> QCoro::Task<TranslationTurnResult> {
            calls.append(PipelineCall{path, source, target});
            // With the script used up, a turn still succeeds, with empty texts and no error.
            const Answer a = answers.isEmpty() ? Answer{} : answers.takeFirst();
            // Comes before the delay, so the heard text is out while the turn is still running.
            if (!a.heard.trimmed().isEmpty()) onPartial(a.heard.trimmed(), a.detected);
            if (a.delayMs > 0) {
                QTimer timer;
                timer.setSingleShot(true);
                timer.start(a.delayMs);
                co_await timer;
            }
            TranslationTurnResult r;
            r.recognisedText = a.heard.trimmed();
            r.translatedText = a.translation;
            r.error = a.error;
            // A failed turn reports no language, even if the partial callback was given one.
            if (!a.error) r.detectedLanguage = a.detected;
            co_return r;
        };
        d.speak = [this](QString text, QString language) -> QCoro::Task<bool> {
            spoken.append({text, language});
            co_return speechWorks;
        };
        d.stopSpeaking = [this] { ++speechStops; };
        d.setClipboard = [this](QString text) { clipboard.append(text); };
        d.texts = [&scope]() -> const L10n& { return scope.current(); };
        return d;
    }

    int filesOnDisk() const { return int(QDir(recordings.path()).entryList(QDir::Files).size()); }
};

}  // namespace quillora::test
