/*
 * Runs one turn in two awaited steps, transcription and then translation, and folds each outcome
 * into a TranslationTurnResult. The recognised text goes out through the callback between the
 * steps, so it can be shown while the translation is still under way. The prefixes "STT: " and
 * "Translate: " in the error tell which step gave up.
 */
#include "core/services/translation/translation_pipeline_service.h"

#include "core/services/llm_service.h"
#include "core/services/transcription/audio_transcriber.h"
#include "core/services/transcription/transcription_exception.h"
#include "core/utils/logger.h"

namespace quillora {

namespace {

const Logger kLog(QStringLiteral("TranslatePipe"));

// Leaves translatedText and detectedLanguage unset, so a failed turn carries no language even when
// one was detected.
TranslationTurnResult failedTurn(QString recognised, QString error) {
    TranslationTurnResult result;
    result.recognisedText = std::move(recognised);
    result.error = std::move(error);
    return result;
}

}  // namespace

TranslationPipelineService::TranslationPipelineService(AudioTranscriber& transcription, LLMService& llm)
    : _transcription(transcription), _llm(llm) {}

QCoro::Task<TranslationTurnResult> TranslationPipelineService::translateTurn(QString audioPath,
                                                                             PartialCallback onPartial,
                                                                             std::optional<QString> sourceLanguage,
                                                                             QString targetLanguage) {
    std::optional<TranscriptionResult> heard;
    // The handlers only record the reason, so both kinds of exception leave through the single
    // return below.
    std::optional<QString> sttFailure;
    try {
        // Without a source language the engine detects it, whatever the settings name.
        auto transcribe = _transcription.transcribe(audioPath, sourceLanguage.value_or(QStringLiteral("auto")), false,
                                                    false);
        heard = co_await transcribe;
    } catch (const TranscriptionException& e) {
        sttFailure = e.toString();
    } catch (const std::exception& e) {
        sttFailure = QString::fromUtf8(e.what());
    }
    if (sttFailure) {
        kLog.debug(QStringLiteral(" STT failed: ") + *sttFailure);
        co_return failedTurn(QString(), QStringLiteral("STT: ") + *sttFailure);
    }

    const QString text = heard ? heard->text.trimmed() : QString();
    std::optional<QString> detected;
    // Engines that report nothing echo the language they were given; "auto" names none.
    if (heard && !heard->language.isEmpty() && heard->language.compare(QLatin1String("auto"), Qt::CaseInsensitive) != 0)
        detected = heard->language;
    // A transcript of blanks, such as "  ", was trimmed to nothing above and ends here, before the
    // callback or the translator is called.
    if (text.isEmpty()) co_return failedTurn(QString(), QStringLiteral("No speech recognized"));

    // The callback may be empty, and calling an empty std::function would throw.
    if (onPartial) onPartial(text, detected);

    auto translating = _llm.translate(text, sourceLanguage, targetLanguage);
    const LLMResponse response = co_await translating;
    const QString translated = response.content().value_or(QString()).trimmed();
    // Success alone is not enough: a successful reply holding only spaces fails too, and reads
    // "Translate: empty response" unless the reply brings its own message.
    if (response.success() && !translated.isEmpty()) {
        TranslationTurnResult result;
        result.recognisedText = text;
        result.translatedText = translated;
        result.detectedLanguage = detected;
        co_return result;
    }
    // The recognised text is kept, so what was heard is not lost with the translation.
    co_return failedTurn(text, QStringLiteral("Translate: ") +
                                   response.errorMessage().value_or(QStringLiteral("empty response")));
}

}  // namespace quillora
