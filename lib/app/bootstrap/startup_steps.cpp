/*
 * Implements the start-up steps as coroutines; all but loadAppVersion fetch their services from
 * the container they are given. The steps hand nothing to each other directly: what one sets up,
 * the next finds through the container or the database, so their order in
 * AppBootstrap::standardSteps matters. No exception is caught here; it travels through the
 * returned task to AppBootstrap, which decides whether start-up goes on. claimSyncDevice and
 * startPeriodicCleanups only set work going, and releaseStartupMemory later waits for the clean-up
 * passes.
 */
#include "app/bootstrap/startup_steps.h"

#include <algorithm>
#include <qcoro/qcorotimer.h>

#include "app/bootstrap/app_version.h"
#include "app/dictation/dictation_callbacks.h"
#include "app/dictation/quick_note_saver.h"
#include "core/storage/app_storage_directory_resolver.h"
#include "core/database/app_database.h"
#include "core/database/system_project_ids.h"
#include "app/providers/app_providers.h"
#include "core/services/cloud/cloud_auth_session.h"
#include "core/providers/provider_container.h"
#include "app/providers/service_endpoints.h"
#include "core/services/sync/sync_device_claim.h"
#include "core/services/transcription/parakeet/parakeet_service.h"
#include "core/services/audio/audio_audit_service.h"
#include "core/services/audio/audio_cleanup_service.h"
#include "core/services/cleanup/scratchpad_cleanup_service.h"
#include "core/services/cleanup/trash_cleanup_service.h"
#include "core/services/notes/locked_export_registry.h"
#include "core/services/desktop/desktop_service.h"
#include "core/services/desktop/queue_status_bridge.h"
#include "core/services/notifications/notification_service.h"
#include "core/services/overlay/floating_bubble_service.h"
#include "core/services/settings/settings_service.h"
#include "core/services/transcription/transcription_queue.h"
#include "core/utils/heap_trim.h"
#include "core/utils/logger.h"
#include "core/services/audio/audio_recorder_service.h"
#include "core/services/notes/notes_repository.h"
#include "core/services/notes/tasks_repository.h"

