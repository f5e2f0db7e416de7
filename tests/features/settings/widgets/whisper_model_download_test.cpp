// The offline model picker and download dialogs: the texts of the questions, which
// questions a connection brings, and the progress dialog's download, cancel, resume,
// refusal and failure against a loopback model host.
#include <QFile>
#include <QNetworkAccessManager>
#include <QSignalSpy>
#include <QTest>

#include "core/services/transcription/whisper/model_download_service.h"
#include "core/services/transcription/whisper/whisper_bridge.h"
#include "features/settings/widgets/whisper_model_download_controller.h"
#include "l10n/l10n_delegate.h"
#include "l10n/l10n_scope.h"
#include "servers/loopback_http_server.h"
#include "support/loaded_settings_fixture.h"
#include "support/whisper_model_fixtures.h"

namespace quillora::test {

namespace {

using Flow = WhisperModelDownloadController;
using Response = LoopbackHttpServer::Response;

// Adds a model host and a download service to the loaded settings. The host sends the full body to
// a plain request and the remainder to one with a Range header, which is what makes the cancel and
// resume test possible. Flows built by make() record their questions and messages as "kind: text"
// strings, so tests can check both the kind and the wording.
class DownloadFlowTest : public LoadedSettingsFixture {
protected:
    DownloadFlowTest() {
        EXPECT_TRUE(server.listen());
        body = QByteArray(1'200'000, 'm');
        bridge = WhisperModelFixtures::bridgeOver(modelDir.path());
        downloads = WhisperModelFixtures::downloadsOf(network, server.baseUrl(), body);
        // The path is not looked at: whichever model is asked for, the same 1,200,000 bytes are
        // served. Tests that care about the file name check the recorded request.
        server.setHandler([this](const LoopbackHttpServer::Request& r) {
            const QByteArray range = r.header("range");
            if (range.isEmpty()) {
                Response first = Response::text(200, body);
                // Only a request from the beginning is slowed down. A resumed one is answered at
                // full speed whatever holdFirst says.
                if (holdFirst) first.behaviour = LoopbackHttpServer::Behaviour::trickle;
                return first;
            }
            // The number starts after the six characters of "bytes=". For "bytes=500000-" the dash
            // is at index 12, so 12 - 6 = 6 characters are read and from is 500000. An end
            // position after the dash would be ignored, as the reply runs to the end of the body.
            const qint64 from = range.mid(6, range.indexOf('-') - 6).toLongLong();
            Response rest = Response::text(206, body.mid(from));
            // The last position is inclusive, hence size - 1. Resuming at 500000 gives "bytes
            // 500000-1199999/1200000".
            rest.headers.append({"Content-Range", "bytes " + QByteArray::number(from) + "-" +
                                                      QByteArray::number(body.size() - 1) + "/" + QByteArray::number(body.size())});
            return rest;
        });
    }
    // The runtime and connection callbacks read the fixture's flags at call time, so a test may
    // change them before or after calling this. Nothing answers the questions here: each test
    // connects its own answer, or leaves the question open.
    std::unique_ptr<Flow> make() {
        Flow::Dependencies deps;
        deps.settings = settings.get();
        deps.settingsController = &controller;
        deps.downloads = downloads.get();
        deps.bridge = bridge.get();
        deps.whisperRuntimeAvailable = [this] { return runtime; };
        deps.l10n = &l10n;
        deps.isOnWifi = [this] { return wifi; };
        deps.isOnMobileData = [this] { return mobile; };
        auto flow = std::make_unique<Flow>(std::move(deps));
        QObject::connect(flow.get(), &Flow::questionRequested,
                         [this](const QString& kind, const QString&, const QString& text) { questions << kind + ": " + text; });
        QObject::connect(flow.get(), &Flow::message,
                         [this](const QString& text, const QString& kind, int) { messages << kind + ": " + text; });
        return flow;
    }
    // Runs the event loop for up to 500 × 10 ms, about five seconds. A timeout is recorded as a
    // failure but does not stop the test, so the lines after it still run.
    static void waitFor(const std::function<bool()>& done) {
        for (int i = 0; i < 500 && !done(); ++i) QTest::qWait(10);
        EXPECT_TRUE(done());
    }

