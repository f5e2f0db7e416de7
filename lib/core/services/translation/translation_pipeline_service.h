#pragma once

#include <QString>
#include <functional>
#include <optional>
#include <qcoro/qcorotask.h>

#include "core/services/translation/translation_turn_result.h"

namespace quillora {

class AudioTranscriber;
class LLMService;

// One spoken turn of the interpreter: speech to text, the recognised text handed to the
// screen at once, then its translation into the other party's language.
class TranslationPipelineService {
public:
    // The recognised text and the language speech-to-text reported, before translating.
    using PartialCallback = std::function<void(const QString& text, const std::optional<QString>& detectedLanguage)>;

    TranslationPipelineService(AudioTranscriber& transcription, LLMService& llm);

    // Never fails: every outcome, also a failed step, is a result. `sourceLanguage` is a
    // code or "auto" for speech-to-text and the source of the translation.
    QCoro::Task<TranslationTurnResult> translateTurn(QString audioPath, PartialCallback onPartial,
                                                     std::optional<QString> sourceLanguage, QString targetLanguage);

private:
    AudioTranscriber& _transcription;
    LLMService& _llm;
};

}  // namespace quillora
