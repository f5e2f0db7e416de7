#pragma once

#include <QString>
#include <QUrl>
#include <qcoro/qcorotask.h>

#include "core/services/llm/llm_endpoints.h"
#include "core/services/settings/machine_bound_settings.h"
#include "core/services/sync/backend_config.h"
#include "core/services/transcription/parakeet/parakeet_endpoints.h"
#include "core/services/transcription/speech_to_text_endpoints.h"

namespace quillora {

class AppDatabase;

// The hosts of the outside services. Each is a machine-bound settings row (the real host
// when the row is absent or does not hold an allowed address: https, or http to this
// machine; wss, or ws to this machine), read once at start-up, so a gateway or a test
// server can be set before the program starts.
struct ServiceEndpoints {
    static inline const QString& openAiKey = MachineBoundSettings::openAiBaseUrl;
    static inline const QString& groqKey = MachineBoundSettings::groqBaseUrl;
    static inline const QString& elevenLabsKey = MachineBoundSettings::elevenLabsBaseUrl;
    static inline const QString& elevenLabsRealtimeKey = MachineBoundSettings::elevenLabsRealtimeUrl;
    static inline const QString& anthropicKey = MachineBoundSettings::anthropicBaseUrl;
    static inline const QString& geminiKey = MachineBoundSettings::geminiBaseUrl;
    // The hub host and owner account below which the Whisper model repository lies.
    static inline const QString& whisperModelsKey = MachineBoundSettings::whisperModelsBaseUrl;
    // A whisper.cpp shared library to use instead of the one beside the program.
    static inline const QString& whisperLibraryKey = MachineBoundSettings::whisperLibraryPath;
    // The sample database the first-run pages offer to import.
    static inline const QString& demoDatabaseKey = MachineBoundSettings::demoDatabaseUrl;

    SpeechToTextEndpoints speechToText;
    QUrl elevenLabsRealtime{QStringLiteral("wss://api.elevenlabs.io")};
    LLMEndpoints llm;
    QUrl whisperModels{QStringLiteral("https://huggingface.co/ggerganov")};
    QString whisperLibraryPath;
    QUrl demoDatabase{QStringLiteral("https://raw.githubusercontent.com/quillora-samples/demo-data/main/quillora_demo.db")};
    ParakeetEndpoints parakeet;
    // No backend unless both its rows are set: sync then stays offline.
    BackendConfig backend;

    // Replaces each host that has a usable row.
    QCoro::Task<void> load(AppDatabase& database);
    // The address in `text`, or none when it is not an absolute address that SecureAddress
    // allows (of the web socket schemes with `webSocket`).
    static std::optional<QUrl> parse(const QString& text, bool webSocket);
};

}  // namespace quillora
