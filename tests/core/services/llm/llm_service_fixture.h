/*
 * Runs an LLMService against a loopback HTTP server and fake settings: a test sets the server's
 * replies and the settings' fields, runs a coroutine to its end and then reads the recorded
 * requests. SetUp starts the server first, because makeService takes its address for the client's
 * endpoints. The settings object is shared with the client, and the waits list collects the pauses
 * asked for between retries.
 */
#pragma once

#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QCoroTask>
#include <gtest/gtest.h>
#include <memory>

#include "core/services/llm/llm_model_list_cache.h"
#include "core/services/llm_service.h"
#include "fake_llm_settings.h"
#include "servers/llm_provider_replies.h"
#include "servers/loopback_http_server.h"
#include "support/task_waiter.h"

namespace quillora::test {

// A client wired to one loopback server standing in for every provider, with the
// retry waits recorded instead of slept.
class LlmServiceTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(server.listen());
        // The cache is static and outlives a single test, so a list left by an earlier one is
        // dropped here.
        LLMModelListCache::clear();
        settings = std::make_shared<FakeLlmSettings>();
    }

    std::unique_ptr<LLMService> makeService(std::chrono::milliseconds timeout = std::chrono::seconds(5)) {
        LLMServiceOptions options;
        options.endpoints = LLMEndpoints::allAt(server.baseUrl());
        options.defaultTimeout = timeout;
        // The lambda captures this, so a client must not be used after the fixture is gone.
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

    // Runs the task to its end; an exception it throws is thrown here.
    template <typename T>
    static T run(QCoro::Task<T> task) {
        T result = TaskWaiter::wait(std::move(task));
        QCoreApplication::processEvents();  // deliver queued rejection events
        return result;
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
    // Declared last and so destroyed first, while the server and the waits list still exist.
    std::unique_ptr<LLMService> service_;
};

}  // namespace quillora::test
