// The offline-model picker and the download that follows: the size labels and texts, the
// questions asked before anything is fetched, and the progress dialog's outcomes.
#include "features/settings/widgets/whisper_model_dialogs_controller.h"

#include <QFile>
#include <QNetworkAccessManager>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

#include "core/services/transcription/whisper/model_download_service.h"
#include "core/services/transcription/whisper/whisper_bridge.h"
#include "l10n/l10n_scope.h"
#include "servers/loopback_http_server.h"
#include "support/task_waiter.h"

namespace quillora::test {

namespace {

using Dialogs = WhisperModelDialogsController;

TEST(WhisperModelDialogsTexts, SizesAndConfirmationNotes) {
    const QList<std::pair<WhisperModel, QString>> sizes{{WhisperModel::base, "141 MB"},
                                                       {WhisperModel::small, "465 MB"},
                                                       {WhisperModel::medium, "1.4 GB"},
                                                       {WhisperModel::largeV3, "2.9 GB"},
                                                       {WhisperModel::largeV3Turbo, "1.5 GB"}};
    for (const auto& [model, label] : sizes) EXPECT_EQ(Dialogs::sizeLabel(model), label) << WhisperModels::name(model).toStdString();

    // Units step by 1024: 1536 / 1024 gives 1.5 KB, 209715 is about a fifth of 1048576 and so
    // turns 3 MB into 3.2 MB, and half of 5 GB gives 2.5 GB. Plain bytes have no decimal.
    const QList<std::pair<qint64, QString>> bytes{
        {512, "512 B"}, {1536, "1.5 KB"}, {3 * 1048576 + 209715, "3.2 MB"}, {(5ll << 30) / 2, "2.5 GB"}};
    for (const auto& [count, text] : bytes) EXPECT_EQ(Dialogs::prettyBytes(count), text);

    // The last argument is a note for the Q5 model alone: small is given "q5" as well, yet its
    // text is just the size line. No language is passed, and the expected texts are Slovak.
    EXPECT_EQ(Dialogs::confirmationText(WhisperModel::small, false, "q5"), "Veľkosť modelu: ~465 MB");
    EXPECT_TRUE(Dialogs::confirmationText(WhisperModel::medium, false, "q5").contains("Veľký model"));
    EXPECT_TRUE(Dialogs::confirmationText(WhisperModel::base, true, "q5").endsWith("\n📱 Sťahujete cez mobilné dáta."));
    EXPECT_TRUE(Dialogs::confirmationText(WhisperModel::largeV3TurboQ5, false, "q5").endsWith("\n\nq5"));
    EXPECT_EQ(Dialogs::confirmationTitle(WhisperModel::largeV3Turbo), "Stiahnuť large-v3-turbo");
    // Without a total and a fraction the line shrinks to the bytes received so far.
    EXPECT_EQ(Dialogs::progressLine(1536, std::nullopt, std::nullopt), "1.5 KB");
    EXPECT_EQ(Dialogs::progressLine(512, 1024, 0.5), "50% • 512 B / 1.0 KB");
}

// Runs the dialogs against a loopback server and a temporary model folder. A handler on the
// changed signal plays the user: it takes the next entry of answers for each question, while asked
// and texts keep what was put on screen, in order.
class WhisperModelDialogsTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The server has to listen before its base URL is handed to the service.
        ASSERT_TRUE(server.listen());
        // No digest: the served bytes stand in for a model file.
        service = std::make_unique<ModelDownloadService>(network, server.baseUrl(),
                                                         [](WhisperModel) { return std::optional<ModelDigest>(); });
        const QString folder = models.path();
        bridge = std::make_unique<WhisperBridge>(nullptr, [folder] { return folder; });
        makeDialogs();
    }
    // The dialogs get plain pointers to the service, the bridge and the texts, so those must exist
    // before this runs. They are also declared before the dialogs member, which means they are
    // destroyed after it.
    void makeDialogs() {
        Dialogs::Dependencies d;
        d.service = service.get();
        d.bridge = bridge.get();
        // The three connection callbacks read the fixture's flags when they are called, so a test
        // can change the flags after the dialogs are built.
        d.wifiOnly = [this]() -> QCoro::Task<bool> { co_return wifiOnly; };
        d.isOnWifi = [this] { return wifi; };
        d.isOnMobileData = [this] { return mobile; };
        d.l10n = &l10n;
        dialogs = std::make_unique<Dialogs>(std::move(d));
        // Answers each question in turn as the view would, and records what was asked.
        QObject::connect(dialogs.get(), &Dialogs::changed, dialogs.get(), [this] {
            const QString dialog = dialogs->dialog();
            // The changed signal can arrive again while the same question is showing. Without the
            // comparison with open, one question would use up several answers. The progress dialog
            // is no question and takes none.
            if (dialog.isEmpty() || dialog == "progress" || dialog == open) return;
            open = dialog;
            asked << dialog;
            texts << dialogs->questionText();
            // When the list has run out the answer is an invalid QVariant, which counts as a
            // dismissal.
            const QVariant answer = answers.isEmpty() ? QVariant() : answers.takeFirst();
            // Queued, so the answer arrives after the changed handler has returned. open is
            // cleared before answering, because the next question may be of the same kind and
            // would otherwise be taken for a repeat.
            QMetaObject::invokeMethod(
                dialogs.get(), [this, answer] { open.clear(); dialogs->answer(answer); }, Qt::QueuedConnection);
        });
    }
    // Also empties the records, so each step of a test sees only its own questions.
    void answerWith(QList<QVariant> given) {
        answers = std::move(given);
        asked.clear();
        texts.clear();
    }

