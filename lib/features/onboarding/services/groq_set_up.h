#pragma once

#include <QString>
#include <qcoro/qcorotask.h>

namespace quillora {

class SettingsService;

// What one accepted Groq key sets up: the key itself (sealed like every key), Groq as the
// language-model provider with its main model, and Groq's Whisper for transcription.
class GroqSetUp {
public:
    static inline const QString llmModel = QStringLiteral("openai/gpt-oss-120b");
    static inline const QString transcriptionModel = QStringLiteral("whisper-large-v3");

    // Five writes, in order, each awaited; the first failure ends it.
    static QCoro::Task<void> store(SettingsService& settings, QString key);
};

}  // namespace quillora
