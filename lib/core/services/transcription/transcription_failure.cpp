/*
 * Converts a transcription failure to the text stored with a job and back again. Both directions
 * use one table of cause names and argument counts, so a cause can be stored and read only if it
 * has a row there. Reading is strict: a text that does not fit the table exactly yields nothing.
 */
#include "core/services/transcription/transcription_failure.h"

#include <QJsonArray>
#include <QJsonDocument>

namespace quillora {

namespace {

using Cause = TranscriptionFailure::Cause;

// `arguments` is the exact number the cause takes, not counting its name.
struct CauseForm {
    Cause cause;
    QLatin1String name;
    qsizetype arguments;
};

// The names are stored with failed jobs: a name must never change its meaning.
constexpr CauseForm kForms[] = {
    {Cause::audioFileMissing, QLatin1String("audioFileMissing"), 1},
    {Cause::recordingEmpty, QLatin1String("recordingEmpty"), 0},
    {Cause::apiKeyMissing, QLatin1String("apiKeyMissing"), 1},
    {Cause::providerError, QLatin1String("providerError"), 2},
    {Cause::connectionFailed, QLatin1String("connectionFailed"), 1},
    {Cause::engineUnavailable, QLatin1String("engineUnavailable"), 1},
    {Cause::engineFailed, QLatin1String("engineFailed"), 2},
    {Cause::whisperModelNotChosen, QLatin1String("whisperModelNotChosen"), 0},
    {Cause::whisperModelNotFound, QLatin1String("whisperModelNotFound"), 1},
    {Cause::whisperOutOfMemory, QLatin1String("whisperOutOfMemory"), 0},
    {Cause::audioFormatUnreadable, QLatin1String("audioFormatUnreadable"), 0},
    {Cause::parakeetFailed, QLatin1String("parakeetFailed"), 2},
};

// Sets a payload apart from plain messages and "code:" texts; stored payloads begin with it, so
// changing it would make them unreadable.
const QLatin1String kPrefix("failure:");

const CauseForm* formOf(Cause cause) {
    for (const CauseForm& form : kForms)
        if (form.cause == cause) return &form;
    return nullptr;
}

const CauseForm* formNamed(const QString& name) {
    for (const CauseForm& form : kForms)
        if (form.name == name) return &form;
    return nullptr;
}

}  // namespace

// For example, connectionFailed with "timed out" gives failure:["connectionFailed","timed out"].
// The argument count is not checked here, so whoever builds the failure must match the table.
QString TranscriptionFailure::payload() const {
    const CauseForm* form = formOf(cause);
    // `described` has no row in the table and ends here.
    if (!form) return {};
    QJsonArray items{QString(form->name)};
    for (const QString& argument : arguments) items.append(argument);
    return kPrefix + QString::fromUtf8(QJsonDocument(items).toJson(QJsonDocument::Compact));
}

std::optional<TranscriptionFailure> TranscriptionFailure::fromPayload(const QString& payload) {
    if (!payload.startsWith(kPrefix)) return std::nullopt;
    const QJsonDocument document = QJsonDocument::fromJson(payload.mid(kPrefix.size()).toUtf8());
    if (!document.isArray() || document.array().isEmpty()) return std::nullopt;
    const QJsonArray items = document.array();
    const CauseForm* form = formNamed(items.first().toString());
    // The first item is the name, hence the minus one: ["providerError","Groq"] carries one
    // argument where two are due and is refused.
    if (!form || items.size() - 1 != form->arguments) return std::nullopt;
    TranscriptionFailure failure{form->cause, {}};
    for (qsizetype i = 1; i < items.size(); ++i) {
        if (!items.at(i).isString()) return std::nullopt;
        failure.arguments << items.at(i).toString();
    }
    return failure;
}

}  // namespace quillora
