#include "core/services/llm_service.h"

#include <QElapsedTimer>
#include <QJsonDocument>
#include <QJsonObject>

#include "core/services/ai_activity_log_service.h"
#include "core/services/llm/llm_model_discovery.h"
#include "core/services/llm/llm_model_list_cache.h"
#include "core/services/llm/llm_models.h"
#include "core/services/llm/llm_prompts.h"
#include "core/services/llm/llm_provider_protocol.h"
#include "core/services/llm/llm_reply_format_exception.h"
#include "core/services/llm/settings_service_llm_settings.h"
#include "core/services/settings/settings_service.h"
#include "core/utils/logger.h"

namespace quillora {

// g++ 12 destroys the temporaries of a full expression that holds co_await twice
// (QString arguments among them). Every coroutine here is therefore started in a
// statement of its own and awaited in the next one.

namespace {

const Logger kLog(QStringLiteral("LLM"));

}  // namespace

// One recorded run of an operation in the activity log.
class LLMService::ActivityRun {
public:
    explicit ActivityRun(AIOperationType type)
        : type_(type), id_(AIActivityLogService::instance().startOperation(type)) {
        clock_.start();
    }

    void noModel(const QString& message) {
        AIActivityLogService::instance().logFailure(type_, id_, AIOperationResult::failed, message);
    }
    void succeeded(const LLMModel& model) {
        AIActivityLogService::instance().logSuccess(type_, id_, llmProviderName(model.provider), model.name, elapsed());
    }
    void failed(const LLMModel& model, const QString& message) {
        AIActivityLogService::instance().logFailure(type_, id_, AIOperationResult::failed, message,
                                                    llmProviderName(model.provider), model.name, elapsed());
    }
    // The response's outcome: success, or a failure with its message.
    void record(const LLMModel& model, const LLMResponse& response) {
        if (response.success())
            succeeded(model);
        else
            failed(model, response.errorMessage().value_or(QString()));
    }

private:
    std::chrono::milliseconds elapsed() const { return std::chrono::milliseconds(clock_.elapsed()); }

