#pragma once

#include <QString>
#include <optional>

namespace quillora {

// The engines a transcription can run on, in their stored order. The name is what the
// settings store under `transcription_provider` and what a note keeps as its provider.
enum class TranscriptionProvider { none, openai, elevenlabs, groq, whisperLocal, parakeetLocal };

QString transcriptionProviderName(TranscriptionProvider provider);
// The provider of that exact name, or nothing for an unknown name.
std::optional<TranscriptionProvider> transcriptionProviderFromName(const QString& name);
bool isCloudTranscriptionProvider(TranscriptionProvider provider);

}  // namespace quillora
