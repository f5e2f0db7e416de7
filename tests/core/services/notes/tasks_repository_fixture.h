#pragma once

#include <QCoreApplication>
#include <gtest/gtest.h>
#include <memory>

#include "core/services/llm/fake_llm_settings.h"
#include "core/services/llm/llm_model_list_cache.h"
#include "core/services/llm_service.h"
#include "core/services/settings/settings_service.h"
#include "fakes/fake_task_reminder_scheduler.h"
#include "core/services/notes/tasks_repository.h"
#include "servers/loopback_http_server.h"
#include "support/task_waiter.h"
#include "support/test_database.h"

namespace quillora::test {

// A repository over a test database whose clock stands at 10 March 2026 10:00 local
// time, reminders kept by a fake scheduler on the same clock, the settings store over
// the same database, and a language-model client whose every provider is one loopback
// server (retry waits are not slept).
class TasksRepositoryTest : public ::testing::Test {
protected:
    TasksRepositoryTest() : reminders([this] { return t.now(); }) {
        t.setNow(QDateTime(QDate(2026, 3, 10), QTime(10, 0)));
        EXPECT_TRUE(server.listen());
        LLMModelListCache::clear();
        llmSettings->anthropicKey = QStringLiteral("test-key");
        TaskWaiter::wait(settings.initWithDatabase(t.db()));
        LLMServiceOptions options;
        options.endpoints = LLMEndpoints::allAt(server.baseUrl());
        options.defaultTimeout = std::chrono::seconds(5);
        options.retryWaiter = [](std::chrono::milliseconds) -> QCoro::Task<> { co_return; };
        repo = std::make_unique<TasksRepository>(t.db(), reminders, std::make_unique<LLMService>(llmSettings, options),
                                                 [this]() -> SettingsService& { return settings; });
        t.execute("INSERT INTO notes (id, project_id) VALUES ('n1', 'p1'), ('n2', 'p1'), ('n3', 'p2')");
    }

    template <typename T>
    T run(QCoro::Task<T> task) {
        return TaskWaiter::wait(std::move(task));
    }

    Task taskById(const QString& id) {
        const std::optional<Task> task = run(t.db().getTaskById(id));
        EXPECT_TRUE(task.has_value()) << id.toStdString();
        return task.value_or(Task{});
    }

    void setReminders(bool on) { run(settings.setTaskRemindersEnabled(on)); }

    QDateTime day(int offset, QTime time = QTime(23, 59)) const { return QDateTime(t.now().date().addDays(offset), time); }

    TestDatabase t;
    FakeTaskReminderScheduler reminders;
    SettingsService settings;
    LoopbackHttpServer server;
    std::shared_ptr<FakeLlmSettings> llmSettings = std::make_shared<FakeLlmSettings>();
    std::unique_ptr<TasksRepository> repo;
};

}  // namespace quillora::test
