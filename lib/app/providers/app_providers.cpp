/*
 * Says how the application's services are built, as global Provider objects whose functions run
 * against a ProviderContainer. A builder asks the container for what it needs, wraps it in
 * adapters and callbacks, and returns a shared pointer whose deleter settles how the service ends.
 * Some providers add a second function that stops, closes or disposes of the service. Where a
 * callback looks a service up at call time, that service is not needed during construction, which
 * also breaks a cycle between sign-in and sync. The endpoints and the host decide between online
 * and offline services and whether native channels exist.
 */
#include "app/providers/app_providers.h"
#include "app/providers/llm_clients.h"

#include "app/providers/settings_providers.h"
#include "features/settings/controllers/settings_controller.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QNetworkAccessManager>
#include <QProcessEnvironment>

#include "app/dictation/dictation_callbacks.h"
#include "core/services/notes/locked_export_registry.h"
#include "app/dictation/quick_note_saver.h"
#include "core/database/app_database.h"
#include "core/network/network_thread.h"
#include "core/platform/method_channel.h"
#include "app/providers/app_host.h"
#include "core/failure_texts/shown_error_text.h"
#include "core/services/cloud/cloud_auth_service.h"
#include "core/services/cloud/current_user_stream.h"
#include "core/services/transcription/deferred_post_processor.h"
#include "app/providers/offline_cloud_auth.h"
#include "app/providers/offline_sync_service.h"
#include "core/providers/provider_container.h"
#include "app/providers/service_endpoints.h"
#include "core/services/audio/audio_audit_service.h"
#include "core/services/audio/audio_import_service.h"
#include "core/services/audio/qt_audio_file_picker.h"
#include "core/services/audio/audio_cleanup_service.h"
#include "core/services/audio/audio_converter_service.h"
#include "core/services/audio/io_realtime_web_socket.h"
#include "core/services/audio/qt_audio_player_platform.h"
#include "core/services/audio/qt_audio_recorder_platform.h"
#include "core/services/audio/settings_recorder_settings.h"
#include "core/services/cleanup/database_cleanup_store.h"
#include "core/services/cleanup/scratchpad_cleanup_service.h"
#include "core/services/cleanup/trash_cleanup_service.h"
#include "core/services/desktop/audio_recorder_dictation_recorder.h"
#include "core/services/desktop/clipboard_text.h"
#include "core/services/desktop/desktop_service.h"
#include "core/services/desktop/qt_desktop_window.h"
#include "core/services/desktop/qt_timer_scheduler.h"
#include "core/services/desktop/qt_tray_icon.h"
#include "core/services/desktop/settings_service_desktop_store.h"
#include "core/services/desktop/wayland_session.h"
#include "core/services/diagnostics/crash_log_service.h"
#include "core/services/export/project_export_service.h"
#include "core/services/llm/settings_service_llm_settings.h"
#include "core/services/llm_service.h"
#include "core/services/merge/note_merge_service.h"
#include "core/services/notifications/dbus_notification_backend.h"
#include "core/services/notifications/notification_service.h"
#include "core/services/overlay/audio_recorder_bubble_recorder.h"
#include "core/services/overlay/floating_bubble_service.h"
#include "core/services/security/keychain_secure_storage.h"
#include "core/services/security/vault_service.h"
#include "core/services/settings/file_preferences_store.h"
#include "core/services/settings/settings_service.h"
#include "core/services/sync/backend_client.h"
#include "core/services/sync/sync_account_reset.h"
#include "core/services/sync/sync_master_key_service.h"
#include "core/services/sync/sync_service.h"
#include "core/services/transcription/ai_post_processor.h"
#include "core/services/transcription/elevenlabs_realtime_transcription_service.h"
#include "core/services/transcription/on_device_transcription_engines.h"
#include "core/services/transcription/parakeet/parakeet_service.h"
#include "core/services/transcription/notes_repository_transcription_store.h"
#include "core/services/transcription/settings_service_transcription_settings.h"
#include "core/services/transcription/transcription_queue.h"
#include "core/services/transcription/unified_transcription_service.h"
#include "core/services/transcription/whisper/model_download_service.h"
#include "core/services/transcription/whisper/whisper_bridge.h"
#include "core/services/transcription/whisper/whisper_library.h"
#include "core/services/translation/translation_pipeline_service.h"
#include "core/services/tts/settings_service_tts_settings.h"
#include "core/services/tts/tts_service.h"
#include "core/storage/app_storage_directory_resolver.h"
#include "core/services/audio/audio_player_service.h"
#include "core/services/audio/audio_recorder_service.h"
#include "core/services/notes/notes_repository.h"
#include "core/notes/repositories/projects_repository.h"
#include "core/services/notes/notification_task_reminder_scheduler.h"
#include "core/notes/repositories/tags_repository.h"
#include "core/services/notes/tasks_repository.h"
#include "core/notes/repositories/writing_style_repository.h"
#include "features/onboarding/services/onboarding_service.h"
#include "app/bootstrap/app_arguments.h"

