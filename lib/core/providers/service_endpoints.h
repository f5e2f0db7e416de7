#pragma once

#include <QString>
#include <QUrl>
#include <qcoro/qcorotask.h>

#include "core/services/llm/llm_endpoints.h"
#include "core/services/sync/backend_config.h"
#include "core/services/transcription/parakeet/parakeet_endpoints.h"
#include "core/services/transcription/speech_to_text_endpoints.h"

namespace quillora {

class AppDatabase;

// The hosts of the outside services. Each is a row of the settings table (the real host
// when the row is absent or does not hold an http(s) or ws(s) address), read once at
// start-up, so a gateway or a test server can be set before the program starts.
struct ServiceEndpoints {
    static inline const QString openAiKey = QStringLiteral("openai_base_url");
    static inline const QString groqKey = QStringLiteral("groq_base_url");
    static inline const QString elevenLabsKey = QStringLiteral("elevenlabs_base_url");
    static inline const QString elevenLabsRealtimeKey = QStringLiteral("elevenlabs_realtime_url");
    static inline const QString anthropicKey = QStringLiteral("anthropic_base_url");
    static inline const QString geminiKey = QStringLiteral("gemini_base_url");
    // The hub host and owner account below which the Whisper model repository lies.
    static inline const QString whisperModelsKey = QStringLiteral("whisper_models_base_url");
    // A whisper.cpp shared library to use instead of the one beside the program.
    static inline const QString whisperLibraryKey = QStringLiteral("whisper_library_path");
    // The sample database the first-run pages offer to import.
    static inline const QString demoDatabaseKey = QStringLiteral("demo_database_url");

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
    // The address in `text`, or none when it is not an absolute address of an allowed scheme.
    static std::optional<QUrl> parse(const QString& text, bool webSocket);
};

}  // namespace quillora
