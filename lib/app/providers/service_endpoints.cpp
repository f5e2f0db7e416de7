/*
 * Fills the service addresses from the settings rows, which load fetches in one query. An address
 * without an accepted row keeps the value it had, while the plain-text fields are overwritten on
 * every load.
 */
#include "app/providers/service_endpoints.h"

#include "core/database/app_database.h"
#include "core/network/secure_address.h"

namespace quillora {

std::optional<QUrl> ServiceEndpoints::parse(const QString& text, bool webSocket) {
    return SecureAddress::parse(text, webSocket ? SecureAddress::Kind::webSocket : SecureAddress::Kind::web);
}

// The task resumes after the query and writes into this object, so the object must outlive it.
QCoro::Task<void> ServiceEndpoints::load(AppDatabase& database) {
    const QMap<QString, QString> rows = co_await database.getAllSettings();
    using Kind = SecureAddress::Kind;
    // Each row is read once, so a refused one is logged once.
    const auto apply = [&rows](const QString& key, std::initializer_list<QUrl*> targets, Kind kind = Kind::web) {
        if (const auto url = SecureAddress::fromSetting(rows, key, kind))
            for (QUrl* target : targets) *target = *url;
    };
    // One row can feed two clients: an accepted address here moves both speech to text and the
    // language model to it.
    apply(openAiKey, {&speechToText.openAiBaseUrl, &llm.openai});
    apply(groqKey, {&speechToText.groqBaseUrl, &llm.groq});
    apply(elevenLabsKey, {&speechToText.elevenLabsBaseUrl});
    apply(elevenLabsRealtimeKey, {&elevenLabsRealtime}, Kind::webSocket);
    apply(anthropicKey, {&llm.anthropic});
    apply(geminiKey, {&llm.gemini});
    apply(whisperModelsKey, {&whisperModels});
    // A missing row gives an empty string here, not the earlier value.
    whisperLibraryPath = rows.value(whisperLibraryKey).trimmed();
    apply(demoDatabaseKey, {&demoDatabase});
    parakeet = ParakeetEndpoints::fromSettings(rows);
    apply(BackendConfig::urlKey, {&backend.url});
    backend.anonKey = rows.value(BackendConfig::anonKeyKey).trimmed();
}

}  // namespace quillora
