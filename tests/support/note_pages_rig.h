#pragma once

#include <QQuickItem>
#include <QQuickView>
#include <QTemporaryDir>
#include <memory>

#include "app/navigation/navigator.h"
#include "core/providers/provider_container.h"
#include "core/services/llm_service.h"
#include "core/services/security/vault_service.h"
#include "core/services/settings/settings_service.h"
#include "fakes/fake_task_reminder_scheduler.h"
#include "fakes/in_memory_secure_storage.h"
#include "core/services/notes/notes_repository.h"
#include "core/notes/repositories/projects_repository.h"
#include "core/notes/repositories/tags_repository.h"
#include "core/services/notes/tasks_repository.h"
#include "features/settings/widgets/model_rejected_listener_controller.h"
#include "l10n/l10n_scope.h"
#include "support/test_database.h"

namespace quillora::test {

// The projects, tasks and digest pages in the root view's navigation chain, over a real
// store and vault: routes of the test's own making, a note page that stands empty, and
// helpers that click and picture what a person sees.
class NotePagesRig {
public:
    explicit NotePagesRig(const QString& language);
    ~NotePagesRig();

    // Shows the chain with "home" (empty), "noteDetail" (empty) and `routes`.
    Navigator& show(QList<RouteDefinition> routes, QSize size = {900, 700});
    QQuickItem* find(const QString& objectName) const;
    QObject* findObject(const QString& objectName) const;
    // Clicks the middle of the named item; false when it is not shown.
    bool click(const QString& objectName);
    // Drags the named list or flickable down from its top by a long pull.
    bool pullDown(const QString& objectName);
    // Saves build/screenshots/<name>_<language>.png and answers the glyph and clipping
    // checks' findings (empty when everything is drawn and fits).
    QStringList picture(const QString& name);
    // Waits until `done` holds, the event loop running.
    static bool waitFor(const std::function<bool()>& done, int timeoutMs = 5000);
    QStringList messages() const { return shown_; }

    TestDatabase database;
    std::shared_ptr<InMemorySecureStorage> storage = std::make_shared<InMemorySecureStorage>();
    VaultService vault{database.db(), storage};
    NotesRepository notes{database.db(), vault};
    ProjectsRepository projects{database.db()};
    TagsRepository tags{database.db()};
    SettingsService settings;
    FakeTaskReminderScheduler reminders{[this] { return database.now(); }};
    TasksRepository tasks;
    ProviderContainer container;
    L10nScope l10n;
    ModelRejectedListenerController rejections;
    QQuickView view;
    std::unique_ptr<Navigator> navigator;

private:
    QString language_;
    QStringList shown_;
};

}  // namespace quillora::test
