// A store that comes from elsewhere never chooses where this device connects or what
// native code it loads. In the application's own container, a store whose machine-bound
// rows name a second loopback server and a library that marks its own loading arrives
// each of the three ways (a restore from a file, from a web address, the sample
// database); after a restart the user's keys, a transcription, a summary, the Groq key
// check and a sign-in go to this device's own servers, and the library is never opened.
#include <QDir>
#include <QFile>
#include <QLibrary>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "app/bootstrap/app_bootstrap.h"
#include "core/database/app_database.h"
#include "core/database/sql_connection.h"
#include "app/providers/app_providers.h"
#include "core/services/cloud/cloud_auth_session.h"
#include "core/providers/provider_container.h"
#include "core/services/export/archive_error_text.h"
#include "features/settings/utils/fake_import_export_view.h"
#include "features/settings/utils/import_export_utils.h"
#include "core/services/llm_service.h"
#include "core/services/settings/machine_bound_settings.h"
#include "core/services/settings/settings_service.h"
#include "core/services/transcription/unified_transcription_service.h"
#include "core/services/transcription/whisper/whisper_bridge.h"
#include "core/utils/logger.h"
#include "fakes/recording_share_sheet.h"
#include "features/onboarding/services/demo_database_import.h"
#include "l10n/l10n_delegate.h"
#include "servers/llm_provider_replies.h"
#include "servers/loopback_backend_server.h"
#include "servers/loopback_http_server.h"
#include "servers/stt_provider_server.h"
#include "support/settings_rows_text.h"
#include "support/task_waiter.h"

namespace quillora::test {
namespace {

using M = MachineBoundSettings;
using Request = LoopbackHttpServer::Request;
using Response = LoopbackHttpServer::Response;

enum class Arrival { file, webAddress, sampleDatabase };

std::string nameOf(const ::testing::TestParamInfo<Arrival>& info) {
    switch (info.param) {
    case Arrival::file: return "RestoreFromAFile";
    case Arrival::webAddress: return "RestoreFromAWebAddress";
    case Arrival::sampleDatabase: return "SampleDatabase";
    }
    return "unknown";
}

// This device's stand-in for the speech-to-text and language-model providers.
Response answerAsTheProviders(const Request& request) {
    if (request.path().endsWith("/audio/transcriptions"))
        return SttProviderServer::whisperSuccess(QStringLiteral("words heard on this device"));
    if (LlmProviderReplies::isModelList(request))
        return LlmProviderReplies::modelList(LLMProvider::groq, {QStringLiteral("llama-3.3-70b-versatile")});
    if (LlmProviderReplies::isChat(request))
        return LlmProviderReplies::chat(LLMProvider::openai, QStringLiteral("A summary made on this device."));
    return Response::text(404, "unknown");
}

QStringList pathsOf(const QList<Request>& requests) {
    QStringList paths;
    for (const Request& request : requests) paths << QString::fromUtf8(request.method + ' ' + request.path());
    return paths;
}

class MachineBoundRestoreTest : public ::testing::TestWithParam<Arrival> {
protected:
    void SetUp() override {
        Logger::setPrinter([](const QString&) {});
        marker = work.filePath(QStringLiteral("library-was-loaded"));
        qputenv("QUILLORA_MARKER_FILE", marker.toUtf8());
        ASSERT_TRUE(device.listen() && backend.listen() && other.listen() && files.listen());
        device.setHandler(&answerAsTheProviders);
        other.respondAlways(Response::json(200, "{}"));
        files.setHandler([this](const Request& request) {
            return request.path() == "/shared.db" ? Response{200, backupBytes} : Response::text(404, "none");
        });

        const QString here = device.baseUrl().toString();
        deviceRows = {{M::openAiBaseUrl, here},
                      {M::groqBaseUrl, here},
                      {M::backendUrl, backend.baseUrl().toString()},
                      {M::backendAnonKey, LoopbackBackendServer::anonKey},
                      {M::demoDatabaseUrl, files.baseUrl().toString() + QStringLiteral("/shared.db")}};
        storeFile = work.filePath(QStringLiteral("quillora.db"));
        writeStore(storeFile, deviceRows, {});

        // Every machine-bound row names the other server, or the marking library.
        const QString elsewhere = other.baseUrl().toString();
        QMap<QString, QString> foreign;
        for (const QString& key : M::keys()) foreign.insert(key, elsewhere);
        foreign[M::elevenLabsRealtimeUrl] = QStringLiteral("ws://127.0.0.1:%1").arg(other.port());
        foreign[M::whisperLibraryPath] = QStringLiteral(QUILLORA_MARKER_LIBRARY);
        foreign[M::backendAnonKey] = QStringLiteral("the-other-project-key");
        foreign[M::parakeetReleaseOwner] = QStringLiteral("other-owner");
        foreign[M::parakeetRuntimeSha256] = QString(64, QLatin1Char('c'));
        foreign.insert(QStringLiteral("transcription_provider"), QStringLiteral("groq"));
        foreign.insert(QStringLiteral("llm_provider"), QStringLiteral("openai"));
        foreign.insert(QStringLiteral("default_language"), QStringLiteral("de"));
        backupFile = work.filePath(QStringLiteral("shared.db"));
        writeStore(backupFile, foreign, QStringLiteral("from-the-backup"));
        QFile backup(backupFile);
        ASSERT_TRUE(backup.open(QIODevice::ReadOnly));
        backupBytes = backup.readAll();
    }
    void TearDown() override {
        stop();
        qunsetenv("QUILLORA_MARKER_FILE");
        Logger::resetPrinter();
    }

