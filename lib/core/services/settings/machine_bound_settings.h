#pragma once

#include <QMap>
#include <QString>
#include <QStringList>

namespace quillora {

// The settings rows that belong to this machine, not to the user's data: the hosts it
// connects to, the native library it loads and the digest of the runtime it trusts. A
// store that comes from elsewhere (a backup, a download, the sample database) never sets
// them; the readers of these rows take their keys from here, so a row added for a new
// host is carried over with the others.
struct MachineBoundSettings {
    static inline const QString openAiBaseUrl = QStringLiteral("openai_base_url");
    static inline const QString groqBaseUrl = QStringLiteral("groq_base_url");
    static inline const QString elevenLabsBaseUrl = QStringLiteral("elevenlabs_base_url");
    static inline const QString elevenLabsRealtimeUrl = QStringLiteral("elevenlabs_realtime_url");
    static inline const QString anthropicBaseUrl = QStringLiteral("anthropic_base_url");
    static inline const QString geminiBaseUrl = QStringLiteral("gemini_base_url");
    static inline const QString whisperModelsBaseUrl = QStringLiteral("whisper_models_base_url");
    static inline const QString whisperLibraryPath = QStringLiteral("whisper_library_path");
    static inline const QString demoDatabaseUrl = QStringLiteral("demo_database_url");
    static inline const QString backendUrl = QStringLiteral("backend_url");
    static inline const QString backendAnonKey = QStringLiteral("backend_anon_key");
    static inline const QString parakeetDownloadHost = QStringLiteral("parakeet_download_host");
    static inline const QString parakeetReleaseOwner = QStringLiteral("parakeet_release_owner");
    static inline const QString parakeetRuntimeSha256 = QStringLiteral("parakeet_runtime_sha256");

    // Every one of them.
    static const QStringList& keys();
    static bool contains(const QString& key) { return keys().contains(key); }
    // The machine-bound rows among `rows`.
    static QMap<QString, QString> of(const QMap<QString, QString>& rows);
};

}  // namespace quillora
