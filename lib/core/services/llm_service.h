#pragma once

#include <QCoroTask>
#include <QList>
#include <QString>
#include <QStringList>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>

#include "core/services/llm/api_key_test_result.h"
#include "core/services/llm/chat_message.h"
#include "core/services/llm/chat_response.h"
#include "core/services/llm/llm_endpoints.h"
#include "core/services/llm/llm_exception.h"
#include "core/services/llm/llm_http_transport.h"
#include "core/services/llm/llm_model.h"
#include "core/services/llm/llm_response.h"
#include "core/services/llm/llm_settings.h"
#include "core/services/llm/llm_task_type.h"
#include "core/services/llm/llm_token_caps.h"
#include "core/services/llm/model_rejection_notifier.h"
#include "core/services/llm/project_suggestion_candidate.h"

namespace quillora {

struct LLMModelConfig {
    QString modelId;
    LLMProvider provider = LLMProvider::anthropic;
};

struct LLMServiceOptions {
    LLMEndpoints endpoints{};
    // Waits between retries; none sleeps for real.
    LLMHttpTransport::Waiter retryWaiter{};
    // Per attempt, unless an operation names its own.
    std::chrono::milliseconds defaultTimeout = std::chrono::seconds(30);
};

struct LLMCallOptions {
    bool jsonMode = false;
    int maxTokens = 4096;
    std::optional<std::chrono::milliseconds> timeout;  // none: the default time-out
};

// The client of the four chat-model providers with the user's own keys. Each user
// makes its own instance; the rejection stream, the learned output-token caps and
// the model-list cache are shared by all of them.
class LLMService {
public:
    // Without settings the client reads the application's settings store. The options
    // carry the service addresses, so none is made without them: the application makes
    // its clients with `LlmClients::make`, tests at their loopback servers.
    LLMService(std::shared_ptr<LLMSettings> settings, LLMServiceOptions options);
    ~LLMService();
    LLMService(const LLMService&) = delete;
    LLMService& operator=(const LLMService&) = delete;

    // Closes the HTTP client; later requests fail as network errors.
    void dispose();

    // The process-wide stream of rejected models.
    static ModelRejectionNotifier* modelRejected();

    // Provider and model choice.
    QCoro::Task<bool> hasAnyApiKey();
    // The same question of a settings store, where no client is needed to answer it.
    static QCoro::Task<bool> hasAnyApiKeyIn(std::shared_ptr<LLMSettings> settings);
    QCoro::Task<bool> hasApiKey(LLMProvider provider);
    QCoro::Task<std::optional<LLMProvider>> getAvailableProvider();
    QCoro::Task<std::optional<LLMModelConfig>> getCurrentModelConfig();
    QCoro::Task<std::optional<LLMModelConfig>> getModelConfigForTask(LLMTaskType type);
    QCoro::Task<std::optional<LLMModel>> getCurrentModel();
    QCoro::Task<std::optional<LLMModel>> getModelForTask(LLMTaskType type);

    // The models the provider offers now (cached for an hour); never empty, never fails.
    QCoro::Task<QList<LLMModel>> discoverModels(LLMProvider provider);
    QCoro::Task<std::optional<QString>> pickReplacementModel(LLMProvider provider, QString rejectedModelId);
    // One cheap request that tells whether the provider accepts `key`; never throws.
    QCoro::Task<ApiKeyTestResult> testApiKey(LLMProvider provider, QString key);

    // The request chain. Provider failures come back as a failed response with a
    // user-facing message; a rejected model is retried once with a replacement.
    // A reply of the wrong shape throws LLMReplyFormatException.
    QCoro::Task<LLMResponse> callLlm(QString prompt, LLMModel model, LLMCallOptions options = {});

    // Runs `attempt` with the learned output-token cap of the model, and once more
    // with the provider's stated maximum when it rejects the number asked for.
    template <typename T>
    static QCoro::Task<T> withTokenCap(LLMProvider provider, QString modelId, int maxTokens,
                                       std::function<QCoro::Task<T>(int)> attempt);

    LLMHttpTransport& transport() { return *transport_; }
    const LLMEndpoints& endpoints() const { return options_.endpoints; }

    // Note operations: they never throw.
    QCoro::Task<LLMResponse> summarize(QString transcript, QString transcriptionLanguage,
                                       std::optional<QString> projectContext = std::nullopt);
    QCoro::Task<LLMResponse> generateTitle(QString transcript, QString language,
                                           std::optional<QString> projectContext = std::nullopt);
    QCoro::Task<LLMResponse> generateTags(QString transcript, QStringList existingTagNames, QString language,
                                          std::optional<QString> projectContext = std::nullopt);
    QCoro::Task<LLMResponse> generateTaskFromNote(QString transcript);
    QCoro::Task<LLMResponse> suggestProject(QString transcript, QList<ProjectSuggestionCandidate> candidates);

