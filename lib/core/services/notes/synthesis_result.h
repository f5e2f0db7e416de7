#pragma once

#include <QString>
#include <optional>

#include "core/services/llm/llm_response.h"
#include "core/failure_texts/shown_error_text.h"

namespace quillora {

// The answer of a project synthesis: the text, a failure message, the news that the
// project has no transcripts to synthesise, or that it is locked and the vault closed
// (nothing was sent). Callers test `isLocked` and `noTranscripts` first.
class SynthesisResult {
public:
    static SynthesisResult success(QString text) { return SynthesisResult(true, std::move(text), std::nullopt, false); }
    static SynthesisResult failed(std::optional<QString> message) {
        return SynthesisResult(false, std::nullopt, std::move(message), false);
    }
    // The model's failed answer, worded by its cause where it has one.
    static SynthesisResult failed(const LLMResponse& response) {
        SynthesisResult result = failed(response.errorMessage());
        result.response_ = response;
        return result;
    }
    // A failure thrown on the way, told by its kind; `message` is its raw text, for the logs.
    static SynthesisResult failed(std::exception_ptr thrown, QString message) {
        SynthesisResult result = failed(std::optional<QString>(std::move(message)));
        result.thrown_ = std::move(thrown);
        return result;
    }
    static SynthesisResult noTranscripts() { return SynthesisResult(false, std::nullopt, std::nullopt, true); }
    static SynthesisResult locked() {
        SynthesisResult result(false, std::nullopt, std::nullopt, false);
        result.locked_ = true;
        return result;
    }

    bool isSuccess() const { return success_; }
    const std::optional<QString>& synthesis() const { return synthesis_; }
    const std::optional<QString>& errorMessage() const { return error_; }
    bool hasNoTranscripts() const { return noTranscripts_; }
    bool isLocked() const { return locked_; }
    // The failure in the language of `l10n`; empty when there is no message.
    QString errorText(const L10n& l10n) const {
        if (response_) return response_->errorText(l10n);
        if (thrown_) return shownErrorText(l10n, thrown_);
        return error_.value_or(QString());
    }

private:
    SynthesisResult(bool success, std::optional<QString> synthesis, std::optional<QString> error, bool noTranscripts)
        : success_(success), synthesis_(std::move(synthesis)), error_(std::move(error)), noTranscripts_(noTranscripts) {}

    bool success_;
    std::optional<QString> synthesis_;
    std::optional<QString> error_;
    bool noTranscripts_;
    bool locked_ = false;
    std::optional<LLMResponse> response_;
    std::exception_ptr thrown_;
};

}  // namespace quillora
