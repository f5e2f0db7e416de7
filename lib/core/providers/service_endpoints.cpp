/*
 * Overlays usable addresses from the settings rows on the defaults already in the struct. load
 * fetches all rows first, then passes addresses through parse, which gives none for unusable text,
 * so a bad or absent row leaves its default in place. The struct must stay alive until the load
 * task finishes.
 */
#include "core/providers/service_endpoints.h"

#include "core/database/app_database.h"

namespace quillora {

std::optional<QUrl> ServiceEndpoints::parse(const QString& text, bool webSocket) {
    const QUrl url(text.trimmed(), QUrl::StrictMode);
    // The host test catches text such as "localhost:8080", which parses with "localhost" as its
    // scheme and no host.
    if (!url.isValid() || url.host().isEmpty()) return std::nullopt;
    const QString scheme = url.scheme().toLower();
    const bool allowed = webSocket ? (scheme == QLatin1String("ws") || scheme == QLatin1String("wss"))
                                   : (scheme == QLatin1String("http") || scheme == QLatin1String("https"));
    if (!allowed) return std::nullopt;
    return url;
}

QCoro::Task<void> ServiceEndpoints::load(AppDatabase& database) {
    const QMap<QString, QString> rows = co_await database.getAllSettings();
    const auto apply = [&rows](const QString& key, QUrl& target, bool webSocket = false) {
        if (const auto url = parse(rows.value(key), webSocket)) target = *url;
    };
    apply(openAiKey, speechToText.openAiBaseUrl);
    apply(openAiKey, llm.openai);
    apply(groqKey, speechToText.groqBaseUrl);
    apply(groqKey, llm.groq);
    apply(elevenLabsKey, speechToText.elevenLabsBaseUrl);
    apply(elevenLabsRealtimeKey, elevenLabsRealtime, true);
    apply(anthropicKey, llm.anthropic);
    apply(geminiKey, llm.gemini);
    apply(whisperModelsKey, whisperModels);
    // A file path has no scheme to check, so it is assigned directly; an absent row makes it
    // empty.
    whisperLibraryPath = rows.value(whisperLibraryKey).trimmed();
    apply(demoDatabaseKey, demoDatabase);
    parakeet = ParakeetEndpoints::fromSettings(rows);
    apply(BackendConfig::urlKey, backend.url);
    backend.anonKey = rows.value(BackendConfig::anonKeyKey).trimmed();
}

}  // namespace quillora
