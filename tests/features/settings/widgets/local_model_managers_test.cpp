// The Whisper and Parakeet sheets: rows and sizes, the stored choice (read as the engine
// reads it; replaced by Small on opening only when the sheet does not list that model),
// downloads from a loopback model host with their progress, deletion, and the Parakeet
// install's phases.
#include <QFile>
#include <QNetworkAccessManager>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <qcoro/qcorotimer.h>

#include "core/services/settings/settings_test_fixture.h"
#include "core/services/transcription/whisper/checksum_mismatch_exception.h"
#include "core/services/transcription/whisper/model_download_service.h"
#include "core/services/transcription/whisper/whisper_bridge.h"
#include "core/services/transcription/parakeet/parakeet_service.h"
#include "core/services/transcription/parakeet_exception.h"
#include "features/settings/widgets/parakeet_model_manager_controller.h"
#include "features/settings/widgets/whisper_model_manager_controller.h"
#include "l10n/l10n_delegate.h"
#include "l10n/l10n_scope.h"
#include "servers/loopback_http_server.h"
#include "support/whisper_model_fixtures.h"

namespace quillora::test {

namespace {

using Manager = WhisperModelManagerController;
using Response = LoopbackHttpServer::Response;

// Puts the sheet's controller over real settings, a temporary model folder and a download service
// pointed at the loopback server. Controllers from open() refer to these members, so they must be
// gone before the fixture is, which holding them in a test's local variable ensures.
class WhisperManagerTest : public SettingsTest {
protected:
    WhisperManagerTest() {
        // A non-fatal check, because the fatal ones return from the function and cannot be used in
        // a constructor.
        EXPECT_TRUE(server.listen());
        // 1500000 / 1048576 is about 1.43, hence the 1.4 MB in the progress text. The service is
        // set up with the same body that the server sends, so a complete download passes its
        // verification.
        body = QByteArray(1'500'000, 'w');
        bridge = WhisperModelFixtures::bridgeOver(modelDir.path());
        downloads = WhisperModelFixtures::downloadsOf(network, server.baseUrl(), body);
        server.respondAlways(Response::text(200, body));
    }
    // Messages are connected before init() so that anything said while opening is recorded too.
    // Awaiting init() means the stored choice has been read when the test gets the controller.
    std::unique_ptr<Manager> open() {
        auto manager = std::make_unique<Manager>(*settings, *downloads, *bridge, l10n);
        QObject::connect(manager.get(), &Manager::message,
                         [this](const QString& text, const QString& kind, int) { messages << kind + ": " + text; });
        awaitTask(manager->init());
        return manager;
    }
    // Finds the row by its name, not its position. A name that is not listed gives an invalid
    // value, which reads as false or empty, so a misspelt name looks like a model that is not
    // downloaded.
    QVariant cell(const Manager& m, const QString& name, int role) {
        for (int r = 0; r < m.rowCount(); ++r)
            if (m.data(m.index(r), Manager::NameRole).toString() == name) return m.data(m.index(r), role);
        return {};
    }
    // Gives the file its length without meaningful content, which is enough for tests that depend
    // on the model's file being there.
    void writeFile(WhisperModel model, qint64 bytes) {
        QFile file(bridge->getPath(model));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.resize(bytes);
    }
    QString row(const char* key) { return rawRow(QString::fromLatin1(key)).value_or(QStringLiteral("<none>")); }

