#pragma once

#include <QJsonObject>
#include <QString>
#include <QStringList>
#include <optional>

#include "core/services/llm/extracted_task.h"
#include "core/services/llm/llm_exception.h"
#include "core/services/llm/project_suggestion.h"

namespace quillora {

// The result of a language-model operation. The parsers read `content`, never
// throw, and answer none for anything malformed.
class LLMResponse {
public:
    // A long note goes to the model in parts; this says which part of which work failed and
    // why (the part's own failure, worded by its cause where it has one).
    struct PartFailure {
        enum class Work { summary, rewrite };
        Work work = Work::summary;
        qsizetype part = 0;  // counted from 1
        qsizetype total = 0;
        std::optional<LLMException> cause;
        QString reason;  // the part's failure as the service words it
    };

    LLMResponse() = default;

    static LLMResponse ok(QString content, std::optional<QString> modelName = std::nullopt);
    static LLMResponse failure(QString errorMessage, std::optional<QString> modelName = std::nullopt);
    // A failed request: the message is the exception's own wording, and the cause is kept
    // so that a screen words it in its language.
    static LLMResponse failure(const LLMException& cause, std::optional<QString> modelName = std::nullopt);
    // No model could be asked (no key of any provider): the message is the English line the
    // log keeps; a screen says it in its language.
    static LLMResponse noModel(QString logMessage);
    // The work stopped at a part; the message is the English line the log keeps.
    static LLMResponse partFailed(PartFailure failure, std::optional<QString> modelName = std::nullopt);

    bool success() const { return success_; }
    const std::optional<QString>& content() const { return content_; }
    const std::optional<QString>& errorMessage() const { return errorMessage_; }
    const std::optional<QString>& modelName() const { return modelName_; }
    // The request's failure when the response is one; none for other failures.
    const std::optional<LLMException>& failureCause() const { return cause_; }
    // The failure's text in the language of `l10n`: by its cause when it has one (for a
    // failed part, the part and its cause), else the message as it is; empty for a success.
    QString errorText(const L10n& l10n) const;
    // Success with a content that is not empty.
    bool hasText() const { return success_ && content_ && !content_->isEmpty(); }

    // The JSON object in the content, also inside a fenced block or among prose.
    std::optional<QJsonObject> extractJson() const;
    // Tags from {"tags": [...]}, or the content split at commas.
    QStringList extractTags() const;
    std::optional<ExtractedTask> extractTask() const;
    std::optional<ProjectSuggestion> extractProjectSuggestion() const;

private:
    bool success_ = false;
    std::optional<QString> content_;
    std::optional<QString> errorMessage_;
    std::optional<QString> modelName_;
    std::optional<LLMException> cause_;
    std::optional<PartFailure> partFailure_;
    bool noModel_ = false;
};

}  // namespace quillora