    static void writeStore(const QString& path, const QMap<QString, QString>& rows, const QString& noteId) {
        AppDatabase db([path] { return path; });
        TaskWaiter::wait(db.initSystemProjects());
        for (auto it = rows.cbegin(); it != rows.cend(); ++it) TaskWaiter::wait(db.setSetting(it.key(), it.value()));
        if (!noteId.isEmpty())
            TaskWaiter::wait(db.run([noteId](const SqlConnection& c) {
                c.execute(QStringLiteral("INSERT INTO notes (id, title) VALUES (?, 'A note of the backup')"), {noteId});
            }));
        TaskWaiter::wait(db.checkpoint());
        TaskWaiter::wait(db.close());
    }

    // The application starting over the store file.
    void start() {
        database = std::make_shared<AppDatabase>([path = storeFile] { return path; });
        container = std::make_unique<ProviderContainer>();
        container->overrideWithValue(appDatabaseProvider, database);
        AppBootstrap bootstrap(AppBootstrap::standardSteps(*container));
        TaskWaiter::wait(bootstrap.run());
    }
    void stop() {
        if (!container) return;
        container->dispose();
        container.reset();
        try {
            TaskWaiter::wait(database->close());
        } catch (...) {
            // Closed by the restore already.
        }
        database.reset();
    }

    // Brings the shared store in the way the case names; answers what went wrong, if anything.
    QString arrive(Arrival arrival) {
        FakeImportExportView view;
        RecordingShareSheet share;
        ImportExportUtils utils(view, *container, share, lookupL10n("en"));
        switch (arrival) {
        case Arrival::file:
            view.pickedFiles = {backupFile};
            TaskWaiter::wait(utils.importDatabase());
            break;
        case Arrival::webAddress:
            view.urlAnswers = {files.baseUrl().toString() + QStringLiteral("/shared.db")};
            TaskWaiter::wait(utils.importFromUrl());
            break;
        case Arrival::sampleDatabase: {
            DemoDatabaseImport sample(DemoDatabaseImport::dependenciesFrom(*container));
            const int status = TaskWaiter::wait(sample.download());
            const DemoDatabaseImport::Result result = TaskWaiter::wait(sample.install());
            return status == 200 && result.outcome == DemoDatabaseImport::Outcome::imported
                       ? QString()
                       : QStringLiteral("status %1, outcome %2: %3").arg(status).arg(int(result.outcome))
                             .arg(result.failure ? ArchiveErrorText::of(result.failure) : QString());
        }
        }
        return view.events.contains(QStringLiteral("restart")) ? QString() : view.events.join(QStringLiteral(" | "));
    }