    QTemporaryDir modelDir;
    LoopbackHttpServer server;
    QNetworkAccessManager network;
    QByteArray body;
    std::unique_ptr<WhisperBridge> bridge;
    std::unique_ptr<ModelDownloadService> downloads;
    L10nScope l10n{QStringLiteral("en")};
    QStringList messages;
};

}  // namespace

TEST(WhisperManagerFormatTest, SizesAndProgressTexts) {
    const L10n en = lookupL10n("en"), sk = lookupL10n("sk"), fr = lookupL10n("fr");
    EXPECT_EQ(Manager::progressText(std::nullopt, std::nullopt, en), "Downloading…");
    EXPECT_EQ(Manager::progressText(std::nullopt, std::nullopt, sk), "Sťahujem…");
    // 524288 of 1048576 is one half. The amounts choose their units separately, so kB and MB can
    // stand in one text.
    EXPECT_EQ(Manager::progressText(524288, 1048576, en), "50% • 512.0 kB / 1.0 MB");
    EXPECT_EQ(Manager::progressText(2097152, std::nullopt, en), "2.0 MB");
    // More bytes than the expected total: 3000 of 2048 would be 146%, so the figure is held at
    // 100% while the amount still shows the true 2,9 kB.
    EXPECT_EQ(Manager::progressText(3000, 2048, sk), QString::fromUtf8("100\u00a0% • 2,9 kB / 2,0 kB"));
    EXPECT_EQ(Manager::progressText(1572864, 3145728, fr), QString::fromUtf8("50\u00a0% • 1,5 Mo / 3,0 Mo"));
}

TEST_F(WhisperManagerTest, OpeningMarksTheStoredModelOrStoresSmallForOneItDoesNotList) {
    // A missing row marks Base and stores nothing. Both spellings of the large model mark the same
    // row and are left as stored. The three names that the sheet does not list are replaced by
    // Small in the store as well.
    const struct {
        QString stored, selected, storedAfter;
    } cases[] = {
        {"<absent>", "base", "<none>"},     {"medium", "medium", "medium"},
        {"large", "largeV3", "large"},      {"large-v3", "largeV3", "large-v3"},
        {"tiny", "small", "small"},         {"largeV3TurboQ5", "small", "small"},
        {"large-v3-turbo-q5_0", "small", "small"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored.toStdString());
        // The absent case has to stay first: the store is shared by the rounds, and each later one
        // leaves a row behind.
        if (c.stored != "<absent>") putRawRow("whisper_local_model", c.stored);
        auto manager = open();
        EXPECT_EQ(manager->selected(), c.selected);
        EXPECT_EQ(row("whisper_local_model"), c.storedAfter);
        // Exactly one row is marked, and it is the chosen one.
        QStringList marked;
        for (int r = 0; r < manager->rowCount(); ++r)
            if (manager->data(manager->index(r), Manager::SelectedRole).toBool())
                marked << manager->data(manager->index(r), Manager::NameRole).toString();
        EXPECT_EQ(marked, QStringList{c.selected});
    }
}

// A stored tiny model that is on disk: the sheet marks Small, and its main button acts on
// Small, never on the unlisted model.
TEST_F(WhisperManagerTest, TheMainButtonActsOnTheMarkedRowNotOnAnUnlistedStoredModel) {
    // The unlisted model has a file while Small has none. A button that acted on the stored name
    // would therefore offer to use it instead of downloading.
    writeFile(WhisperModel::tiny, 2'000'000);
    putRawRow("whisper_local_model", "tiny");
    auto manager = open();
    EXPECT_EQ(manager->mainText(), "Download selected");
    manager->pressMain();
    // pressMain() returns before the download ends, so the row is polled for up to 300 * 10 ms = 3
    // s while events keep running.
    for (int i = 0; i < 300 && !cell(*manager, "small", Manager::DownloadedRole).toBool(); ++i) QTest::qWait(10);
    EXPECT_TRUE(cell(*manager, "small", Manager::DownloadedRole).toBool());
    ASSERT_EQ(server.requests().size(), 1);
    EXPECT_TRUE(server.requests().at(0).path().endsWith("/ggml-small.bin")) << server.requests().at(0).target.toStdString();
    EXPECT_EQ(manager->mainText(), "Use selected");
    // Names the sheet does not show are refused by every action.
    manager->select("tiny");
    manager->download("tiny");
    manager->remove("tiny");
    EXPECT_EQ(manager->selected(), "small");
    EXPECT_EQ(row("whisper_local_model"), "small");
    // Still the one request from the button press, so the refused download never reached the
    // server.
    EXPECT_EQ(server.requests().size(), 1);
    EXPECT_TRUE(QFile::exists(bridge->getPath(WhisperModel::tiny)));
}

TEST_F(WhisperManagerTest, SelectingStoresAndTheMainButtonFollowsTheFile) {
    auto manager = open();
    EXPECT_EQ(manager->rowCount(), 7);
    manager->select("medium");
    // The choice is written after select() has returned, so the stored row is awaited for up to
    // one second.
    for (int i = 0; i < 100 && row("whisper_local_model") != "medium"; ++i) QTest::qWait(10);
    EXPECT_EQ(row("whisper_local_model"), "medium");
    EXPECT_EQ(messages.last(), "info: Selected model: medium");
    EXPECT_EQ(manager->mainText(), "Download selected");
    // The file is put there without the controller's knowledge, so the button text stays out of
    // date until the states are read again.
    writeFile(WhisperModel::medium, 2'000'000);
    manager->remove("base");  // refreshes the file states
    EXPECT_TRUE(cell(*manager, "medium", Manager::DownloadedRole).toBool());
    EXPECT_EQ(manager->mainText(), "Use selected");
    // The text is worked out when asked for, so a change of language shows on an open sheet
    // without opening it again.
    l10n.setLocale("sk");
    EXPECT_EQ(manager->mainText(), "Použiť vybraný");
    l10n.setLocale("en");
    QSignalSpy closed(manager.get(), &Manager::closeRequested);
    manager->pressMain();
    EXPECT_EQ(closed.size(), 1);
    EXPECT_EQ(messages.last(), "success: Model \"medium\" is ready to use");
    // Deleting the chosen model's file keeps the choice.
    manager->remove("medium");
    EXPECT_FALSE(cell(*manager, "medium", Manager::DownloadedRole).toBool());
    EXPECT_EQ(manager->selected(), "medium");
}

TEST_F(WhisperManagerTest, DownloadShowsProgressThenTheBadge) {
    auto manager = open();
    manager->select("base");
    QStringList seen;
    // Collects each distinct text once, in the order shown, so the last entry is the figure at the
    // end of the download.
    QObject::connect(manager.get(), &QAbstractItemModel::dataChanged, [&] {
        const QString text = cell(*manager, "base", Manager::ProgressTextRole).toString();
        if (!text.isEmpty() && !seen.contains(text)) seen << text;
    });
    awaitTask(manager->runDownload(WhisperModel::base));
    EXPECT_TRUE(cell(*manager, "base", Manager::DownloadedRole).toBool());
    EXPECT_FALSE(manager->anyDownloading());
    EXPECT_EQ(messages.last(), "success: Model \"Base\" downloaded successfully!");
    ASSERT_FALSE(seen.isEmpty());
    EXPECT_EQ(seen.last(), "100% • 1.4 MB / 1.4 MB");
}

TEST_F(WhisperManagerTest, ASecondDownloadWhileOneRunsEndsWithTheWarning) {
    Response slow = Response::text(200, body);
    // The server sends part of the body and then holds the connection, so the first download is
    // still running when the second is tried.
    slow.behaviour = LoopbackHttpServer::Behaviour::trickle;
    server.respondAlways(slow);
    auto manager = open();
    manager->download("base");
    // The progress value is below zero until the first figures arrive. Waiting for that makes sure
    // the transfer has really begun.
    for (int i = 0; i < 300 && cell(*manager, "base", Manager::ProgressRole).toDouble() < 0; ++i) QTest::qWait(10);
    EXPECT_TRUE(manager->anyDownloading());
    EXPECT_EQ(manager->closeText(), "Please wait...");
    EXPECT_FALSE(manager->mainEnabled());
    // The second attempt ends at once with the warning, and the first must go on undisturbed, as
    // the check of its row shows.
    awaitTask(manager->runDownload(WhisperModel::small));
    EXPECT_EQ(messages.last(), "warning: Download finished, but the model could not be verified");
    EXPECT_TRUE(cell(*manager, "base", Manager::DownloadingRole).toBool());
    // Ends the held download, which would otherwise still be waiting when the fixture is taken
    // down.
    downloads->cancel();
}

TEST_F(WhisperManagerTest, AFailedDownloadSaysSo) {
    server.respondAlways(Response::text(500, "down"));
    auto manager = open();
    awaitTask(manager->runDownload(WhisperModel::base));
    ASSERT_FALSE(messages.isEmpty());
    EXPECT_EQ(messages.last(), "error: Download error: HTTP 500 while downloading the model");
    EXPECT_FALSE(cell(*manager, "base", Manager::DownloadedRole).toBool());
    // The sheet itself holds the failure: the window's message bar lies under it.
    EXPECT_EQ(manager->errorText(), "Download error: HTTP 500 while downloading the model");
    server.respondAlways(Response::text(200, body));
    // Started but not awaited yet: the call runs up to its first suspension, which is far enough
    // to clear the old error.
    auto again = manager->runDownload(WhisperModel::base);
    EXPECT_EQ(manager->errorText(), "") << "a new download clears the old failure at its start";
    awaitTask(std::move(again));
    EXPECT_EQ(manager->errorText(), "");
    EXPECT_TRUE(cell(*manager, "base", Manager::DownloadedRole).toBool());
}

namespace {

// Replaces the installer with a short coroutine steered by the flags below, so the states of the
// sheet can be tested without an engine or a download. The flags captured through this are read
// when the callbacks run, so a test can change the outcome between two installs.
class ParakeetSheetTest : public ::testing::Test {
protected:
    std::unique_ptr<ParakeetModelManagerController> open() {
        ParakeetModelManagerController::Dependencies deps;
        deps.isInstalled = [this] { return installed; };
        // A coroutine lambda keeps its captures in the closure, not in its own frame. The closure
        // belongs to the sheet's dependencies, so the sheet must outlive an install that is still
        // suspended.
        deps.install = [this]() -> QCoro::Task<void> {
            // Counted before the wait, so attempts that fail later are included.
            ++installs;
            // The 50 ms pause gives tests a time in which the install is visibly running.
            co_await QCoro::sleepFor(std::chrono::milliseconds(50));
            if (failWith) throw ChecksumMismatchException("aa11", "bb22", *failWith);
            if (failure) throw *failure;
            installed = true;
        };
        // Read once, when the sheet is opened, so tests set notHere before calling open(). Left
        // unset, the sheet treats the engine as installable.
        if (notHere) deps.installableHere = [] { return false; };
        return std::make_unique<ParakeetModelManagerController>(std::move(deps), l10n);
    }
    L10nScope l10n{QStringLiteral("en")};
    bool notHere = false;
    bool installed = false;
    int installs = 0;
    std::optional<QString> failWith;
    std::optional<ParakeetException> failure;
};

}  // namespace

TEST_F(ParakeetSheetTest, PhasesAndTheBar) {
    using P = ParakeetModelManagerController;
    // A value of -1 stands for a bar without a measure: before any progress, at a fraction of 0.0
    // and once ready. A fraction such as 0.4 is passed on as it is.
    EXPECT_DOUBLE_EQ(P::barValue(std::nullopt), -1);
    EXPECT_DOUBLE_EQ(P::barValue(ParakeetProgress{ParakeetPhase::downloadingModel, 0.0, {}}), -1);
    EXPECT_DOUBLE_EQ(P::barValue(ParakeetProgress{ParakeetPhase::downloadingModel, 0.4, {}}), 0.4);
    EXPECT_DOUBLE_EQ(P::barValue(ParakeetProgress{ParakeetPhase::ready, 1.0, {}}), -1);
    EXPECT_EQ(P::phaseLabel(ParakeetProgress{ParakeetPhase::error, 0, QStringLiteral("disk full")}, l10n.current()),
              "Installation failed: disk full");
    EXPECT_EQ(P::phaseLabel(std::nullopt, l10n.current()), "");
}

TEST_F(ParakeetSheetTest, InstallRunsOnceAndEndsInstalled) {
    auto sheet = open();
    EXPECT_EQ(sheet->buttonText(), "Install");
    sheet->install();
    // The second call comes while the first is suspended in its 50 ms wait and must be ignored,
    // which the count of one install confirms below.
    sheet->install();
    EXPECT_TRUE(sheet->installing());
    EXPECT_FALSE(sheet->buttonEnabled());
    for (int i = 0; i < 100 && sheet->installing(); ++i) QTest::qWait(10);
    EXPECT_EQ(installs, 1);
    EXPECT_TRUE(sheet->installed());
    EXPECT_EQ(sheet->buttonText(), "Installed");
    EXPECT_FALSE(sheet->buttonEnabled());
}

TEST_F(ParakeetSheetTest, FailureKeepsItsLineUntilTheNextInstall) {
    failWith = QStringLiteral("parakeet-model");
    auto sheet = open();
    awaitTask(sheet->runInstall());
    // Told by its kind, in the language of the moment it is shown.
    EXPECT_EQ(sheet->errorText(), "Installation failed: Download finished, but the model could not be verified");
    // The failure is kept by its kind, not as finished text, so the same error line changes
    // language without another install.
    l10n.setLocale(QStringLiteral("de"));
    EXPECT_EQ(sheet->errorText(),
              QString::fromUtf8("Installation fehlgeschlagen: Download abgeschlossen, aber das Modell konnte nicht geprüft werden"));
    l10n.setLocale(QStringLiteral("en"));
    EXPECT_TRUE(sheet->buttonEnabled());
    failWith.reset();
    sheet->install();
    // Holds right after the call returns, because the old error is cleared at the start of the
    // install and not at its end.
    EXPECT_TRUE(sheet->errorText().isEmpty());
    // The install is let end before the sheet goes: it would stay suspended on the installer.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !sheet->installing(); }));
    EXPECT_TRUE(sheet->installed());
    EXPECT_TRUE(sheet->errorText().isEmpty());
}

// The engine's own failures are told in the interface's language on the error line and in
// the phase label of the error event alike, without the engine's English words.
TEST_F(ParakeetSheetTest, EngineFailuresAreToldInTheLanguageShown) {
    using Cause = ParakeetException::Cause;
    // Each failure has a cause, an English message and, in two cases, a detail. The detail (the
    // file name or the status) must turn up in the German text, while the English message must
    // not.
    const struct {
        ParakeetException failure;
        const char* german;
    } cases[] = {
        {{Cause::modelFileMissing, "Model archive does not contain required file: tokens.txt", "tokens.txt"},
         "Installation fehlgeschlagen: Im Modellarchiv fehlt tokens.txt"},
        {{Cause::downloadRefused, "Download failed with HTTP 404: http://127.0.0.1/runtime.tar.bz2", "404"},
         "Installation fehlgeschlagen: Der Download-Server hat mit HTTP 404 geantwortet"},
        {{Cause::checksumMismatch, "Runtime archive checksum mismatch (expected aa11, got bb22)"},
         "Installation fehlgeschlagen: Die heruntergeladene Laufzeit ist nicht die erwartete Version und wurde gelöscht"},
    };
    l10n.setLocale(QStringLiteral("de"));
    for (const auto& c : cases) {
        failure = c.failure;
        auto sheet = open();
        awaitTask(sheet->runInstall());
        // The error event carries the exception as well as its English text. The phase label can
        // then be worded from the cause, as the error line is.
        sheet->onProgress(ParakeetProgress{ParakeetPhase::error, 0.0, c.failure.toString(), std::make_exception_ptr(c.failure)});

        EXPECT_EQ(sheet->errorText(), QString::fromUtf8(c.german)) << c.german;
        EXPECT_EQ(sheet->phaseText(), QString::fromUtf8(c.german)) << c.german;
    }
    // The same failure in English once the language changes.
    l10n.setLocale(QStringLiteral("en"));
    // The failure of the last round is still set, so this sheet meets the checksum mismatch and
    // tells it in English.
    auto sheet = open();
    awaitTask(sheet->runInstall());
    EXPECT_EQ(sheet->errorText(), "Installation failed: The downloaded runtime is not the expected release and was deleted");
}

TEST_F(ParakeetSheetTest, ASystemTheEngineDoesNotRunOnSaysWhyAndNeverInstalls) {
    notHere = true;
    auto sheet = open();
    EXPECT_FALSE(sheet->installableHere());
    EXPECT_EQ(sheet->unavailableText(),
              "Not available on this computer: Parakeet runs only on Windows x64 and Linux x64.");
    EXPECT_FALSE(sheet->buttonEnabled());
    // Called directly, past the disabled button, to show that the controller refuses by itself.
    sheet->install();
    EXPECT_FALSE(sheet->installing());
    EXPECT_EQ(installs, 0);

    notHere = false;
    auto installable = open();
    EXPECT_TRUE(installable->unavailableText().isEmpty());
    EXPECT_TRUE(installable->buttonEnabled());
}

// Over the real engine on a system its runtime is released for (this x86-64 Linux): the
// sheet offers the install, and the engine's refusal for want of the runtime's checksum is
// told in the language shown.
TEST_F(ParakeetSheetTest, OnASupportedSystemTheInstallIsOfferedAndTheEnginesRefusalTold) {
    const ParakeetPlatform here = ParakeetPlatform::current();
    if (!here.supported) GTEST_SKIP() << "the engine's runtime is not released for " << here.os.toStdString();
    // The refusal tested below exists only while no checksum is set for this system. Once one is,
    // this stops the test before it would start a real install.
    ASSERT_TRUE(here.runtimeSha256.isEmpty()) << "this system's runtime checksum became known";
    EXPECT_TRUE(ParakeetModelManagerController::engineRunsHere());

    QTemporaryDir root;
    ParakeetService::Options options;
    // An empty folder of its own, so an engine already installed on the machine is not found.
    options.rootDirectory = root.path();
    ParakeetService engine(options);
    // The sheet is made without a parent, so the smart pointer is its sole owner. It is declared
    // after the engine and therefore destroyed before it.
    std::unique_ptr<ParakeetModelManagerController> sheet(ParakeetModelManagerController::forService(engine, l10n, nullptr));
    EXPECT_FALSE(sheet->installed());
    EXPECT_TRUE(sheet->installableHere());
    EXPECT_TRUE(sheet->unavailableText().isEmpty());
    EXPECT_TRUE(sheet->buttonEnabled());

    awaitTask(sheet->runInstall());
    EXPECT_FALSE(sheet->installing());
    EXPECT_FALSE(sheet->installed());
    EXPECT_EQ(sheet->errorText(), "Installation failed: No checksum is known for this system's runtime, so it is not installed");
    EXPECT_EQ(sheet->phaseText(), sheet->errorText());
    l10n.setLocale(QStringLiteral("de"));
    EXPECT_EQ(sheet->errorText(), QString::fromUtf8("Installation fehlgeschlagen: Für die Laufzeit dieses Systems ist "
                                                    "keine Prüfsumme bekannt, daher wird sie nicht installiert"));
    l10n.setLocale(QStringLiteral("en"));
    EXPECT_TRUE(sheet->buttonEnabled()) << "a checksum set later can still be tried";
}

TEST_F(ParakeetSheetTest, AnInstallFromAnEarlierOpeningBlocksTheButton) {
    auto sheet = open();
    // Progress arrives although this sheet has started nothing, as when an install goes on after
    // the sheet was closed and opened again. The button is blocked so that a second install cannot
    // start beside it.
    sheet->onProgress(ParakeetProgress{ParakeetPhase::downloadingRuntime, 0.2, {}});
    EXPECT_FALSE(sheet->buttonEnabled());
    EXPECT_FALSE(sheet->installing()) << "this opening shows no bar for it";
    sheet->onProgress(ParakeetProgress{ParakeetPhase::ready, 1.0, {}});
    // The fake still reports the engine as not installed, so the button becomes usable again once
    // the other install is over.
    EXPECT_TRUE(sheet->buttonEnabled());
}

}  // namespace quillora::test
