#include "features/onboarding/services/groq_set_up.h"

#include "core/services/settings/settings_service.h"
#include "core/services/transcription/transcription_provider.h"

namespace quillora {

QCoro::Task<void> GroqSetUp::store(SettingsService& settings, QString key) {
    // g++ 12 mishandles temporaries inside a co_await expression: each write is started
    // in a statement of its own.
    auto storingKey = settings.setGroqApiKey(key);
    co_await storingKey;
    auto storingProvider = settings.setLlmProvider(QStringLiteral("groq"));
    co_await storingProvider;
    auto storingModel = settings.setLlmModel(llmModel);
    co_await storingModel;
    auto storingTranscription = settings.setTranscriptionProvider(TranscriptionProvider::groq);
    co_await storingTranscription;
    auto storingGroqModel = settings.setGroqModel(transcriptionModel);
    co_await storingGroqModel;
}

}  // namespace quillora