    LoopbackHttpServer server;
    QNetworkAccessManager network;
    QTemporaryDir models;
    std::unique_ptr<ModelDownloadService> service;
    std::unique_ptr<WhisperBridge> bridge;
    L10nScope l10n{QStringLiteral("en")};
    std::unique_ptr<Dialogs> dialogs;
    bool wifiOnly = true;
    bool wifi = true;
    bool mobile = false;
    QList<QVariant> answers;
    QString open;
    QStringList asked;
    QStringList texts;
};

}  // namespace

TEST_F(WhisperModelDialogsTest, ThePickerStartsAtSmallAndADismissalPicksNothing) {
    const QVariantList rows = dialogs->pickerRows();
    ASSERT_EQ(rows.size(), 5);
    EXPECT_EQ(rows[1].toMap()["name"], "small");
    EXPECT_TRUE(rows[1].toMap()["initial"].toBool());
    EXPECT_EQ(rows[3].toMap()["label"], "Large V3");
    EXPECT_EQ(rows[0].toMap()["description"], l10n.current().whisperModelBaseDescription());

    // An invalid QVariant stands for closing the picker and gives nullopt. A model name, as below,
    // gives that model.
    answerWith({QVariant()});
    EXPECT_EQ(TaskWaiter::wait(dialogs->pickModel()), std::nullopt);
    answerWith({QStringLiteral("medium")});
    EXPECT_EQ(TaskWaiter::wait(dialogs->pickModel()), WhisperModel::medium);
}

TEST_F(WhisperModelDialogsTest, MobileDataAsksFirstAndADeclineFetchesNothing) {
    struct Case {
        bool wifiOnly, wifi, mobile;
        QStringList asked;
        bool mobileNote;
    };
    // The warning comes only when downloads are limited to Wi-Fi and there is none. With the limit
    // off, mobile data still adds its note to the size question. In the third row both connections
    // are up and Wi-Fi wins: no warning and no note.
    const QList<Case> cases{{true, false, true, {"wifiWarning", "confirm"}, true},
                            {false, false, true, {"confirm"}, true},
                            {true, true, true, {"confirm"}, false},
                            {true, true, false, {"confirm"}, false}};
    for (const Case& c : cases) {
        wifiOnly = c.wifiOnly;
        wifi = c.wifi;
        mobile = c.mobile;
        // Go on past the warning, then decline the size.
        answerWith(c.asked.size() == 2 ? QList<QVariant>{true, false} : QList<QVariant>{false});
        EXPECT_FALSE(TaskWaiter::wait(dialogs->download(WhisperModel::base)));
        EXPECT_EQ(asked, c.asked);
        EXPECT_EQ(texts.last().contains("mobilné dáta"), c.mobileNote);
    }
    // Checked after the loop, so it covers all four cases: no request leaves before the size is
    // confirmed.
    EXPECT_TRUE(server.requests().isEmpty());
}

TEST_F(WhisperModelDialogsTest, AConfirmedDownloadPutsTheModelInPlace) {
    // The whole-file check below accepts these 1,200,000 bytes, although the base model is
    // labelled 141 MB, so the test need not serve a full-size file.
    server.respondAlways(LoopbackHttpServer::Response::text(200, QByteArray(1'200'000, 'w')));
    answerWith({true});
    EXPECT_TRUE(TaskWaiter::wait(dialogs->download(WhisperModel::base)));
    // After a success the progress dialog goes away by itself, unlike after a failure.
    EXPECT_EQ(dialogs->dialog(), "");
    EXPECT_TRUE(WhisperModels::isWholeFile(bridge->getPath(WhisperModel::base)));
    ASSERT_EQ(server.requests().size(), 1);
    EXPECT_TRUE(server.requests()[0].path().endsWith("/ggml-base.bin"));
}

TEST_F(WhisperModelDialogsTest, AFailureStaysOnScreenUntilClosedAndCancelKeepsThePartialFile) {
    server.respondAlways(LoopbackHttpServer::Response::text(500, "broken"));
    answerWith({true});
    // The task is kept instead of awaited at once: after an error it finishes only when
    // closeProgress is called, so waiting here would hang.
    auto failing = dialogs->download(WhisperModel::base);
    QTRY_VERIFY(!dialogs->error().isEmpty());
    EXPECT_EQ(dialogs->dialog(), "progress");
    dialogs->closeProgress();
    EXPECT_FALSE(TaskWaiter::wait(std::move(failing)));

    // The transfer must still be running when cancelDownload is called, so this body is sent
    // slowly.
    LoopbackHttpServer::Response slow = LoopbackHttpServer::Response::text(200, QByteArray(2'000'000, 'w'));
    slow.behaviour = LoopbackHttpServer::Behaviour::trickle;
    server.respondAlways(slow);
    answerWith({true});
    auto cancelling = dialogs->download(WhisperModel::small);
    // Cancelling before the .part file exists would leave nothing for the last check to find.
    QTRY_VERIFY(dialogs->dialog() == "progress" && QFile::exists(bridge->getPath(WhisperModel::small) + ".part"));
    dialogs->cancelDownload();
    // The cancelling state is visible at once, while the task itself ends later, when the wait
    // below returns false.
    EXPECT_TRUE(dialogs->cancelling());
    EXPECT_FALSE(TaskWaiter::wait(std::move(cancelling)));
    EXPECT_EQ(dialogs->dialog(), "");
    EXPECT_TRUE(QFile::exists(bridge->getPath(WhisperModel::small) + ".part"));
}

}  // namespace quillora::test
