#include "support/dictation/dictation_road.h"

#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QStandardPaths>
#include <QTest>
#include <QTimer>

#include "core/database/app_database.h"
#include "core/services/security/device_crypto_service.h"
#include "core/services/settings/settings_service.h"
#include "core/storage/platform_directories.h"
#include "support/task_waiter.h"

namespace quillora::test {

namespace {

// The settings row that points the OpenAI engine at another host.
const QString kOpenAiBaseUrlKey = QStringLiteral("openai_base_url");

QString makeDir(const QString& path) {
    QDir().mkpath(path);
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    return path;
}

QCoro::Task<void> writeSettings(AppDatabase& db, DictationRoad::Options options, QUrl engineUrl) {
    SettingsService settings;
    co_await settings.initWithDatabase(db);
    co_await settings.setTranscriptionProvider(TranscriptionProvider::openai);
    co_await settings.setOpenAIApiKey(QStringLiteral("e2e-openai-key"));
    co_await settings.setDefaultLanguage(QStringLiteral("en"));
    co_await settings.setAudioInputDevice(VirtualMicrophone::deviceId, VirtualMicrophone::deviceLabel);
    co_await settings.setAutoTranscribe(options.autoTranscribe);
    co_await db.setSetting(kOpenAiBaseUrlKey, engineUrl.toString());
    co_await db.close();
}

}  // namespace

DictationRoad::DictationRoad(Options options) : options_(std::move(options)) {
    const QString home = makeDir(root_.filePath(QStringLiteral("home")));
    environment_ = QProcessEnvironment::systemEnvironment();
    environment_.insert(QStringLiteral("HOME"), home);
    environment_.insert(QStringLiteral("XDG_CONFIG_HOME"), makeDir(home + QStringLiteral("/.config")));
    environment_.insert(QStringLiteral("XDG_DATA_HOME"), makeDir(home + QStringLiteral("/.local/share")));
    environment_.insert(QStringLiteral("XDG_CACHE_HOME"), makeDir(home + QStringLiteral("/.cache")));
    environment_.insert(QStringLiteral("XDG_STATE_HOME"), makeDir(home + QStringLiteral("/.local/state")));
    environment_.insert(QStringLiteral("TMPDIR"), makeDir(root_.filePath(QStringLiteral("tmp"))));
    // XDG_RUNTIME_DIR stays this process's: the microphone's PulseAudio socket lives there.
    for (auto it = options_.environment.cbegin(); it != options_.environment.cend(); ++it)
        environment_.insert(it.key(), it.value());
    microphone_ = std::make_unique<VirtualMicrophone>(options_.transcript);
    if (engine_.listen()) engine_.respondAlways(SttProviderServer::whisperSuccess(options_.transcript));
}

DictationRoad::~DictationRoad() {
    app_.reset();
    if (reader_) TaskWaiter::wait(reader_->close());
    reader_.reset();
    PlatformDirectories::overrideApplicationSupport(QString());
    PlatformDirectories::overrideDocuments(QString());
    DeviceCryptoService::setSecretLoader({});
}

std::optional<QString> DictationRoad::unavailable() const {
    if (qEnvironmentVariableIsEmpty("DISPLAY")) return QStringLiteral("no X server (DISPLAY is not set)");
    if (QStandardPaths::findExecutable(QStringLiteral("xdotool")).isEmpty()) return QStringLiteral("xdotool is not installed");
    if (!keyboard_.isOpen()) return QStringLiteral("the X server cannot be opened");
    if (microphone_->unavailable()) return microphone_->unavailable();
    if (engine_.port() == 0) return QStringLiteral("no port for the loopback speech-to-text server");
    return std::nullopt;
}

bool DictationRoad::prepareStore(QString* why) {
    // This process writes the store the program will open, so it looks where the program looks.
    const QString support = environment_.value(QStringLiteral("XDG_DATA_HOME")) + QStringLiteral("/com.quillora.app");
    PlatformDirectories::overrideApplicationSupport(makeDir(support));
    PlatformDirectories::overrideDocuments(makeDir(environment_.value(QStringLiteral("HOME")) + QStringLiteral("/Documents")));
    DeviceCryptoService::setSecretLoader({});  // the device secret of this store, not of an earlier one
    try {
        AppDatabase db;
        TaskWaiter::wait(writeSettings(db, options_, engine_.baseUrl()));
    } catch (const std::exception& e) {
        *why = QStringLiteral("the store could not be prepared: ") + QString::fromUtf8(e.what());
        return false;
    }
    return true;
}

bool DictationRoad::start(QString* why) { return prepareStore(why) && launch(why); }

bool DictationRoad::restart(QString* why) {
    app_.reset();
    return launch(why);
}

bool DictationRoad::launch(QString* why) {
    app_ = std::make_unique<QuilloraProcess>(environment_);
    if (!app_->start(options_.arguments)) {
        *why = QStringLiteral("build/bin/quillora did not start");
        return false;
    }
    if (!app_->waitForLine(QStringLiteral("[HOTKEY] Keyboard hook installed"), 60000)) {
        *why = QStringLiteral("the program never started its hotkey listener; its output:\n") + app_->output();
        return false;
    }
    // The hook listens before the home screen is made, and making it (its QML compiled
    // afresh in a new home folder) holds the GUI thread: a press and release that arrive
    // meanwhile are handled back to back, a short press. A person who holds the key waits
    // for the window; so does the test, until the home list has been read.
    const auto listed = app_->waitForLine(QStringLiteral("loadNotes fetched"), 60000);
    if (!listed) {
        *why = QStringLiteral("the program never read its home list; its output:\n") + app_->output();
        return false;
    }
    // The desktop service shows and focuses its own window before it starts listening.
    QTest::qWait(500);
    if (!target_.showFocused()) {
        *why = QStringLiteral("the target window did not get the keyboard focus");
        return false;
    }
    return true;
}

void DictationRoad::capsLockDown() { XKeyboard::xdotool({QStringLiteral("keydown"), QStringLiteral("Caps_Lock")}); }
void DictationRoad::capsLockUp() { XKeyboard::xdotool({QStringLiteral("keyup"), QStringLiteral("Caps_Lock")}); }

bool DictationRoad::waitForPaste(int timeoutMs) {
    // An event loop that sleeps until something happens, where a poll with pauses would
    // stamp the paste, and answer the engine's request, up to a pause late.
    if (!target_.text().isEmpty()) return true;
    QEventLoop loop;
    QTimer deadline;
    deadline.setSingleShot(true);
    QObject::connect(&deadline, &QTimer::timeout, &loop, &QEventLoop::quit);
    QObject::connect(target_.field(), &QLineEdit::textChanged, &loop, [&loop](const QString& text) {
        if (!text.isEmpty()) loop.quit();
    });
    deadline.start(timeoutMs);
    loop.exec();
    return !target_.text().isEmpty();
}

AppDatabase& DictationRoad::reader() {
    if (!reader_) {
        const QString path = PlatformDirectories::applicationSupport() + QStringLiteral("/quillora.db");
        reader_ = std::make_unique<AppDatabase>([path] { return path; });
    }
    return *reader_;
}

QList<Note> DictationRoad::notes() {
    return TaskWaiter::wait(reader().run([](const SqlConnection& db) {
        return db.select(NotesTable(), QStringLiteral("SELECT * FROM notes ORDER BY created_at"));
    }));
}

QList<TranscriptionJob> DictationRoad::jobs() {
    return TaskWaiter::wait(reader().run([](const SqlConnection& db) {
        return db.select(TranscriptionJobsTable(), QStringLiteral("SELECT * FROM transcription_jobs ORDER BY created_at"));
    }));
}

}  // namespace quillora::test