    QTemporaryDir modelDir;
    LoopbackHttpServer server;
    QNetworkAccessManager network;
    QByteArray body;
    bool holdFirst = false;
    std::unique_ptr<WhisperBridge> bridge;
    std::unique_ptr<ModelDownloadService> downloads;
    L10nScope l10n{QStringLiteral("en")};
    bool runtime = true;
    bool wifi = true;
    bool mobile = false;
    QStringList questions;
    QStringList messages;
};

}  // namespace

TEST(DownloadTextsTest, PickerRowsSizesAndByteCounts) {
    QStringList sizes;
    for (WhisperModel m : Flow::pickerModels()) sizes << Flow::pickerLabel(m);
    EXPECT_EQ(sizes, QStringList({"Base", "Small", "Medium", "Large V3", "Large V3 Turbo"}));
    // The sizes the picker shows are in the units and separators of the interface's language.
    for (const char* language : {"en", "fr", "pl"}) {
        L10nScope l10n{QString::fromLatin1(language)};
        Flow::Dependencies deps;
        // The picker rows need nothing but the texts, so no service, bridge or settings are given.
        deps.l10n = &l10n;
        Flow flow(std::move(deps));
        QStringList shown;
        for (const QVariant& row : flow.pickerRows()) shown << row.toMap().value("size").toString();
        const QStringList expected = QString::fromLatin1(language) == "en"   ? QStringList{"141.1 MB", "465.0 MB", "1.4 GB", "2.9 GB", "1.5 GB"}
                                     : QString::fromLatin1(language) == "fr" ? QStringList{"141,1 Mo", "465,0 Mo", "1,4 Go", "2,9 Go", "1,5 Go"}
                                                                             : QStringList{"141,1 MB", "465,0 MB", "1,4 GB", "2,9 GB", "1,5 GB"};
        EXPECT_EQ(shown, expected) << language;
    }
    const LocaleFormat en("en"), fr("fr");
    // Steps are of 1024 here too, so 2048 bytes read as 2.0 kB. Without a total there is neither a
    // percentage nor a second figure. In French the percent sign follows a no-break space, and a
    // plain byte count is written without decimals.
    EXPECT_EQ(en.transferProgress(2048, std::nullopt), "2.0 kB");
    EXPECT_EQ(en.transferProgress(524288, 1048576), "50% • 512.0 kB / 1.0 MB");
    EXPECT_EQ(fr.transferProgress(512, 1024), QString::fromUtf8("50\u00a0% • 512 octets / 1,0 ko"));
}

TEST(DownloadTextsTest, ConfirmationCarriesTheLargeModelAndMobileNotes) {
    L10nScope l10n{QStringLiteral("en")};
    struct Case {
        WhisperModel model;
        bool mobile, large;
    };
    const QList<Case> cases{{WhisperModel::base, false, false}, {WhisperModel::small, true, false},
                            {WhisperModel::medium, false, true}, {WhisperModel::largeV3, false, true},
                            {WhisperModel::largeV3Turbo, true, true}};
    for (const Case& c : cases) {
        const QString text = Flow::confirmationText(c.model, c.mobile, l10n.current());
        // The question gives megabytes even where the picker switches to gigabytes: medium is
        // ~1463 MB here and 1.4 GB there, as 1463 / 1024 is about 1.43.
        EXPECT_TRUE(text.startsWith("Model size: ~" + QString::number(WhisperModels::sizeMegabytes(c.model)) + " MB"));
        EXPECT_EQ(text.contains("Large model"), c.large) << WhisperModels::name(c.model).toStdString();
        EXPECT_EQ(text.contains("📱 You are downloading over mobile data."), c.mobile);
    }
    EXPECT_EQ(Flow::confirmationText(WhisperModel::small, false, l10n.current()), "Model size: ~465 MB");
    const L10n sk = lookupL10n("sk");
    // Fixes the order and spacing of the notes: the size, a blank line, the large-model note, then
    // the mobile note on the very next line. The language comes from the argument, as the scope in
    // this test is English.
    EXPECT_EQ(Flow::confirmationText(WhisperModel::medium, true, sk),
              QString::fromUtf8("Veľkosť modelu: ~1463 MB\n\n⚠️ Veľký model - sťahovanie môže trvať niekoľko minút."
                                "\n📱 Sťahujete cez mobilné dáta."));
    // The Q5 warning is set off by a blank line and comes last.
    EXPECT_TRUE(Flow::confirmationText(WhisperModel::largeV3TurboQ5, false, l10n.current())
                    .endsWith("\n\n" + l10n.current().whisperTurboQ5Warning()));
    EXPECT_EQ(Flow::confirmationTitle(WhisperModel::largeV3Turbo, l10n.current()), "Download large-v3-turbo");
    EXPECT_EQ(Flow::confirmationTitle(WhisperModel::largeV3Turbo, sk), "Stiahnuť large-v3-turbo");
    EXPECT_TRUE(Flow::wifiWarningText(WhisperModel::small, l10n.current()).contains("The model small is about 465 MB."));
    EXPECT_TRUE(Flow::wifiWarningText(WhisperModel::small, sk).contains("Model small má približne 465 MB."));
}

TEST_F(DownloadFlowTest, ThePickerOpensAtSmallAndALeavingViewDeclinesTheOpenQuestion) {
    auto flow = make();
    const QVariantList rows = flow->pickerRows();
    ASSERT_EQ(rows.size(), 5);
    EXPECT_EQ(rows[3].toMap()["label"], "Large V3");
    EXPECT_EQ(rows[0].toMap()["description"], l10n.current().whisperModelBaseDescription());
    QSignalSpy opened(flow.get(), &Flow::pickerRequested);
    flow->setPickerSelection("medium");
    // An unknown name is ignored and the earlier choice stays, so the selection is still medium.
    flow->setPickerSelection("no-such-model");
    EXPECT_EQ(flow->pickerSelection(), "medium");
    flow->pick();
    EXPECT_EQ(opened.size(), 1);
    EXPECT_EQ(flow->pickerSelection(), "small") << "each opening starts at the first choice";

    // The first-run pages are left while the size question is open.
    QSignalSpy finished(flow.get(), &Flow::finished);
    // No handler answers in this test, so the size question stays open until the view is hidden.
    flow->download("base");
    waitFor([&] { return !questions.isEmpty(); });
    // Hiding the view counts as a decline: finished arrives with false, the flow is free again and
    // nothing was requested. If it did not, the flow would stay busy behind a question nobody can
    // see.
    flow->setShown(false);
    ASSERT_TRUE(finished.wait(3000));
    EXPECT_FALSE(finished.at(0).at(0).toBool());
    EXPECT_FALSE(flow->busy());
    EXPECT_TRUE(server.requests().isEmpty());
}

TEST_F(DownloadFlowTest, WithoutTheSettingsScreenTheChoiceGoesToTheStoreAndTheModelIsInPlace) {
    Flow::Dependencies deps;
    deps.settings = settings.get();
    deps.downloads = downloads.get();
    deps.bridge = bridge.get();
    deps.l10n = &l10n;
    // Besides the settings controller, the runtime check and both connection callbacks are left
    // unset. The flow must still get through, writing the choice straight to the settings store.
    Flow flow(std::move(deps));
    // The answer is queued, so it reaches the flow only after the emit that asked the question has
    // returned. The later tests do the same.
    QObject::connect(&flow, &Flow::questionRequested, &flow,
                     [&flow] { QMetaObject::invokeMethod(&flow, [&flow] { flow.answer(true); }, Qt::QueuedConnection); });
    QSignalSpy finished(&flow, &Flow::finished);
    flow.chooseAndDownload("base");
    // Busy is already set when the call returns, before any question has been answered.
    EXPECT_TRUE(flow.busy());
    ASSERT_TRUE(finished.wait(5000));
    EXPECT_TRUE(finished.at(0).at(0).toBool());
    EXPECT_EQ(row("whisper_local_model"), "base");
    EXPECT_EQ(row("transcription_provider"), "whisperLocal");
    EXPECT_TRUE(WhisperModels::isWholeFile(bridge->getPath(WhisperModel::base)));
    ASSERT_EQ(server.requests().size(), 1);
    EXPECT_TRUE(server.requests()[0].path().endsWith("/ggml-base.bin"));
}

TEST_F(DownloadFlowTest, ConnectionDecidesWhichQuestionsComeFirst) {
    struct Case {
        bool wifiOnly, wifi, mobile;
        QStringList kinds;
        bool note;
    };
    const QList<Case> cases{{true, false, true, {"wifi", "confirm"}, true},
                            {false, false, true, {"confirm"}, true},
                            {true, true, true, {"confirm"}, false},
                            {true, true, false, {"confirm"}, false}};
    for (const Case& c : cases) {
        // The Wi-Fi limit is a stored setting, not a callback like the two connection flags, so it
        // is saved before the flow is built.
        awaitTask(settings->setWifiOnlyDownload(c.wifiOnly));
        wifi = c.wifi;
        mobile = c.mobile;
        questions.clear();
        auto flow = make();
        // Answers true to the "wifi" warning and false to "confirm", so every case reaches the
        // size question and stops there without a download.
        QObject::connect(flow.get(), &Flow::questionRequested, flow.get(), [&flow](const QString& kind) {
            QMetaObject::invokeMethod(flow.get(), [&flow, kind] { flow->answer(kind == "wifi"); }, Qt::QueuedConnection);
        });
        QSignalSpy finished(flow.get(), &Flow::finished);
        flow->download("base");
        ASSERT_TRUE(finished.wait(3000));
        EXPECT_FALSE(finished.at(0).at(0).toBool()) << "the size question was declined";
        QStringList kinds;
        // Takes the part before the first colon, so "wifi: ..." gives "wifi".
        for (const QString& q : questions) kinds << q.section(':', 0, 0);
        EXPECT_EQ(kinds, c.kinds);
        EXPECT_EQ(questions.last().contains("📱"), c.note);
        EXPECT_TRUE(server.requests().isEmpty());
    }
}

TEST_F(DownloadFlowTest, WithoutTheWhisperRuntimeTheEngineStaysAndTheUserIsToldWhy) {
    // Starting from another engine makes an unwanted switch to whisperLocal show up in the checks
    // at the end.
    awaitTask(controller.setTranscriptionProvider(TranscriptionProvider::groq));
    const QString modelBefore = row("whisper_local_model");
    runtime = false;
    auto flow = make();
    QSignalSpy finished(flow.get(), &Flow::finished);
    // The same flow is used for both languages, so the message has to be looked up when it is sent
    // and not when the flow is built.
    for (const QString lang : {"en", "de"}) {
        SCOPED_TRACE(lang.toStdString());
        l10n.setLocale(lang);
        messages.clear();
        finished.clear();
        flow->chooseAndDownload("small");
        // The refusal may be reported before chooseAndDownload returns. QSignalSpy::wait only
        // notices signals emitted after it starts, so the count is looked at first, and clearing
        // the spy above keeps it to this round.
        ASSERT_TRUE(finished.count() == 1 || finished.wait(3000));
        EXPECT_FALSE(finished.at(0).at(0).toBool());
        EXPECT_EQ(messages, QStringList{"error: " + lookupL10n(lang).whisperRuntimeUnavailable()});
        EXPECT_FALSE(flow->busy());
        EXPECT_FALSE(flow->progressOpen());
    }
    EXPECT_TRUE(questions.isEmpty()) << "nothing to download for an engine that cannot run";
    EXPECT_TRUE(server.requests().isEmpty());
    EXPECT_EQ(controller.state().selectedProvider, TranscriptionProvider::groq);
    EXPECT_EQ(row("transcription_provider"), "groq");
    EXPECT_EQ(row("whisper_local_model"), modelBefore);
}

TEST_F(DownloadFlowTest, CancelKeepsThePartAndTheEngineAndTheNextDownloadResumesAndIsChosen) {
    awaitTask(controller.setTranscriptionProvider(TranscriptionProvider::groq));
    const QString modelBefore = row("whisper_local_model");
    // Slows the first transfer so that there is still something to cancel.
    holdFirst = true;
    auto flow = make();
    QObject::connect(flow.get(), &Flow::questionRequested, flow.get(),
                     [&flow] { QMetaObject::invokeMethod(flow.get(), [&flow] { flow->answer(true); }, Qt::QueuedConnection); });
    QSignalSpy finished(flow.get(), &Flow::finished);
    flow->chooseAndDownload("small");
    // A fraction of zero or more shows that the transfer has progress to report, so the press
    // below cancels a running download.
    waitFor([&] { return flow->progressOpen() && flow->fraction() >= 0; });
    EXPECT_EQ(flow->progressTitle(), "Downloading Whisper model: small");
    // The dialog has a single action button. During a transfer it cancels, and after a failure it
    // closes the dialog, as the last test shows.
    flow->pressAction();
    EXPECT_EQ(flow->actionText(), "Cancelling...");
    ASSERT_TRUE(finished.wait(3000));
    EXPECT_FALSE(finished.at(0).at(0).toBool());
    // The engine that can run stays: a model half fetched would transcribe nothing.
    EXPECT_EQ(row("whisper_local_model"), modelBefore);
    EXPECT_EQ(row("transcription_provider"), "groq");
    EXPECT_EQ(controller.state().selectedProvider, TranscriptionProvider::groq);
    EXPECT_TRUE(QFile::exists(bridge->getPath(WhisperModel::small) + ".part"));

    holdFirst = false;
    flow->chooseAndDownload("small");
    ASSERT_TRUE(finished.wait(5000));
    // The spy was not cleared: entry 0 is the cancelled try, entry 1 this one.
    EXPECT_TRUE(finished.at(1).at(0).toBool());
    // A Range header proves that the kept .part file was used. A fresh start would send none and
    // get the whole body again.
    EXPECT_FALSE(server.requests().last().header("range").isEmpty()) << "the second try resumes";
    EXPECT_TRUE(WhisperModels::isWholeFile(bridge->getPath(WhisperModel::small)));
    EXPECT_EQ(row("whisper_local_model"), "small");
    EXPECT_EQ(row("transcription_provider"), "whisperLocal");
    // The stored rows are checked directly, but the controller's state may follow a little later
    // than finished, so it is polled for up to 200 × 10 ms, about two seconds.
    for (int i = 0; i < 200 && controller.state().selectedWhisperModel != "small"; ++i) QTest::qWait(10);
    EXPECT_EQ(controller.state().selectedWhisperModel, "small");
    EXPECT_EQ(controller.state().selectedProvider, TranscriptionProvider::whisperLocal);
}

TEST_F(DownloadFlowTest, ARefusedDownloadClosesWithAMessageAndLeavesTheOtherRunning) {
    holdFirst = true;
    // Started on the service directly, behind the flow's back, so the flow finds the service busy
    // with a model it did not ask for.
    auto other = downloads->downloadModel(WhisperModel::base, *bridge, {});
    // The refusal depends on the other download being registered, so this waits up to about a
    // second for its name to appear.
    for (int i = 0; i < 100 && !downloads->currentModel(); ++i) QTest::qWait(10);
    ASSERT_EQ(downloads->currentModel(), "base");
    auto flow = make();
    QObject::connect(flow.get(), &Flow::questionRequested, flow.get(),
                     [&flow] { QMetaObject::invokeMethod(flow.get(), [&flow] { flow->answer(true); }, Qt::QueuedConnection); });
    QSignalSpy finished(flow.get(), &Flow::finished);
    flow->download("small");
    ASSERT_TRUE(finished.wait(3000));
    EXPECT_FALSE(finished.at(0).at(0).toBool());
    EXPECT_FALSE(flow->progressOpen());
    ASSERT_FALSE(messages.isEmpty());
    // Being refused is reported as a warning and closes the progress dialog. Unlike a failed
    // transfer, it needs no press to finish.
    EXPECT_TRUE(messages.last().startsWith("warning: "));
    EXPECT_EQ(downloads->currentModel(), "base") << "the other download was not cancelled";
    // Ends the slowed transfer, which works with the fixture's server, bridge and folder, before
    // the test is over.
    downloads->cancel();
}

TEST_F(DownloadFlowTest, AFailureStaysShownUntilClosedAndLeavesTheEngineThatCanRun) {
    awaitTask(controller.setTranscriptionProvider(TranscriptionProvider::groq));
    const QString modelBefore = row("whisper_local_model");
    // From here every request gets a 404 in place of the model body.
    server.respondAlways(Response::text(404, "no such model"));
    auto flow = make();
    QObject::connect(flow.get(), &Flow::questionRequested, flow.get(),
                     [&flow] { QMetaObject::invokeMethod(flow.get(), [&flow] { flow->answer(true); }, Qt::QueuedConnection); });
    QSignalSpy finished(flow.get(), &Flow::finished);
    flow->chooseAndDownload("medium");
    // Waits for the error text and not for finished, which comes only once the user has closed the
    // dialog.
    waitFor([&] { return !flow->errorText().isEmpty(); });
    EXPECT_TRUE(flow->progressOpen());
    EXPECT_EQ(flow->actionText(), "Close");
    // With an error showing, this press closes the dialog and lets the flow finish with false. The
    // engine and the model chosen before must be untouched.
    flow->pressAction();
    ASSERT_TRUE(finished.wait(3000));
    EXPECT_FALSE(finished.at(0).at(0).toBool());
    EXPECT_EQ(row("transcription_provider"), "groq");
    EXPECT_EQ(row("whisper_local_model"), modelBefore);
    EXPECT_EQ(controller.state().selectedProvider, TranscriptionProvider::groq);
}

}  // namespace quillora::test
