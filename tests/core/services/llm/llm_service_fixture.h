#pragma once

#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QCoroTask>
#include <gtest/gtest.h>
#include <exception>
#include <memory>
#include <utility>

#include "core/services/llm/llm_model_list_cache.h"
#include "core/services/llm_service.h"
#include "fake_llm_settings.h"
#include "servers/llm_provider_replies.h"
#include "servers/loopback_http_server.h"

namespace quillora::test {

template <typename T>
QCoro::Task<std::pair<std::optional<T>, std::exception_ptr>> capture(QCoro::Task<T> task) {
    try {
        T value = co_await task;
        co_return std::make_pair(std::optional<T>(std::move(value)), std::exception_ptr());
    } catch (...) {
        co_return std::make_pair(std::optional<T>(), std::current_exception());
    }
}

// A client wired to one loopback server standing in for every provider, with the
// retry waits recorded instead of slept.
class LlmServiceTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(server.listen());
        LLMModelListCache::clear();
        settings = std::make_shared<FakeLlmSettings>();
    }

    std::unique_ptr<LLMService> makeService(std::chrono::milliseconds timeout = std::chrono::seconds(5)) {
        LLMServiceOptions options;
        options.endpoints = LLMEndpoints::allAt(server.baseUrl());
        options.defaultTimeout = timeout;
        options.retryWaiter = [this](std::chrono::milliseconds wait) -> QCoro::Task<> {
            waits.append(static_cast<int>(wait.count()));
            co_return;
        };
        return std::make_unique<LLMService>(settings, options);
    }

    LLMService& service() {
        if (!service_) service_ = makeService();
        return *service_;
    }

    // Runs the task to its end; an exception it throws is thrown here. (QCoro's
    // waitFor never returns when the task throws, so the exception is caught inside.)
    template <typename T>
    static T run(QCoro::Task<T> task) {
        auto outcome = QCoro::waitFor(capture(std::move(task)));
        QCoreApplication::processEvents();  // deliver queued rejection events
        if (outcome.second) std::rethrow_exception(outcome.second);
        return std::move(*outcome.first);
    }

    static QJsonObject bodyOf(const LoopbackHttpServer::Request& r) { return QJsonDocument::fromJson(r.body).object(); }

    QList<LoopbackHttpServer::Request> chatRequests() const {
        QList<LoopbackHttpServer::Request> out;
        for (const auto& r : server.requests())
            if (LlmProviderReplies::isChat(r)) out.append(r);
        return out;
    }

    LoopbackHttpServer server;
    std::shared_ptr<FakeLlmSettings> settings;
    QList<int> waits;

private:
    std::unique_ptr<LLMService> service_;
};

}  // namespace quillora::test