    AIOperationType type_;
    QString id_;
    QElapsedTimer clock_;
};

LLMService::LLMService(std::shared_ptr<LLMSettings> settings, LLMServiceOptions options)
    : settings_(settings ? std::move(settings)
                         : std::make_shared<SettingsServiceLlmSettings>(SettingsService::instance())),
      options_(std::move(options)),
      transport_(std::make_unique<LLMHttpTransport>(options_.retryWaiter, options_.defaultTimeout)) {}

LLMService::~LLMService() = default;

void LLMService::dispose() { transport_->close(); }

ModelRejectionNotifier* LLMService::modelRejected() { return ModelRejectionNotifier::instance(); }

// ---- provider and model choice ----

QCoro::Task<bool> LLMService::hasApiKey(LLMProvider provider) {
    auto read = settings_->apiKey(provider);
    const std::optional<QString> key = co_await read;
    co_return key.has_value();
}

QCoro::Task<bool> LLMService::hasAnyApiKey() {
    auto asking = hasAnyApiKeyIn(settings_);
    co_return co_await asking;
}

QCoro::Task<bool> LLMService::hasAnyApiKeyIn(std::shared_ptr<LLMSettings> settings) {
    for (LLMProvider p : allLlmProviders()) {
        auto read = settings->apiKey(p);
        const std::optional<QString> key = co_await read;
        if (key) co_return true;
    }
    co_return false;
}

QCoro::Task<std::optional<LLMProvider>> LLMService::getAvailableProvider() {
    auto readStored = settings_->getLlmProvider();
    const std::optional<QString> stored = co_await readStored;
    if (stored) {
        const auto chosen = parseLlmProvider(*stored);
        if (chosen) {
            auto has = hasApiKey(*chosen);
            const bool keyed = co_await has;
            if (keyed) co_return chosen;
        }
    }
    for (LLMProvider p : {LLMProvider::groq, LLMProvider::anthropic, LLMProvider::openai, LLMProvider::gemini}) {
        auto has = hasApiKey(p);
        const bool keyed = co_await has;
        if (keyed) co_return p;
    }
    co_return std::nullopt;
}

QCoro::Task<LLMProvider> LLMService::resolveProviderForModel(QString modelId, LLMProvider provider) {
    const auto inferred = LLMModels::inferProviderFromModelId(modelId);
    if (inferred && *inferred != provider) {
        auto has = hasApiKey(*inferred);
        const bool keyed = co_await has;
        if (keyed) co_return *inferred;
    }
    co_return provider;
}

QCoro::Task<std::optional<QString>> LLMService::storedModelFor(LLMTaskType type) {
    // rewrite: rewrite, strong, standard; strong: strong, standard; fast: standard.
    QList<std::function<QCoro::Task<std::optional<QString>>()>> reads;
    if (type == LLMTaskType::rewrite) reads.append([this] { return settings_->getLlmModelRewrite(); });
    if (type != LLMTaskType::fast) reads.append([this] { return settings_->getLlmModelStrong(); });
    reads.append([this] { return settings_->getLlmModel(); });
    for (const auto& read : reads) {
        auto reading = read();
        const std::optional<QString> id = co_await reading;
        if (id && !id->isEmpty()) co_return id;
    }
    co_return std::nullopt;
}

QCoro::Task<std::optional<LLMModelConfig>> LLMService::getModelConfigForTask(LLMTaskType type) {
    auto available = getAvailableProvider();
    const auto provider = co_await available;
    if (!provider) co_return std::nullopt;
    auto stored = storedModelFor(type);
    const std::optional<QString> id = co_await stored;
    if (!id) co_return LLMModelConfig{LLMModels::defaultModelId(*provider), *provider};
    auto resolve = resolveProviderForModel(*id, *provider);
    const LLMProvider resolved = co_await resolve;
    co_return LLMModelConfig{*id, resolved};
}

QCoro::Task<std::optional<LLMModelConfig>> LLMService::getCurrentModelConfig() {
    return getModelConfigForTask(LLMTaskType::fast);
}

LLMModel LLMService::modelFromConfig(const LLMModelConfig& config) {
    const auto known = LLMModels::findById(config.modelId);
    if (known && known->provider == config.provider) return *known;
    return LLMModel::custom(config.modelId, config.provider);
}

QCoro::Task<std::optional<LLMModel>> LLMService::getModelForTask(LLMTaskType type) {
    auto configTask = getModelConfigForTask(type);
    const auto config = co_await configTask;
    if (!config) co_return std::nullopt;
    co_return modelFromConfig(*config);
}

QCoro::Task<std::optional<LLMModel>> LLMService::getCurrentModel() { return getModelForTask(LLMTaskType::fast); }

// ---- model lists ----

QCoro::Task<QList<LLMModel>> LLMService::discoverModels(LLMProvider provider) {
    if (auto cached = LLMModelListCache::fresh(provider)) co_return *cached;
    QList<LLMModel> models = LLMModels::anthropic();
    if (provider != LLMProvider::anthropic) {
        auto fetch = fetchModelList(provider);
        models = co_await fetch;
    }
    LLMModelListCache::store(provider, models);
    co_return models;
}

QCoro::Task<QList<LLMModel>> LLMService::fetchModelList(LLMProvider provider) {
    const QList<LLMModel>& catalogue = LLMModels::forProvider(provider);
    auto readKey = settings_->apiKey(provider);
    const std::optional<QString> key = co_await readKey;
    if (!key) co_return catalogue;
    QList<LLMModel> models;
    try {
        auto get = transport_->get(LLMProviderProtocol::modelListRequest(options_.endpoints, provider, *key));
        const LLMHttpReply reply = co_await get;
        if (reply.status != 200) {
            kLog.debug(QStringLiteral("Model list of %1 answered HTTP %2").arg(llmProviderName(provider)).arg(reply.status));
            co_return catalogue;
        }
        const QJsonObject json = QJsonDocument::fromJson(reply.body).object();
        if (provider == LLMProvider::openai) models = LLMModelDiscovery::parseOpenAIModels(json);
        if (provider == LLMProvider::groq) models = LLMModelDiscovery::parseGroqModels(json);
        if (provider == LLMProvider::gemini) models = LLMModelDiscovery::parseGeminiModels(json);
    } catch (const std::exception& e) {
        kLog.debug(QStringLiteral("Model list of %1 failed: %2").arg(llmProviderName(provider), QString::fromUtf8(e.what())));
        co_return catalogue;
    }
    co_return models.isEmpty() ? catalogue : models;
}

QCoro::Task<std::optional<QString>> LLMService::pickReplacementModel(LLMProvider provider, QString rejectedModelId) {
    auto discover = discoverModels(provider);
    const QList<LLMModel> models = co_await discover;
    QStringList ids;
    for (const LLMModel& m : models) ids.append(m.id);
    co_return LLMModelDiscovery::pickReplacement(provider, ids, rejectedModelId);
}

// ---- the request chain ----

QCoro::Task<LLMResponse> LLMService::callLlm(QString prompt, LLMModel model, LLMCallOptions options) {
    std::optional<LLMException> failure;
    try {
        auto dispatch = dispatchLlm(prompt, model, options);
        co_return co_await dispatch;
    } catch (const LLMException& e) {
        failure = e;
    }
    kLog.warning(QStringLiteral("%1 %2 failed: %3")
                     .arg(llmProviderName(model.provider), model.id, Logger::truncate(failure->toString())));
    if (failure->type() == LLMErrorType::modelUnavailable) {
        auto retry = retryWithDefaultModel(std::move(prompt), std::move(model), *failure, options);
        co_return co_await retry;
    }
    co_return LLMResponse::failure(*failure);
}

QCoro::Task<LLMResponse> LLMService::dispatchLlm(QString prompt, LLMModel model, LLMCallOptions options) {
    std::function<QCoro::Task<LLMResponse>(int)> attempt = [this, prompt, model, options](int maxTokens) {
        return dispatchLlmOnce(prompt, model, options.jsonMode, maxTokens, options.timeout);
    };
    auto capped = withTokenCap<LLMResponse>(model.provider, model.id, options.maxTokens, std::move(attempt));
    co_return co_await capped;
}

QCoro::Task<LLMResponse> LLMService::dispatchLlmOnce(QString prompt, LLMModel model, bool jsonMode, int maxTokens,
                                                     std::optional<std::chrono::milliseconds> timeout) {
    auto readKey = settings_->apiKey(model.provider);
    const std::optional<QString> storedKey = co_await readKey;
    const QString key = storedKey.value_or(QString());
    LLMHttpRequest request =
        LLMProviderProtocol::chatRequest(options_.endpoints, model.provider, key, model.id, prompt, maxTokens, jsonMode);
    kLog.debug(QStringLiteral("POST %1 model=%2 max_tokens=%3").arg(llmProviderName(model.provider), model.id).arg(maxTokens));
    auto post = transport_->postWithRetry(std::move(request), timeout);
    const LLMHttpReply reply = co_await post;
    co_return LLMProviderProtocol::readChatReply(model.provider, reply.body, model.name);
}

QCoro::Task<LLMResponse> LLMService::retryWithDefaultModel(QString prompt, LLMModel model, LLMException exception,
                                                           LLMCallOptions options) {
    auto pick = pickReplacementModel(model.provider, model.id);
    const std::optional<QString> replacementId = co_await pick;
    if (replacementId) {
        const LLMModel replacement = modelFromConfig(LLMModelConfig{*replacementId, model.provider});
        std::optional<LLMResponse> answer;
        try {
            auto dispatch = dispatchLlm(prompt, replacement, options);
            answer = co_await dispatch;
        } catch (const LLMException& e) {
            kLog.warning(QStringLiteral("Replacement %1 failed: %2").arg(replacement.id, Logger::truncate(e.toString())));
        }
        if (answer && answer->success()) {
            modelRejected()->publish(ModelRejection{model.provider, model.id, replacement.id, exception.message()});
            co_return *answer;
        }
    }
    modelRejected()->publish(ModelRejection{model.provider, model.id, std::nullopt, exception.message()});
    co_return LLMResponse::failure(exception);
}

QString LLMService::failedPartReason(const Outcome& outcome) {
    return outcome.thrownError.value_or(outcome.response->errorMessage().value_or(QStringLiteral("empty")));
}

LLMResponse::PartFailure LLMService::failedPart(LLMResponse::PartFailure::Work work, qsizetype index, qsizetype total,
                                                const Outcome& outcome) {
    LLMResponse::PartFailure failure;
    failure.work = work;
    failure.part = index + 1;
    failure.total = total;
    if (outcome.response) failure.cause = outcome.response->failureCause();
    failure.reason = failedPartReason(outcome);
    return failure;
}

QCoro::Task<LLMService::Outcome> LLMService::guardedCall(QString prompt, LLMModel model, LLMCallOptions options) {
    Outcome outcome;
    try {
        auto call = callLlm(std::move(prompt), std::move(model), options);
        outcome.response = co_await call;
    } catch (const LLMReplyFormatException& e) {
        outcome.thrownError = e.toString();
    } catch (const std::exception& e) {
        outcome.thrownError = QString::fromUtf8(e.what());
    }
    co_return outcome;
}

// ---- summaries and titles ----

QCoro::Task<LLMResponse> LLMService::summarize(QString transcript, QString transcriptionLanguage,
                                               std::optional<QString> projectContext) {
    ActivityRun run(AIOperationType::summarize);
    auto choose = getCurrentModel();
    const std::optional<LLMModel> model = co_await choose;
    if (!model) {
        run.noModel(noApiKeyMessage());
        co_return LLMResponse::noModel(noApiKeyMessage());
    }
    if (transcript.size() > LLMPrompts::chunkSize) {
        auto chunked = summarizeInChunks(transcript, transcriptionLanguage, projectContext, *model);
        co_return co_await chunked;
    }
    auto call = recordedCall(run, LLMPrompts::summarization(transcript, transcriptionLanguage, projectContext), *model);
    co_return co_await call;
}

QCoro::Task<LLMResponse> LLMService::summarizeInChunks(QString transcript, QString language,
                                                       std::optional<QString> projectContext, LLMModel model) {
    const QStringList chunks = LLMPrompts::splitIntoChunks(transcript);
    QStringList partials;
    std::optional<LLMResponse::PartFailure> firstMissing;
    for (qsizetype i = 0; i < chunks.size(); ++i) {
        auto call = guardedCall(LLMPrompts::summarization(chunks[i], language, projectContext), model);
        const Outcome outcome = co_await call;
        if (outcome.response && outcome.response->hasText()) {
            partials.append(*outcome.response->content());
            continue;
        }
        kLog.warning(QStringLiteral("Summary chunk %1 of %2 failed: %3")
                         .arg(i + 1)
                         .arg(chunks.size())
                         .arg(Logger::truncate(failedPartReason(outcome))));
        if (!firstMissing) firstMissing = failedPart(LLMResponse::PartFailure::Work::summary, i, chunks.size(), outcome);
    }
    if (partials.isEmpty()) co_return LLMResponse::failure(QStringLiteral("All chunks failed"));
    // A summary built without part of the note would be stored as if it were whole.
    if (firstMissing) co_return LLMResponse::partFailed(*firstMissing, model.name);
    if (partials.size() == 1) co_return LLMResponse::ok(partials.first(), model.name);
    const QString joined = partials.join(QStringLiteral("\n\n"));
    if (joined.size() <= LLMPrompts::combineThreshold) co_return LLMResponse::ok(joined, model.name);
    auto combine = guardedCall(LLMPrompts::combinedSummary(joined, language), model);
    const Outcome combined = co_await combine;
    if (combined.thrownError) co_return LLMResponse::ok(joined, model.name);
    co_return *combined.response;
}

QCoro::Task<LLMResponse> LLMService::generateTitle(QString transcript, QString language,
                                                   std::optional<QString> projectContext) {
    ActivityRun run(AIOperationType::generateTitle);
    auto choose = getCurrentModel();
    const std::optional<LLMModel> model = co_await choose;
    if (!model) co_return LLMResponse::ok(LLMPrompts::extractFirstWords(transcript));
    auto call = guardedCall(LLMPrompts::title(LLMPrompts::truncateText(transcript), language, projectContext), *model);
    const Outcome outcome = co_await call;
    if (outcome.thrownError) {
        run.failed(*model, *outcome.thrownError);
        co_return LLMResponse::ok(LLMPrompts::extractFirstWords(transcript));
    }
    if (outcome.response->success()) run.succeeded(*model);
    co_return *outcome.response;
}

// ---- tags, tasks and projects ----

QCoro::Task<LLMResponse> LLMService::generateTags(QString transcript, QStringList existingTagNames, QString language,
                                                  std::optional<QString> projectContext) {
    ActivityRun run(AIOperationType::generateTags);
    auto choose = getCurrentModel();
    const std::optional<LLMModel> model = co_await choose;
    if (!model) {
        run.noModel(noApiKeyMessage());
        co_return LLMResponse::noModel(noApiKeyMessage());
    }
    auto call = recordedCall(run, LLMPrompts::tags(transcript, language, existingTagNames, projectContext), *model);
    co_return co_await call;
}

QCoro::Task<LLMResponse> LLMService::generateTaskFromNote(QString transcript) {
    auto choose = getCurrentModel();
    const std::optional<LLMModel> model = co_await choose;
    if (!model) co_return LLMResponse::noModel(noApiKeyMessage());
    auto call = guardedCall(LLMPrompts::task(transcript), *model);
    const Outcome outcome = co_await call;
    if (outcome.thrownError) co_return LLMResponse::failure(*outcome.thrownError);
    co_return *outcome.response;
}

QCoro::Task<LLMResponse> LLMService::suggestProject(QString transcript, QList<ProjectSuggestionCandidate> candidates) {
    ActivityRun run(AIOperationType::suggestProject);
    auto choose = getCurrentModel();
    const std::optional<LLMModel> model = co_await choose;
    if (!model) {
        run.noModel(noApiKeyMessage());
        co_return LLMResponse::noModel(noApiKeyMessage());
    }
    if (candidates.isEmpty()) {
        const QString message = QStringLiteral("No eligible projects");
        run.noModel(message);
        co_return LLMResponse::failure(message);
    }
    LLMCallOptions options;
    options.jsonMode = true;
    auto call = recordedCall(run, LLMPrompts::projectSuggestion(transcript, candidates), *model, options);
    co_return co_await call;
}

// ---- rewriting, project synthesis and translation ----

namespace {

LLMCallOptions rewriteCallOptions() {
    LLMCallOptions options;
    options.maxTokens = 32768;
    options.timeout = std::chrono::seconds(120);
    return options;
}

}  // namespace

QCoro::Task<LLMResponse> LLMService::rewriteInStyle(QString transcript, std::optional<QString> outputLanguage,
                                                    std::optional<QString> transcriptionLanguage,
                                                    std::optional<QString> contextText, QString stylePrompt) {
    // The activity log has no kind of its own for rewrites.
    ActivityRun run(AIOperationType::summarize);
    auto choose = getModelForTask(LLMTaskType::rewrite);
    const std::optional<LLMModel> model = co_await choose;
    if (!model) {
        run.noModel(noApiKeyMessage());
        co_return LLMResponse::noModel(noApiKeyMessage());
    }
    const std::optional<QString> language = outputLanguage ? outputLanguage : transcriptionLanguage;
    if (transcript.size() > LLMPrompts::chunkSize) {
        auto chunked = rewriteInChunks(run, LLMPrompts::splitIntoChunks(transcript), stylePrompt, contextText, language,
                                       *model);
        co_return co_await chunked;
    }
    auto call = guardedCall(LLMPrompts::rewrite(transcript, stylePrompt, contextText, language), *model,
                            rewriteCallOptions());
    const Outcome outcome = co_await call;
    if (outcome.thrownError) {
        run.failed(*model, *outcome.thrownError);
        co_return LLMResponse::failure(*outcome.thrownError);
    }
    if (outcome.response->success()) run.succeeded(*model);
    co_return *outcome.response;
}

QCoro::Task<LLMResponse> LLMService::rewriteInChunks(ActivityRun& run, QStringList chunks, QString stylePrompt,
                                                     std::optional<QString> contextText,
                                                     std::optional<QString> language, LLMModel model) {
    // One chunk after another: the provider sees the note in its order, and a slow
    // provider is not hit by several long requests at once.
    QStringList rewritten;
    std::optional<LLMResponse::PartFailure> firstFailure;
    for (qsizetype i = 0; i < chunks.size(); ++i) {
        auto call = guardedCall(LLMPrompts::rewrite(chunks[i], stylePrompt, contextText, language), model,
                                rewriteCallOptions());
        const Outcome outcome = co_await call;
        if (outcome.response && outcome.response->hasText()) {
            rewritten.append(*outcome.response->content());
            continue;
        }
        kLog.warning(QStringLiteral("Rewrite chunk %1 of %2 failed: %3")
                         .arg(i + 1)
                         .arg(chunks.size())
                         .arg(Logger::truncate(failedPartReason(outcome))));
        if (!firstFailure) firstFailure = failedPart(LLMResponse::PartFailure::Work::rewrite, i, chunks.size(), outcome);
    }
    if (rewritten.isEmpty()) co_return LLMResponse::failure(QStringLiteral("All chunks failed"));
    // A rewrite with a part missing would replace the note's text and lose that part.
    if (firstFailure) {
        const LLMResponse failed = LLMResponse::partFailed(*firstFailure);
        run.failed(model, *failed.errorMessage());
        co_return failed;
    }
    run.succeeded(model);
    co_return LLMResponse::ok(rewritten.join(QStringLiteral("\n\n")), model.name);
}

QCoro::Task<LLMResponse> LLMService::synthesizeProject(QStringList transcripts, QStringList taskTitles) {
    ActivityRun run(AIOperationType::synthesizeProject);
    auto choose = getModelForTask(LLMTaskType::strong);
    const std::optional<LLMModel> model = co_await choose;
    if (!model) {
        run.noModel(noApiKeyMessage());
        co_return LLMResponse::noModel(noApiKeyMessage());
    }
    LLMCallOptions options;
    options.maxTokens = 8192;
    auto call = recordedCall(run, LLMPrompts::synthesis(transcripts, taskTitles), *model, options);
    co_return co_await call;
}

QCoro::Task<LLMResponse> LLMService::translate(QString text, std::optional<QString> sourceLanguage,
                                               QString targetLanguage) {
    if (text.trimmed().isEmpty()) co_return LLMResponse::failure(QStringLiteral("Empty text"));
    auto choose = getCurrentModel();
    const std::optional<LLMModel> model = co_await choose;
    if (!model) co_return LLMResponse::noModel(noApiKeyMessage());
    auto call = guardedCall(LLMPrompts::translation(text, sourceLanguage, targetLanguage), *model);
    const Outcome outcome = co_await call;
    if (outcome.thrownError) co_return LLMResponse::failure(*outcome.thrownError);
    co_return *outcome.response;
}

QCoro::Task<LLMResponse> LLMService::recordedCall(ActivityRun& run, QString prompt, LLMModel model,
                                                  LLMCallOptions options) {
    auto call = guardedCall(std::move(prompt), model, options);
    const Outcome outcome = co_await call;
    if (outcome.thrownError) {
        run.failed(model, *outcome.thrownError);
        co_return LLMResponse::failure(*outcome.thrownError);
    }
    run.record(model, *outcome.response);
    co_return *outcome.response;
}

}  // namespace quillora
