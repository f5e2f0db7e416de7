/*
 * Declares the start-up steps as static coroutines with no state of their own, which lets
 * AppBootstrap list, order and classify them freely. The container is borrowed and used without a
 * null check, so it must exist and stay alive until the returned task has finished, not just until
 * the call returns.
 */
#pragma once

#include <qcoro/qcorotask.h>

namespace quillora {

class ProviderContainer;

// The steps of the start-up sequence, each over the services of one container.
class StartupSteps {
public:
    static QCoro::Task<void> loadAppVersion();
    static QCoro::Task<void> openDatabase(ProviderContainer* c);
    static QCoro::Task<void> initSystemProjects(ProviderContainer* c);
    static QCoro::Task<void> printSystemProjects(ProviderContainer* c);
    static QCoro::Task<void> initBuiltInWritingStyles(ProviderContainer* c);
    static QCoro::Task<void> initSettings(ProviderContainer* c);
    static QCoro::Task<void> initCloudAuth(ProviderContainer* c);
    static QCoro::Task<void> claimSyncDevice(ProviderContainer* c);
    static QCoro::Task<void> performAudioAudit(ProviderContainer* c);
    static QCoro::Task<void> startPeriodicCleanups(ProviderContainer* c);
    static QCoro::Task<void> initTranscriptionQueue(ProviderContainer* c);
    // Await this before initializeDesktopService, after which a new dictation can replace the
    // journal.
    static QCoro::Task<void> recoverInterruptedDictation(ProviderContainer* c);
    static QCoro::Task<void> initFloatingBubble(ProviderContainer* c);
    static QCoro::Task<void> initializeNotifications(ProviderContainer* c);
    static QCoro::Task<void> initializeDesktopService(ProviderContainer* c);
    static QCoro::Task<void> releaseStartupMemory(ProviderContainer* c);
};

}  // namespace quillora