namespace quillora {

using namespace std::chrono_literals;

namespace {
// A missing project is reported rather than treated as an error: for the trash the line then ends
// in "Trash projekt: NULL (isSystem: null)".
QString projectLine(const QString& label, const std::optional<Project>& project) {
    const QString name = project ? project->name : QStringLiteral("NULL");
    const QString flag = project ? (project->isSystem ? QStringLiteral("true") : QStringLiteral("false"))
                                 : QStringLiteral("null");
    return QStringLiteral("[BOOTSTRAP] ") + label + QStringLiteral(" projekt: ") + name + QStringLiteral(" (isSystem: ") +
           flag + QStringLiteral(")");
}
}  // namespace

QCoro::Task<void> StartupSteps::loadAppVersion() {
    AppVersion::loadAppVersion();
    co_return;
}

QCoro::Task<void> StartupSteps::openDatabase(ProviderContainer* c) {
    // The returned reference is not needed; the read itself is the step, and an exception from it
    // becomes the failure of this task.
    c->read(appDatabaseProvider);
    co_return;
}

QCoro::Task<void> StartupSteps::initSystemProjects(ProviderContainer* c) {
    co_await c->read(appDatabaseProvider).initSystemProjects();
}

QCoro::Task<void> StartupSteps::printSystemProjects(ProviderContainer* c) {
    AppDatabase& db = c->read(appDatabaseProvider);
    // Comes after initSystemProjects in the list, so the lines show the projects as that step left
    // them. A query that throws still fails this core step.
    const auto trash = co_await db.getProjectById(SystemProjectIds::trash);
    Logger::print(projectLine(QStringLiteral("Trash"), trash));
    const auto scratchpad = co_await db.getProjectById(SystemProjectIds::scratchpad);
    Logger::print(projectLine(QStringLiteral("Scratchpad"), scratchpad));
}

QCoro::Task<void> StartupSteps::initBuiltInWritingStyles(ProviderContainer* c) {
    co_await c->read(appDatabaseProvider).initBuiltInWritingStyles();
    Logger::print(QStringLiteral("[BOOTSTRAP] Writing styles initialized"));
}

QCoro::Task<void> StartupSteps::initSettings(ProviderContainer* c) {
    AppDatabase& db = c->read(appDatabaseProvider);
    co_await c->read(settingsServiceProvider).initWithDatabase(db);
    // The outside services' hosts are settings rows too; the clients made later use them.
    co_await c->read(serviceEndpointsProvider).load(db);
    // ParakeetService is a singleton outside the container, so its endpoints are handed over by
    // hand, and only after load() has ended, when the values stored in the database are in place.
    ParakeetService::instance().setEndpoints(c->read(serviceEndpointsProvider).parakeet);
    Logger::print(QStringLiteral("[BOOTSTRAP] Settings service inicializovaný s databázou"));
}

QCoro::Task<void> StartupSteps::initCloudAuth(ProviderContainer* c) { co_await c->read(cloudAuthServiceProvider).initialize(); }

QCoro::Task<void> StartupSteps::claimSyncDevice(ProviderContainer* c) {
    // Runs on beside the rest of start-up; the claim logs its own failures.
    c->read(syncMasterKeyServiceProvider).ensureDeviceClaimed();
    // Ends without waiting for the claim, so AppBootstrap sees only what the call above throws
    // before it returns.
    co_return;
}

QCoro::Task<void> StartupSteps::performAudioAudit(ProviderContainer* c) {
    const AudioAuditResult result = co_await c->read(audioAuditServiceProvider).performAudit();
    // Silent when the audit changed nothing; one repaired note without a deleted orphan is enough
    // for the line.
    if (result.fixedNotes > 0 || result.deletedOrphans > 0)
        Logger::print(QStringLiteral("[BOOTSTRAP] Audio audit: fixed ") + QString::number(result.fixedNotes) +
                      QStringLiteral(" notes, deleted ") + QString::number(result.deletedOrphans) +
                      QStringLiteral(" orphans, freed ") + result.formattedOrphanSize());
}

QCoro::Task<void> StartupSteps::startPeriodicCleanups(ProviderContainer* c) {
    // None of the three starts is awaited, so passes may still be running when this step ends. The
    // audit stands earlier in the same phase and is awaited, so it is over before the first pass
    // begins.
    c->read(audioCleanupServiceProvider).startPeriodicCleanup();
    c->read(trashCleanupServiceProvider).startPeriodicCleanup();
    c->read(scratchpadCleanupServiceProvider).startPeriodicCleanup();
    // Plain text of locked notes that a crash left in the temporary folder.
    LockedExportRegistry::system().purge();
    co_return;
}

QCoro::Task<void> StartupSteps::initTranscriptionQueue(ProviderContainer* c) {
    // The result is unused; the read comes first so that whatever the repository sets up is there
    // when the queue starts.
    c->read(notesRepositoryProvider);
    TranscriptionQueue& queue = c->read(transcriptionQueueProvider);
    co_await queue.init(&c->read(transcriptionNoteStoreProvider));
}

QCoro::Task<void> StartupSteps::recoverInterruptedDictation(ProviderContainer* c) {
    // Before the desktop service listens: a new dictation would write a journal of its own.
    const QString folder = co_await AppStorageDirectoryResolver::instance().audioDirectory();
    // The journal lies in the recording's own folder under a fixed name, so a folder is enough to
    // look for an interrupted recording.
    co_await c->read(quickNoteSaverProvider).recoverInterrupted(folder);
}

QCoro::Task<void> StartupSteps::initFloatingBubble(ProviderContainer* c) {
    c->read(floatingBubbleServiceProvider);
    co_return;
}

QCoro::Task<void> StartupSteps::initializeNotifications(ProviderContainer* c) {
    // If this throws, the reminders below are not rescheduled; the step is one whose failure is
    // only logged, so start-up continues without them.
    co_await c->read(notificationServiceProvider).initialize();
    Logger::print(QStringLiteral("[BOOTSTRAP] NotificationService inicializovaný (permission deferred)"));
    co_await c->read(tasksRepositoryProvider).rescheduleAllReminders();
    Logger::print(QStringLiteral("[BOOTSTRAP] Task reminders preplánované"));
}

QCoro::Task<void> StartupSteps::initializeDesktopService(ProviderContainer* c) {
    DesktopService& desktop = c->read(desktopServiceProvider);
    // This read and the next ones whose result is dropped fetch what a dictation works with before
    // init() hands over the callbacks, not during the first recording.
    c->read(audioRecorderServiceProvider);
    c->read(notesRepositoryProvider);
    TranscriptionQueue& queue = c->read(transcriptionQueueProvider);
    c->read(settingsServiceProvider);
    // The lambdas below capture this pointer, so the callbacks object must live as long as the
    // desktop service may call them.
    DictationCallbacks* callbacks = &c->read(dictationCallbacksProvider);
    // Linked before the awaited init(): the queue was started by an earlier step and may change
    // its status while init() is suspended.
    followQueueStatus(queue, desktop);
    // Named, not lambdas in the co_await expression: g++ 12 destroys those twice.
    const DesktopService::StartCallback onStart = [callbacks] { return callbacks->start(); };
    const DesktopService::StopCallback onStop = [callbacks] { return callbacks->stop(); };
    const DesktopService::DiscardCallback onDiscard = [callbacks] { return callbacks->discard(); };
    co_await desktop.init(onStart, onStop, onDiscard);
    Logger::print(QStringLiteral("[BOOTSTRAP] Desktop service initialized"));
}

// Has to stand after startPeriodicCleanups in the list: run earlier, it would find no pass running
// and release the memory too soon.
QCoro::Task<void> StartupSteps::releaseStartupMemory(ProviderContainer* c) {
    // The first clean-up passes read every note beside the rest of start-up; what they
    // and the audit leave in the page cache and the allocator's free lists is given back
    // once they end, not kept for the whole session.
    const PeriodicCleanup* passes[] = {&c->read(audioCleanupServiceProvider), &c->read(trashCleanupServiceProvider),
                                       &c->read(scratchpadCleanupServiceProvider)};
    const auto passRunning = [&passes] {
        return std::any_of(std::begin(passes), std::end(passes), [](const PeriodicCleanup* p) { return p->isPassRunning(); });
    };
    constexpr auto step = 50ms;
    constexpr auto longestWait = 30s;
    // Checks every 50 ms and sleeps at most 600 times (600 x 50 ms = 30 s); with no pass running
    // it goes straight on. The counter adds up the sleeps asked for, not the time gone by, so a
    // busy event loop makes the real wait longer. After the limit the memory is released even if a
    // pass still runs.
    for (auto waited = 0ms; passRunning() && waited < longestWait; waited += step) co_await QCoro::sleepFor(step);
    // The database goes first, so that the memory it frees is already on the free lists when the
    // heap is trimmed.
    co_await c->read(appDatabaseProvider).releaseMemory();
    HeapTrim::releaseFreeMemory();
}

}  // namespace quillora
