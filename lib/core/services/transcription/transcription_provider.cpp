/*
 * Maps transcription engines to their stored names and back through one table, and tells cloud
 * engines from local ones.
 */
#include "core/services/transcription/transcription_provider.h"

#include <array>

namespace quillora {

namespace {

struct ProviderName {
    TranscriptionProvider provider;
    const char* name;
};

// A new engine needs a row here and a larger array size; without the row it would be stored as
// "none" and its name would not be recognised.
constexpr std::array<ProviderName, 6> kNames{{
    {TranscriptionProvider::none, "none"},
    {TranscriptionProvider::openai, "openai"},
    {TranscriptionProvider::elevenlabs, "elevenlabs"},
    {TranscriptionProvider::groq, "groq"},
    {TranscriptionProvider::whisperLocal, "whisperLocal"},
    {TranscriptionProvider::parakeetLocal, "parakeetLocal"},
}};

}  // namespace

QString transcriptionProviderName(TranscriptionProvider provider) {
    for (const auto& entry : kNames)
        if (entry.provider == provider) return QString::fromLatin1(entry.name);
    return QStringLiteral("none");
}

std::optional<TranscriptionProvider> transcriptionProviderFromName(const QString& name) {
    // Case-sensitive, so "OpenAI" finds nothing.
    for (const auto& entry : kNames)
        if (name == QLatin1String(entry.name)) return entry.provider;
    return std::nullopt;
}

// Lists the cloud engines by hand, so a new one counts as not cloud until added.
bool isCloudTranscriptionProvider(TranscriptionProvider provider) {
    return provider == TranscriptionProvider::openai || provider == TranscriptionProvider::elevenlabs ||
           provider == TranscriptionProvider::groq;
}

}  // namespace quillora