namespace quillora {

namespace {

// A value that lives on after the container lets go of it (a process-wide instance).
template <class T>
std::shared_ptr<T> unowned(T& value) {
    // The deleter does nothing, so the real owner must outlive the pointer. It also serves for
    // objects that belong to another provider or sit inside one, such as the database's
    // conversations DAO. Naming the type, as in unowned<SyncDeviceClaim>(service), gives a pointer
    // to the interface.
    return std::shared_ptr<T>(&value, [](T*) {});
}

// Deletes the value first, then the helpers it was made with.
template <class T, class... Helpers>
std::shared_ptr<T> owning(T* value, std::shared_ptr<Helpers>... helpers) {
    // For values that keep plain pointers or references to their helpers. The deleter holds a
    // share in each helper, so they outlive the value. With owning(queue, settings, steps) the
    // queue is deleted first, then settings and steps are released, in that order. The explicit
    // reset matters because a deleter can live on in the control block while a weak pointer
    // exists; it needs the lambda to be mutable. A null helper is fine, as resetting it does
    // nothing.
    return std::shared_ptr<T>(value, [helpers...](T* v) mutable {
        delete v;
        ((helpers.reset()), ...);
    });
}

// A QObject that may still have queued work when released goes on the event loop.
template <class T>
std::shared_ptr<T> later(T* value) {
    // Qt destroys the object when its thread's event loop next gets control, so a slot or callback
    // still on the stack can return first. After the loop has ended for good the deletion does not
    // happen, so work that must be done at exit belongs in a provider's second function, not in
    // the destructor.
    return std::shared_ptr<T>(value, [](T* v) { v->deleteLater(); });
}

// Turns the stored hour and minute into a QTime, for example 9 and 30 into 09:30:00. Values
// outside the clock's range give an invalid QTime rather than an error. The settings pointer is
// used after the call has begun, so it must outlive the task.
QCoro::Task<QTime> reminderTimeOf(SettingsService* settings) {
    const TimeOfDay time = co_await settings->getTaskReminderTime();
    co_return QTime(time.hour, time.minute);
}

// A free function without state, so its address can be given to the recorder as the folder
// callback. The folder is asked for on each call and not remembered here.
QCoro::Task<QString> recordingsFolder() {
    const QString folder = co_await AppStorageDirectoryResolver::instance().audioDirectory();
    co_return folder;
}

// An unknown id gives no value instead of an exception. The id is taken by value so that it lives
// in the coroutine frame; the repository is a plain pointer and must last until the lookup is
// done.
QCoro::Task<std::optional<QString>> transcriptOf(NotesRepository* notes, QString noteId) {
    const auto note = co_await notes->getNoteById(noteId);
    if (!note) co_return std::nullopt;
    co_return note->transcript;
}

}  // namespace

// The host of a run without a runner: no window, no messenger and no restart function. The
// builders below have to cope with that: recorder, hotkeys and bubble go without their channel,
// while the audio converter's channel throws. The folder comes from Qt, which needs the
// application object to exist before this runs.
const Provider<AppHost> appHostProvider(QStringLiteral("appHostProvider"), [](ProviderContainer&) {
    auto host = std::make_shared<AppHost>();
    host->executableDir = QCoreApplication::applicationDirPath();
    return host;
});

// A default set of addresses. Builders take their addresses from here while they run, so other
// endpoints have to be in place before the first service that uses them is built; a finished
// service does not look again.
const Provider<ServiceEndpoints> serviceEndpointsProvider(QStringLiteral("serviceEndpointsProvider"),
                                                          [](ProviderContainer&) {
                                                              return std::make_shared<ServiceEndpoints>();
                                                          });

const Provider<TimerScheduler> timerSchedulerProvider(QStringLiteral("timerSchedulerProvider"), [](ProviderContainer&) {
    // The cast shares ownership with the original pointer, so the concrete scheduler is still
    // destroyed by the deleter it was made with.
    return std::static_pointer_cast<TimerScheduler>(std::make_shared<QtTimerScheduler>());
});

const Provider<QNetworkAccessManager> networkAccessManagerProvider(QStringLiteral("networkAccessManagerProvider"),
                                                                   [](ProviderContainer&) {
                                                                       // One manager serves the backend client, the cloud
                                                                       // sign-in and the model downloads. Qt ties it to the
                                                                       // thread that creates it, so those services belong
                                                                       // on that thread too. Replies may still be under way
                                                                       // at release, hence the deferred deletion.
                                                                       return later(new QNetworkAccessManager());
                                                                   });

// Kept apart from the shared network manager: the unified transcription service is handed this
// thread for its requests.
const Provider<NetworkThread> speechToTextNetworkThreadProvider(QStringLiteral("speechToTextNetworkThreadProvider"),
                                                         [](ProviderContainer&) { return std::make_shared<NetworkThread>(); });

// The second function closes the database explicitly instead of leaving that to the last owner.
// Repositories and cleanup stores are built over this one object, so none of them may use it after
// the container has closed it.
const Provider<AppDatabase> appDatabaseProvider(
    QStringLiteral("appDatabaseProvider"), [](ProviderContainer&) { return std::make_shared<AppDatabase>(); },
    [](AppDatabase& db) { db.close(); });

const Provider<NotesRepository> notesRepositoryProvider(QStringLiteral("notesRepositoryProvider"),
                                                        [](ProviderContainer& c) {
                                                            // The vault's provider is defined further down. That
                                                            // does no harm, because it is named inside the
                                                            // function and not while the global is being
                                                            // initialised; the same holds for the other forward
                                                            // uses here.
                                                            auto& db = c.watch(appDatabaseProvider);
                                                            auto& vault = c.watch(vaultServiceProvider);
                                                            return std::make_shared<NotesRepository>(db, vault);
                                                        });

const Provider<ProjectsRepository> projectsRepositoryProvider(QStringLiteral("projectsRepositoryProvider"),
                                                              [](ProviderContainer& c) {
                                                                  return std::make_shared<ProjectsRepository>(
                                                                      c.watch(appDatabaseProvider));
                                                              });

const Provider<TagsRepository> tagsRepositoryProvider(QStringLiteral("tagsRepositoryProvider"), [](ProviderContainer& c) {
    return std::make_shared<TagsRepository>(c.watch(appDatabaseProvider));
});

const Provider<TasksRepository> tasksRepositoryProvider(QStringLiteral("tasksRepositoryProvider"),
                                                        [](ProviderContainer& c) {
                                                            auto& db = c.watch(appDatabaseProvider);
                                                            // The repository takes the scheduler by reference,
                                                            // so it has to be kept alive beside it; owning at
                                                            // the end deletes the repository before the
                                                            // scheduler. The notification service behind the
                                                            // scheduler belongs to its own provider.
                                                            auto reminders = std::make_shared<NotificationTaskReminderScheduler>(
                                                                c.read(notificationServiceProvider));
                                                            // A client of its own, over the application's settings
                                                            // and at the same service addresses as every other one.
                                                            c.watch(settingsServiceProvider);
                                                            auto* repository = new TasksRepository(
                                                                db, *reminders, LlmClients::make(c), {},
                                                                &c.watch(vaultServiceProvider));
                                                            return owning(repository, reminders);
                                                        });

const Provider<WritingStyleRepository> writingStyleRepositoryProvider(QStringLiteral("writingStyleRepositoryProvider"),
                                                                      [](ProviderContainer& c) {
                                                                          return std::make_shared<WritingStyleRepository>(
                                                                              c.watch(appDatabaseProvider));
                                                                      });

const Provider<ConversationsDao> conversationsDaoProvider(QStringLiteral("conversationsDaoProvider"),
                                                          [](ProviderContainer& c) {
                                                              // The DAO is part of the database object, so the
                                                              // pointer owns nothing and becomes invalid with the
                                                              // database.
                                                              return unowned(c.watch(appDatabaseProvider).conversationsDao());
                                                          });

const Provider<SettingsService> settingsServiceProvider(QStringLiteral("settingsServiceProvider"), [](ProviderContainer&) {
    // The settings are one per process. Containers that do not replace this provider share them,
    // and releasing a container leaves them alone.
    return unowned(SettingsService::instance());
});

const Provider<PreferencesStore> preferencesStoreProvider(QStringLiteral("preferencesStoreProvider"), [](ProviderContainer&) {
    return std::static_pointer_cast<PreferencesStore>(std::make_shared<FilePreferencesStore>());
});

const Provider<OnboardingService> onboardingServiceProvider(QStringLiteral("onboardingServiceProvider"),
                                                            [](ProviderContainer& c) {
                                                                // The onboarding service wants a shared pointer, but
                                                                // the store already has an owner in its own
                                                                // provider. The empty deleter prevents a second
                                                                // delete; the store must therefore outlive the
                                                                // onboarding service.
                                                                auto preferences = std::shared_ptr<PreferencesStore>(
                                                                    &c.read(preferencesStoreProvider), [](PreferencesStore*) {});
                                                                return std::make_shared<OnboardingService>(
                                                                    c.read(settingsServiceProvider), preferences);
                                                            });

const Provider<VaultService> vaultServiceProvider(QStringLiteral("vaultServiceProvider"), [](ProviderContainer& c) {
    // The vault gets a key storage of its own that no other provider refers to, and works on the
    // same database as the notes.
    return later(new VaultService(c.watch(appDatabaseProvider), std::make_shared<KeychainSecureStorage>()));
});

namespace {
// Sync and its device claim are one offline service when no backend is configured.
const Provider<OfflineSyncService> offlineSyncServiceProvider(QStringLiteral("offlineSyncServiceProvider"), [](ProviderContainer&) {
    return std::make_shared<OfflineSyncService>();
});

// The switch between online and offline for the device claim and for sync. The sign-in provider
// tests the same setting itself, and the three have to agree: online sync over the offline sign-in
// would have no session to work with.
bool backendConfigured(ProviderContainer& c) { return c.read(serviceEndpointsProvider).backend.isConfigured(); }

// The hosted backend's REST client; its session is the cloud sign-in's.
const Provider<BackendClient> backendClientProvider(QStringLiteral("backendClientProvider"), [](ProviderContainer& c) {
    CloudAuthSession* auth = &c.read(cloudAuthServiceProvider);
    // The client gets a way to ask for the session, not the session itself, so a sign-out or a
    // renewed token shows at the next question. User id and token are read together in one call,
    // and a signed-out user gives no session at all.
    BackendClient::SessionSource session = [auth]() -> std::optional<BackendSession> {
        const auto user = auth->currentUser();
        if (!user) return std::nullopt;
        return BackendSession{user->id, auth->accessToken()};
    };
    return std::make_shared<BackendClient>(c.read(serviceEndpointsProvider).backend, session,
                                           &c.read(networkAccessManagerProvider));
});

const Provider<SyncMasterKeyService> onlineSyncMasterKeyServiceProvider(QStringLiteral("onlineSyncMasterKeyServiceProvider"),
                                                                 [](ProviderContainer& c) {
                                                                     // Reached where a backend is configured: by the
                                                                     // claim and sync providers behind the switch, and by
                                                                     // the account-switch handler, which is set on the
                                                                     // online sign-in alone. Code that has no backend
                                                                     // must use syncMasterKeyServiceProvider instead,
                                                                     // which can fall back to the offline service.
                                                                     return std::make_shared<SyncMasterKeyService>(
                                                                         c.read(settingsServiceProvider),
                                                                         c.read(backendClientProvider));
                                                                 });
}  // namespace

const Provider<SyncDeviceClaim> syncMasterKeyServiceProvider(QStringLiteral("syncMasterKeyServiceProvider"),
                                                             [](ProviderContainer& c) {
                                                                 c.read(settingsServiceProvider);
                                                                 // Both branches return a pointer that owns nothing,
                                                                 // because the concrete service belongs to its own
                                                                 // provider. Online this is the key service the sync
                                                                 // engine works with; offline it is the object that
                                                                 // syncServiceProvider returns as well, so claim and
                                                                 // sync share their state either way.
                                                                 if (backendConfigured(c))
                                                                     return unowned<SyncDeviceClaim>(
                                                                         c.read(onlineSyncMasterKeyServiceProvider));
                                                                 return unowned<SyncDeviceClaim>(c.read(offlineSyncServiceProvider));
                                                             });

const Provider<SyncScheduler> syncServiceProvider(QStringLiteral("syncServiceProvider"), [](ProviderContainer& c) {
    c.watch(appDatabaseProvider);
    c.watch(syncMasterKeyServiceProvider);
    if (!backendConfigured(c)) return unowned<SyncScheduler>(c.read(offlineSyncServiceProvider));
    // The engine needs the concrete online key service, not the claim interface, and so reads the
    // online provider directly. That is valid only after the check above. The pointer keeps its
    // deferred deletion through the cast to the interface.
    std::shared_ptr<SyncService> engine = later(new SyncService(c.read(appDatabaseProvider), c.read(onlineSyncMasterKeyServiceProvider),
                                                                c.read(backendClientProvider)));
    return std::static_pointer_cast<SyncScheduler>(engine);
});

namespace {
// The cast yields null when the sync provider holds something other than the real engine, for
// instance the offline service, and the null is passed on. The container is used when the
// coroutine runs, not when the handler is set, so it must outlive the sign-in service.
QCoro::Task<void> forgetAccountSyncState(ProviderContainer* c) {
    auto forgetting = forgetSyncAccountState(c->read(onlineSyncMasterKeyServiceProvider),
                                             dynamic_cast<SyncService*>(&c->read(syncServiceProvider)));
    co_await forgetting;
}
}  // namespace

const Provider<CloudAuthSession> cloudAuthServiceProvider(QStringLiteral("cloudAuthServiceProvider"), [](ProviderContainer& c) {
    const BackendConfig& backend = c.read(serviceEndpointsProvider).backend;
    // Without a backend the sign-in is an offline object and the function ends here, so neither
    // the shared preferences nor the network manager is asked for.
    if (!backend.isConfigured())
        return std::static_pointer_cast<CloudAuthSession>(later(new OfflineCloudAuth()));
    CloudAuthService::Dependencies deps;
    deps.config = backend;
    deps.preferences = &c.read(preferencesStoreProvider);
    deps.network = &c.read(networkAccessManagerProvider);
    auto* service = new CloudAuthService(std::move(deps));
    // The handler keeps the container and looks the sync services up when an account switch
    // happens. Reading them here would go in a circle: the online key service reads the backend
    // client, and the backend client reads this very provider.
    ProviderContainer* container = &c;
    service->setAccountSwitchHandler([container] { return forgetAccountSyncState(container); });
    return std::static_pointer_cast<CloudAuthSession>(later(service));
});

const Provider<CurrentUserStream> currentUserProvider(QStringLiteral("currentUserProvider"), [](ProviderContainer& c) {
    // Built over whichever sign-in the provider above chose, so listeners need not know whether a
    // backend is configured.
    return later(new CurrentUserStream(c.watch(cloudAuthServiceProvider)));
});

const Provider<ElevenLabsRealtimeTranscriptionService> elevenLabsRealtimeTranscriptionServiceProvider(
    QStringLiteral("elevenLabsRealtimeTranscriptionServiceProvider"),
    [](ProviderContainer& c) {
        // The API key is fetched through a callback and not copied, so a key entered later is used
        // without building the service again. The socket is likewise opened through a function,
        // which keeps the service independent of the concrete socket class.
        SettingsService* settings = &c.read(settingsServiceProvider);
        auto* service = new ElevenLabsRealtimeTranscriptionService(
            [settings] { return settings->getElevenLabsApiKey(); },
            [](QUrl url, QMap<QByteArray, QByteArray> headers) {
                return IoRealtimeWebSocket::open(std::move(url), std::move(headers));
            });
        // Set before the service is handed out, so that no connection can be opened to another
        // address first.
        service->setBaseUrl(c.read(serviceEndpointsProvider).elevenLabsRealtime);
        return later(service);
    },
    [](ElevenLabsRealtimeTranscriptionService& service) { service.dispose(); });

const Provider<UnifiedTranscriptionService> unifiedTranscriptionServiceProvider(
    QStringLiteral("unifiedTranscriptionServiceProvider"), [](ProviderContainer& c) {
        // This is the realtime service the audio recorder also uses, so live transcription and
        // recording work on the same connection object.
        auto& realtime = c.read(elevenLabsRealtimeTranscriptionServiceProvider);
        // The adapter is passed by reference to the engines and to the service, which is why it
        // goes into owning with them. The whisper bridge is only borrowed from its provider.
        auto settings = std::make_shared<SettingsServiceTranscriptionSettings>(c.read(settingsServiceProvider));
        // The Parakeet engine is one per process: its server and installation are shared.
        auto local = std::make_shared<OnDeviceTranscriptionEngines>(*settings, unowned(c.read(whisperBridgeProvider)),
                                                                    &ParakeetService::instance());
        auto* service = new UnifiedTranscriptionService(*settings, realtime, *local, &c.read(speechToTextNetworkThreadProvider),
                                                        c.read(serviceEndpointsProvider).speechToText);
        return owning(service, settings, local);
    });

const Provider<WhisperBridge> whisperBridgeProvider(QStringLiteral("whisperBridgeProvider"), [](ProviderContainer& c) {
    const ServiceEndpoints& endpoints = c.read(serviceEndpointsProvider);
    // The places to look for the library come from the configured path and the program's folder.
    // The folder is that of the host, so a replaced host also changes where the library is sought.
    auto library = std::make_shared<WhisperLibrary>(
        WhisperLibrary::defaultCandidates(endpoints.whisperLibraryPath, c.read(appHostProvider).executableDir));
    return std::make_shared<WhisperBridge>(std::move(library));
});

const Provider<ModelDownloadService> modelDownloadServiceProvider(
    QStringLiteral("modelDownloadServiceProvider"), [](ProviderContainer& c) {
        // Cancelling is left to the second function: a download still running at release is
        // stopped before the service goes, while the shared network manager lives on for others.
        return std::make_shared<ModelDownloadService>(c.read(networkAccessManagerProvider),
                                                      c.read(serviceEndpointsProvider).whisperModels);
    },
    [](ModelDownloadService& service) { service.cancel(); });

const Provider<AudioRecorderService> audioRecorderServiceProvider(
    QStringLiteral("audioRecorderServiceProvider"), [](ProviderContainer& c) {
        auto& realtime = c.read(elevenLabsRealtimeTranscriptionServiceProvider);
        auto settings = std::make_shared<SettingsRecorderSettings>(&c.read(settingsServiceProvider));
        // The recorder keeps a plain pointer to the settings adapter and takes the folder as a
        // function, so the storage location is asked for when it is needed. The platform object is
        // moved in and belongs to the recorder.
        auto* recorder = new AudioRecorderService(std::make_unique<QtAudioRecorderPlatform>(), &realtime, settings.get(),
                                                  &recordingsFolder);
        // A native recorder that ends a recording by itself reports it on this channel.
        const AppHost& host = c.read(appHostProvider);
        std::shared_ptr<MethodChannel> channel;
        // Without a messenger the channel stays null and the recorder works without native
        // reports. The null pointer can still be passed to owning below.
        if (host.messenger) {
            channel = std::make_shared<MethodChannel>(*host.messenger, AudioRecorderService::recordingChannelName);
            recorder->setRecordingChannel(channel.get());
        }
        return owning(recorder, settings, channel);
    });

const Provider<MethodChannel> audioConverterMethodChannelProvider(
    QStringLiteral("audioConverterMethodChannelProvider"),
    [](ProviderContainer& c) -> std::shared_ptr<MethodChannel> {
        const AppHost& host = c.read(appHostProvider);
        // Unlike the recorder, this provider has nothing to offer without a messenger and throws.
        // Check the host before reading it, or be ready for a ProviderError.
        if (!host.messenger) throw ProviderError(QStringLiteral("The runner's audio converter needs the host messenger"));
        auto channel = std::make_shared<MethodChannel>(*host.messenger, AudioConverterService::channelName);
        // The converter's channel is a static of the class, not a member of this container: the
        // container that builds its channel last sets it for the whole process.
        AudioConverterService::setChannel(channel.get());
        return channel;
    },
    [](MethodChannel& channel) {
        // Cleared only while it is still this container's channel. If container A sets its channel
        // and B then sets another, releasing A leaves B's in place; without the test, B would lose
        // its converter.
        if (AudioConverterService::channel() == &channel) AudioConverterService::setChannel(nullptr);
    });

const Provider<AudioPlayerService> audioPlayerServiceProvider(
    QStringLiteral("audioPlayerServiceProvider"),
    [](ProviderContainer& c) {
        // The platform is made with the settings at hand, so that playback goes to the output
        // chosen there. The player is disposed of first and deleted later, when pending events can
        // no longer reach a half-destroyed object.
        return later(new AudioPlayerService(QtAudioPlayerPlatform::onChosenOutput(c.read(settingsServiceProvider))));
    },
    [](AudioPlayerService& player) { player.dispose(); });

const Provider<AudioAuditService> audioAuditServiceProvider(QStringLiteral("audioAuditServiceProvider"),
                                                            [](ProviderContainer& c) {
                                                                return std::make_shared<AudioAuditService>(
                                                                    c.read(notesRepositoryProvider),
                                                                    AppStorageDirectoryResolver::instance());
                                                            });

const Provider<AudioFilePicker> audioFilePickerProvider(
    QStringLiteral("audioFilePickerProvider"),
    [](ProviderContainer&) -> std::shared_ptr<AudioFilePicker> { return std::make_shared<QtAudioFilePicker>(); });

const Provider<AudioImportService> audioImportServiceProvider(
    QStringLiteral("audioImportServiceProvider"), [](ProviderContainer& c) {
        return std::make_shared<AudioImportService>(AppStorageDirectoryResolver::instance(), c.read(audioFilePickerProvider));
    });

// One per container (the process has one): made like `getInstance`, but over this
// container's repository and settings, so a test's container never reaches another's.
const Provider<AudioCleanupService> audioCleanupServiceProvider(
    QStringLiteral("audioCleanupServiceProvider"),
    [](ProviderContainer& c) {
        // The hours and the protected minutes are read through callbacks, so a changed setting
        // counts at the next question without a new service. The second function stops the
        // periodic timer before the service is released, as a late tick would otherwise meet a
        // service that is going away.
        SettingsService* settings = &c.read(settingsServiceProvider);
        return std::make_shared<AudioCleanupService>(
            c.watch(notesRepositoryProvider), c.read(timerSchedulerProvider), PeriodicCleanup::Clock{},
            [settings] { return settings->getAutoDeleteAudioHours(); },
            [settings] { return settings->getAutoDeleteProtectMinutes(); });
    },
    [](AudioCleanupService& service) { service.stopPeriodicCleanup(); });

const Provider<TranscriptionQueue> transcriptionQueueProvider(
    QStringLiteral("transcriptionQueueProvider"), [](ProviderContainer& c) {
        auto settings = std::make_shared<SettingsServiceTranscriptionSettings>(c.read(settingsServiceProvider));
        TranscriptionQueue::Dependencies deps;
        deps.database = &c.read(appDatabaseProvider);
        deps.settings = settings.get();
        // The container is captured so that the transcription service is looked up when the queue
        // asks for one, not while the queue is being built. The container must outlive the queue.
        ProviderContainer* container = &c;
        deps.transcriber = [container]() -> AudioTranscriber* {
            return &container->read(unifiedTranscriptionServiceProvider);
        };
        deps.copyToClipboard = &ClipboardText::copy;
        auto* queue = new TranscriptionQueue(std::move(deps));
        // Set before the queue resumes left-over jobs, so they get their AI steps too.
        auto steps = std::make_shared<DeferredPostProcessor>(
            [container]() -> TranscriptionPostProcessor& { return container->read(transcriptionPostProcessorProvider); });
        queue->setPostProcessor(steps.get());
        // The queue holds plain pointers to the settings adapter and to the steps; it is deleted
        // first, and both helpers are released after it.
        return owning(queue, settings, steps);
    });

const Provider<TranscriptionNoteStore> transcriptionNoteStoreProvider(
    QStringLiteral("transcriptionNoteStoreProvider"), [](ProviderContainer& c) {
        // A thin adapter over the repository: what transcription writes goes through the same
        // notes repository as the rest of the application, vault included.
        return std::static_pointer_cast<TranscriptionNoteStore>(
            std::make_shared<NotesRepositoryTranscriptionStore>(c.watch(notesRepositoryProvider)));
    });

const Provider<TranscriptionPostProcessor> transcriptionPostProcessorProvider(
    QStringLiteral("transcriptionPostProcessorProvider"), [](ProviderContainer& c) {
        // The pointers are all borrowed from this container's providers and are not owned by the
        // processor. They come from the same container as the queue's, so the AI steps change the
        // notes in the database the queue works on.
        AiPostProcessor::Dependencies deps;
        deps.database = &c.read(appDatabaseProvider);
        deps.settings = &c.read(settingsServiceProvider);
        deps.llm = &c.read(llmServiceProvider);
        deps.notes = &c.read(notesRepositoryProvider);
        deps.tags = &c.read(tagsRepositoryProvider);
        deps.projects = &c.read(projectsRepositoryProvider);
        deps.tasks = &c.read(tasksRepositoryProvider);
        return std::static_pointer_cast<TranscriptionPostProcessor>(std::make_shared<AiPostProcessor>(deps));
    });

const Provider<QuickNoteSaver> quickNoteSaverProvider(QStringLiteral("quickNoteSaverProvider"), [](ProviderContainer& c) {
    // Hotkey dictations and bubble recordings both end here, so a change in how quick notes are
    // saved applies to the two alike.
    return std::make_shared<QuickNoteSaver>(c.read(notesRepositoryProvider), c.read(transcriptionQueueProvider),
                                            c.read(settingsServiceProvider));
});

const Provider<TrashCleanupService> trashCleanupServiceProvider(
    QStringLiteral("trashCleanupServiceProvider"),
    [](ProviderContainer& c) {
        // The service refers to the store without owning it, so owning releases the store after
        // the service. The retention time is a callback and follows the setting without a rebuild.
        auto store = std::make_shared<DatabaseCleanupStore>(c.watch(appDatabaseProvider));
        SettingsService* settings = &c.read(settingsServiceProvider);
        auto* service = new TrashCleanupService(*store, c.read(timerSchedulerProvider), {},
                                                [settings] { return settings->getTrashRetentionHours(); });
        return owning(service, store);
    },
    [](TrashCleanupService& service) { service.stopPeriodicCleanup(); });

const Provider<ScratchpadCleanupService> scratchpadCleanupServiceProvider(
    QStringLiteral("scratchpadCleanupServiceProvider"),
    [](ProviderContainer& c) {
        // Has a store of its own beside the trash cleanup's, though both work on the same
        // database. The two services can therefore be stopped and released independently, in
        // either order.
        auto store = std::make_shared<DatabaseCleanupStore>(c.watch(appDatabaseProvider));
        SettingsService* settings = &c.read(settingsServiceProvider);
        auto* service = new ScratchpadCleanupService(*store, c.read(timerSchedulerProvider), {},
                                                     [settings] { return settings->getScratchpadAutoDeleteHours(); });
        return owning(service, store);
    },
    [](ScratchpadCleanupService& service) { service.stopPeriodicCleanup(); });

const Provider<NotificationService> notificationServiceProvider(
    QStringLiteral("notificationServiceProvider"), [](ProviderContainer& c) {
        auto backend = std::make_shared<DbusNotificationBackend>();
        SettingsService* settings = &c.read(settingsServiceProvider);
        // The reminder time is asked for through a coroutine, so a time changed in the settings is
        // found at the next question. The settings are process-wide and outlive the service, which
        // the pending task relies on.
        auto* service = new NotificationService(*backend, c.read(timerSchedulerProvider), {},
                                                [settings] { return reminderTimeOf(settings); });
        return owning(service, backend);
    });

const Provider<DesktopWindow> desktopWindowProvider(QStringLiteral("desktopWindowProvider"), [](ProviderContainer& c) {
    // Reads the window from the host at build time. Builders that may run without a window should
    // test the host first, as the desktop service does.
    return std::static_pointer_cast<DesktopWindow>(std::make_shared<QtDesktopWindow>(c.read(appHostProvider).window));
});

const Provider<DesktopService> desktopServiceProvider(
    QStringLiteral("desktopServiceProvider"),
    [](ProviderContainer& c) {
        const AppHost& host = c.read(appHostProvider);
        // Both native parts are optional. With no messenger the hotkey channel is null, and with
        // no window the window pointer is null too, so the window's provider is not read at all.
        std::shared_ptr<MethodChannel> hotkeys;
        if (host.messenger) hotkeys = std::make_shared<MethodChannel>(*host.messenger, "com.quillora/desktop_hotkeys");
        DesktopWindow* window = host.window ? &c.read(desktopWindowProvider) : nullptr;
        // The adapters translate the recorder and the settings into what the desktop service
        // expects. They are made here, are used by this service alone and have to live as long as
        // it does.
        auto recorder = std::make_shared<AudioRecorderDictationRecorder>(c.read(audioRecorderServiceProvider));
        auto settings = std::make_shared<SettingsServiceDesktopStore>(c.read(settingsServiceProvider));
        auto tray = std::make_shared<QtTrayIcon>();
        NotificationService* notifications = &c.read(notificationServiceProvider);
        NotesRepository* notes = &c.read(notesRepositoryProvider);

        // The struct receives plain pointers from get(), which keep nothing alive. A helper added
        // here must also be added to the owning call at the end, or it is destroyed when this
        // function returns.
        DesktopServiceDependencies deps;
        deps.hotkeys = hotkeys.get();
        deps.recorder = recorder.get();
        deps.settings = settings.get();
        deps.tray = tray.get();
        deps.window = window;
        deps.timers = &c.read(timerSchedulerProvider);
        // Microphone warnings must reach the user: a notification that cannot be shown is
        // reported, and the desktop service falls back to the tray or the window.
        deps.showNotification = [notifications](QString title, QString body) {
            return notifications->showInstantNotificationOrThrow(title, body);
        };
        // The id is passed on to a coroutine, so the transcript arrives later and a deleted note
        // gives no value instead of an error.
        deps.readTranscript = [notes](QString noteId) { return transcriptOf(notes, noteId); };
        // The tray speaks the language the notifications do, the interface's.
        deps.texts = [notifications] { return notifications->texts(); };
        deps.setClipboardText = &ClipboardText::copy;
        deps.logEvent = [](const QString& text) { CrashLogService::instance().logEvent(text); };
        // Asks the main event loop to return with this code instead of ending the process on the
        // spot, so code after the loop still runs.
        deps.exitProcess = [](int code) { QCoreApplication::exit(code); };
        // The tray's clipboard switches show on the settings screens too.
        ProviderContainer* container = &c;
        // The settings controller is looked up when a switch is mirrored, not now, so the desktop
        // service can be built without it.
        deps.mirrorSetting = [container](const QString& key, bool value) {
            container->read(settingsProvider).mirrorDesktopSetting(key, value);
        };
        deps.executableDir = host.executableDir;
        // Start-up arguments and session type are read once, at build time; the service sees no
        // later change of the environment.
        deps.startInTray = AppArguments::startInTray();
        deps.waylandSession = WaylandSession::detect(QProcessEnvironment::systemEnvironment());
        // At release the service is disposed of and deleted before the hotkey channel, recorder,
        // settings store and tray icon are let go, in that order.
        return owning(new DesktopService(std::move(deps)), hotkeys, recorder, settings, tray);
    },
    [](DesktopService& service) { service.dispose(); });

const Provider<DictationCallbacks> dictationCallbacksProvider(
    QStringLiteral("dictationCallbacksProvider"), [](ProviderContainer& c) {
        // The error handler is read from the desktop service on each request and returned as a
        // copy, so one that is assigned after this builder has run is still found. The
        // transcription service is also looked up late, when a connection is to be opened.
        DesktopService* desktop = &c.read(desktopServiceProvider);
        NotificationService* notifications = &c.read(notificationServiceProvider);
        ProviderContainer* container = &c;
        // A failure that no notification can show is thrown back, so that the window says it.
        auto callbacks = std::make_shared<DictationCallbacks>(
            c.read(audioRecorderServiceProvider), c.read(settingsServiceProvider), c.read(quickNoteSaverProvider),
            [notifications](QString title, QString body) {
                return notifications->showInstantNotificationOrThrow(title, body);
            },
            [desktop] { return DictationCallbacks::ErrorCallback(desktop->onRecordingError); }, DictationCallbacks::Clock(),
            [container] { container->read(unifiedTranscriptionServiceProvider).openConnection(); });
        // Set before the callbacks are handed out. The texts come from the notification service at
        // each use, so messages follow its language.
        callbacks->setTexts([notifications] { return notifications->texts(); });
        return callbacks;
    });

const Provider<FloatingBubbleService> floatingBubbleServiceProvider(
    QStringLiteral("floatingBubbleServiceProvider"), [](ProviderContainer& c) {
        const AppHost& host = c.read(appHostProvider);
        std::shared_ptr<MethodChannel> channel;
        // The channel is null without a messenger and is passed to the service as a plain pointer,
        // so the bubble service has to accept null.
        if (host.messenger) channel = std::make_shared<MethodChannel>(*host.messenger, "com.quillora/floating_bubble");
        auto* service = new FloatingBubbleService(channel.get(), c.read(timerSchedulerProvider));
        auto recorder = std::make_shared<AudioRecorderBubbleRecorder>(c.read(audioRecorderServiceProvider));
        // A bubble recording is a quick note like a hotkey dictation, saved the same way.
        ProviderContainer* container = &c;
        c.read(notesRepositoryProvider);
        // The saver is looked up when a recording has ended, through the captured container. It
        // gets the file path and the length in milliseconds; the container must still exist at
        // that moment.
        service->init(recorder.get(), [container](QString path, qint64 durationMs) {
            return container->read(quickNoteSaverProvider).saveAndEnqueue(path, durationMs);
        });
        // The service holds plain pointers to the recorder adapter and the channel, so both are
        // released after it.
        return owning(service, recorder, channel);
    });

const Provider<LLMService> llmServiceProvider(
    QStringLiteral("llmServiceProvider"),
    [](ProviderContainer& c) {
        c.watch(settingsServiceProvider);
        // Uses the same factory as the tasks repository, yet they are separate clients: disposing
        // of this one does not end the repository's own.
        return std::shared_ptr<LLMService>(LlmClients::make(c));
    },
    [](LLMService& service) { service.dispose(); });

// The cloud voices live at the same hosts as the providers' other services.
const Provider<TtsService> ttsServiceProvider(
    QStringLiteral("ttsServiceProvider"),
    [](ProviderContainer& c) {
        const ServiceEndpoints& hosts = c.read(serviceEndpointsProvider);
        TtsServiceOptions options;
        // The two addresses come from different groups: OpenAI's from the language models,
        // ElevenLabs' from speech to text. Pointing either provider at another host thereby moves
        // its voices too.
        options.endpoints.openai = hosts.llm.openai;
        options.endpoints.elevenLabs = hosts.speechToText.elevenLabsBaseUrl;
        SettingsService* settings = &c.read(settingsServiceProvider);
        // A factory rather than a player: each call makes a new one, owned by the caller, from the
        // settings as they are then, so a newly chosen output applies from the next player on.
        options.player = [settings]() -> std::unique_ptr<AudioPlayerPlatform> {
            return QtAudioPlayerPlatform::onChosenOutput(*settings);
        };
        return later(new TtsService(std::make_shared<SettingsServiceTtsSettings>(c.watch(settingsServiceProvider)),
                                    std::move(options)));
    },
    [](TtsService& service) { service.dispose(); });

const Provider<NoteMergeService> noteMergeServiceProvider(
    QStringLiteral("noteMergeServiceProvider"), [](ProviderContainer& c) {
        // The notes, tags and tasks come from this container's repositories, so a merge sees the
        // same data as the screens; the storage folder is the process-wide one.
        return std::make_shared<NoteMergeService>(c.read(notesRepositoryProvider), c.read(settingsServiceProvider),
                                                  c.read(tagsRepositoryProvider), c.read(tasksRepositoryProvider),
                                                  AppStorageDirectoryResolver::instance());
    });

const Provider<TranslationPipelineService> translationPipelineServiceProvider(
    QStringLiteral("translationPipelineServiceProvider"), [](ProviderContainer& c) {
        // Joins two existing services instead of making its own, so translation uses the
        // transcription settings and the LLM client of the rest of the application.
        return std::make_shared<TranslationPipelineService>(c.watch(unifiedTranscriptionServiceProvider),
                                                            c.watch(llmServiceProvider));
    });

const Provider<ProjectExportService> projectExportServiceProvider(
    QStringLiteral("projectExportServiceProvider"), [](ProviderContainer& c) {
        ProjectExportService::Options options;
        // The export service reports a locked archive's path through this hook, and the
        // process-wide registry remembers it. The service itself stays unaware of the registry, so
        // another hook can take its place.
        options.lockedArchiveStarting = [](const QString& path) { LockedExportRegistry::system().remember(path); };
        options.failureText = shownErrorText;
        return std::make_shared<ProjectExportService>(c.read(notesRepositoryProvider), c.read(projectsRepositoryProvider),
                                                      AppStorageDirectoryResolver::instance(), options);
    });

}  // namespace quillora