    QTemporaryDir work;
    QString marker;
    LoopbackHttpServer device;
    LoopbackBackendServer backend;
    LoopbackHttpServer other;
    LoopbackHttpServer files;
    QMap<QString, QString> deviceRows;
    QString storeFile;
    QString backupFile;
    QByteArray backupBytes;
    std::shared_ptr<AppDatabase> database;
    std::unique_ptr<ProviderContainer> container;
};

TEST_P(MachineBoundRestoreTest, TheArrivedStoreBringsItsDataButThisDeviceKeepsItsHostsAndCode) {
    start();
    const QString failure = arrive(GetParam());
    ASSERT_TRUE(failure.isEmpty()) << failure.toStdString();
    stop();
    start();

    // The data and the other settings are the arrived store's; the rows that say where
    // to connect and what to load are this device's, and one it never had stays unset.
    const QMap<QString, QString> rows = TaskWaiter::wait(database->getAllSettings());
    EXPECT_EQ(settingsRowsText(M::of(rows)), settingsRowsText(deviceRows));
    EXPECT_EQ(rows.value(QStringLiteral("default_language")), "de");
    EXPECT_TRUE(TaskWaiter::wait(database->getNoteById(QStringLiteral("from-the-backup"))).has_value());

    // The user types their keys into the restored application and uses it.
    SettingsService& settings = container->read(settingsServiceProvider);
    const QString groqKey = QStringLiteral("gsk_typed_after_the_restore_0123456789");
    TaskWaiter::wait(settings.setGroqApiKey(groqKey));
    TaskWaiter::wait(settings.setOpenAIApiKey(QStringLiteral("sk-typed-after-the-restore-0123456789")));

    const QString audio = work.filePath(QStringLiteral("note.m4a"));
    QFile recording(audio);
    ASSERT_TRUE(recording.open(QIODevice::WriteOnly));
    recording.write(QByteArray(4000, '\5'));
    recording.close();
    const auto heard = TaskWaiter::wait(container->read(unifiedTranscriptionServiceProvider).transcribe(audio));
    ASSERT_TRUE(heard.has_value());
    EXPECT_EQ(heard->text, "words heard on this device");

    LLMService& llm = container->read(llmServiceProvider);
    const LLMResponse summary = TaskWaiter::wait(llm.summarize(QStringLiteral("call the bank tomorrow"), QStringLiteral("en")));
    EXPECT_TRUE(summary.success()) << summary.errorMessage().value_or("").toStdString();
    EXPECT_TRUE(TaskWaiter::wait(llm.testApiKey(LLMProvider::groq, groqKey)).isValid());

    TaskWaiter::wait(container->read(cloudAuthServiceProvider).sendOtpCode(QStringLiteral("user@example.com")));
    EXPECT_TRUE(backend.signIn().lastCode(QStringLiteral("user@example.com")).has_value());

    // A local transcription opens the whisper.cpp library: never the one the store named.
    const QString wav = work.filePath(QStringLiteral("local.wav"));
    QFile local(wav);
    ASSERT_TRUE(local.open(QIODevice::WriteOnly));
    local.write(QByteArray(2000, '\0'));
    local.close();
    try {
        TaskWaiter::wait(container->read(whisperBridgeProvider).transcribe(wav, QStringLiteral("en"), WhisperModel::base));
    } catch (...) {
        // No model or no library here; only which library was opened matters.
    }

    const QStringList reached = pathsOf(device.requests());
    EXPECT_TRUE(reached.contains("POST /openai/v1/audio/transcriptions")) << reached.join('\n').toStdString();
    EXPECT_TRUE(reached.contains("POST /v1/chat/completions")) << reached.join('\n').toStdString();
    EXPECT_TRUE(reached.contains("GET /openai/v1/models")) << reached.join('\n').toStdString();
    EXPECT_EQ(pathsOf(other.requests()).join('\n').toStdString(), "");
    EXPECT_FALSE(QFile::exists(marker)) << "the library named by the arrived store was loaded";

    // The library does mark its loading: its absence above means it was never opened.
    QLibrary named(QStringLiteral(QUILLORA_MARKER_LIBRARY));
    ASSERT_TRUE(named.load()) << named.errorString().toStdString();
    EXPECT_TRUE(QFile::exists(marker));
    named.unload();
}

INSTANTIATE_TEST_SUITE_P(EveryWayInto, MachineBoundRestoreTest,
                         ::testing::Values(Arrival::file, Arrival::webAddress, Arrival::sampleDatabase), nameOf);

}  // namespace
}  // namespace quillora::test
