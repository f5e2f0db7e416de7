#pragma once

#include "core/providers/provider.h"

class QNetworkAccessManager;

namespace quillora {

class AppDatabase;
class AudioAuditService;
class AudioCleanupService;
class AudioFilePicker;
class AudioImportService;
class AudioPlayerService;
class AudioRecorderService;
class MethodChannel;
class NetworkThread;
class ModelDownloadService;
class CloudAuthSession;
class ConversationsDao;
class CurrentUserStream;
class DesktopService;
class DesktopWindow;
class DictationCallbacks;
class ElevenLabsRealtimeTranscriptionService;
class FloatingBubbleService;
class LLMService;
class NoteMergeService;
class NotesRepository;
class NotificationService;
class OnboardingService;
class PreferencesStore;
class ProjectExportService;
class ProjectsRepository;
class QuickNoteSaver;
class ScratchpadCleanupService;
class SettingsService;
class SyncDeviceClaim;
class SyncScheduler;
class TagsRepository;
class TasksRepository;
class TimerScheduler;
class TranscriptionNoteStore;
class TranscriptionPostProcessor;
class TranscriptionQueue;
class TranslationPipelineService;
class TrashCleanupService;
class TtsService;
class UnifiedTranscriptionService;
class VaultService;
class WhisperBridge;
class WritingStyleRepository;
struct AppHost;
struct ServiceEndpoints;

// The host's window and messenger; the entry point gives the real ones.
extern const Provider<AppHost> appHostProvider;
// The outside services' hosts, loaded from the settings at start-up.
extern const Provider<ServiceEndpoints> serviceEndpointsProvider;
// The event-loop timers of the services.
extern const Provider<TimerScheduler> timerSchedulerProvider;
// The HTTP client of the language models, downloads and the onboarding's checks.
extern const Provider<QNetworkAccessManager> networkAccessManagerProvider;
// The speech-to-text engines' uploads, on a thread of their own.
extern const Provider<NetworkThread> speechToTextNetworkThreadProvider;

// Store.
extern const Provider<AppDatabase> appDatabaseProvider;
extern const Provider<NotesRepository> notesRepositoryProvider;
extern const Provider<ProjectsRepository> projectsRepositoryProvider;
extern const Provider<TagsRepository> tagsRepositoryProvider;
extern const Provider<TasksRepository> tasksRepositoryProvider;
extern const Provider<WritingStyleRepository> writingStyleRepositoryProvider;
extern const Provider<ConversationsDao> conversationsDaoProvider;

// Settings, security and account.
extern const Provider<SettingsService> settingsServiceProvider;
// The key-value preferences file (first-run flags, device secret).
extern const Provider<PreferencesStore> preferencesStoreProvider;
// The first-run status over the settings and the preferences.
extern const Provider<OnboardingService> onboardingServiceProvider;
extern const Provider<VaultService> vaultServiceProvider;
extern const Provider<SyncDeviceClaim> syncMasterKeyServiceProvider;
extern const Provider<SyncScheduler> syncServiceProvider;
extern const Provider<CloudAuthSession> cloudAuthServiceProvider;
extern const Provider<CurrentUserStream> currentUserProvider;
// Project archives and Markdown exports, and the import of archives.
extern const Provider<ProjectExportService> projectExportServiceProvider;

// Voice capture and transcription.
extern const Provider<ElevenLabsRealtimeTranscriptionService> elevenLabsRealtimeTranscriptionServiceProvider;
extern const Provider<UnifiedTranscriptionService> unifiedTranscriptionServiceProvider;
// The one local Whisper bridge of the transcription service, over the process's binding.
extern const Provider<WhisperBridge> whisperBridgeProvider;
// The one downloader of local Whisper models (one transfer at a time in the process).
extern const Provider<ModelDownloadService> modelDownloadServiceProvider;
extern const Provider<AudioRecorderService> audioRecorderServiceProvider;
extern const Provider<AudioPlayerService> audioPlayerServiceProvider;
// The channel AudioConverterService talks to the runner on; reading it attaches the service.
extern const Provider<MethodChannel> audioConverterMethodChannelProvider;
extern const Provider<AudioAuditService> audioAuditServiceProvider;
extern const Provider<AudioCleanupService> audioCleanupServiceProvider;
// The open-file dialog for audio, and the import of picked files into the recordings folder.
extern const Provider<AudioFilePicker> audioFilePickerProvider;
extern const Provider<AudioImportService> audioImportServiceProvider;
extern const Provider<TranscriptionQueue> transcriptionQueueProvider;
// The queue's view of the notes, over the notes repository.
extern const Provider<TranscriptionNoteStore> transcriptionNoteStoreProvider;
// The language-model steps after each transcript (title, summary, tags, project, task).
extern const Provider<TranscriptionPostProcessor> transcriptionPostProcessorProvider;
// Saves a quick recording as a Scratchpad note and queues it.
extern const Provider<QuickNoteSaver> quickNoteSaverProvider;

// Desktop.
extern const Provider<TrashCleanupService> trashCleanupServiceProvider;
extern const Provider<ScratchpadCleanupService> scratchpadCleanupServiceProvider;
extern const Provider<NotificationService> notificationServiceProvider;
// The runner's main window as the desktop layer and the title bar drive it.
extern const Provider<DesktopWindow> desktopWindowProvider;
extern const Provider<DesktopService> desktopServiceProvider;
// The start and stop callbacks start-up hands the desktop service.
extern const Provider<DictationCallbacks> dictationCallbacksProvider;
extern const Provider<FloatingBubbleService> floatingBubbleServiceProvider;

// Language models.
extern const Provider<LLMService> llmServiceProvider;
// Joins selected notes into one (no language model involved).
extern const Provider<NoteMergeService> noteMergeServiceProvider;
// The interpreter's turns: speech to text, then translation.
extern const Provider<TranslationPipelineService> translationPipelineServiceProvider;

// Speech output.
extern const Provider<TtsService> ttsServiceProvider;

}  // namespace quillora