    // Writing operations: they never throw. A rewrite keeps the original's language when
    // neither language is given; a long transcript is rewritten chunk by chunk.
    QCoro::Task<LLMResponse> rewriteInStyle(QString transcript, std::optional<QString> outputLanguage,
                                            std::optional<QString> transcriptionLanguage,
                                            std::optional<QString> contextText, QString stylePrompt);
    QCoro::Task<LLMResponse> synthesizeProject(QStringList transcripts, QStringList taskTitles);
    QCoro::Task<LLMResponse> translate(QString text, std::optional<QString> sourceLanguage, QString targetLanguage);

    // One turn of the help chat: `messages` is the conversation so far, oldest first, the
    // new question last; it is sent with the help assistant's instructions to the
    // standard model of the available provider, cut to the newest part that fits the
    // model. Never throws: every failure is an unsuccessful response with its message.
    QCoro::Task<ChatResponse> chatWithTools(QList<ChatMessage> messages);
    static constexpr int helpChatMaxTokens = 1024;

    static QString noApiKeyMessage() { return QStringLiteral("No LLM API key configured"); }

private:
    class ActivityRun;
    struct Outcome {
        std::optional<LLMResponse> response;
        std::optional<QString> thrownError;  // text form of an error that escaped the chain
    };

    QCoro::Task<LLMResponse> dispatchLlm(QString prompt, LLMModel model, LLMCallOptions options);
    QCoro::Task<LLMResponse> dispatchLlmOnce(QString prompt, LLMModel model, bool jsonMode, int maxTokens,
                                             std::optional<std::chrono::milliseconds> timeout);
    QCoro::Task<LLMResponse> retryWithDefaultModel(QString prompt, LLMModel model, LLMException exception,
                                                   LLMCallOptions options);
    QCoro::Task<QList<LLMModel>> fetchModelList(LLMProvider provider);
    QCoro::Task<Outcome> guardedCall(QString prompt, LLMModel model, LLMCallOptions options = {});
    // What a failed part of a chunked summary or rewrite says, and its failure record.
    static QString failedPartReason(const Outcome& outcome);
    static LLMResponse::PartFailure failedPart(LLMResponse::PartFailure::Work work, qsizetype index, qsizetype total,
                                               const Outcome& outcome);
    // One call whose outcome `run` records in the activity log.
    QCoro::Task<LLMResponse> recordedCall(ActivityRun& run, QString prompt, LLMModel model, LLMCallOptions options = {});
    QCoro::Task<LLMResponse> summarizeInChunks(QString transcript, QString language,
                                               std::optional<QString> projectContext, LLMModel model);
    QCoro::Task<LLMResponse> rewriteInChunks(ActivityRun& run, QStringList chunks, QString stylePrompt,
                                             std::optional<QString> contextText, std::optional<QString> language,
                                             LLMModel model);
    QCoro::Task<LLMProvider> resolveProviderForModel(QString modelId, LLMProvider provider);
    QCoro::Task<std::optional<QString>> storedModelFor(LLMTaskType type);
    static LLMModel modelFromConfig(const LLMModelConfig& config);
    // One help-chat request in `provider`'s format; throws LLMException for provider failures.
    QCoro::Task<ChatResponse> _chatWithTools(LLMProvider provider, QList<ChatMessage> messages, LLMModel model,
                                             int maxTokens);

    std::shared_ptr<LLMSettings> settings_;
    LLMServiceOptions options_;
    std::unique_ptr<LLMHttpTransport> transport_;
};

template <typename T>
QCoro::Task<T> LLMService::withTokenCap(LLMProvider provider, QString modelId, int maxTokens,
                                        std::function<QCoro::Task<T>(int)> attempt) {
    const int effective = LLMTokenCaps::effective(provider, modelId, maxTokens);
    std::optional<int> stated;
    try {
        co_return co_await attempt(effective);
    } catch (const LLMException& e) {
        if (!e.maxTokensLimit() || *e.maxTokensLimit() >= effective) throw;
        stated = e.maxTokensLimit();
    }
    LLMTokenCaps::store(provider, modelId, *stated);
    co_return co_await attempt(*stated);
}

}  // namespace quillora
