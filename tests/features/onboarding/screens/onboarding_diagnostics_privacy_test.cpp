// What the first-run diagnostics send to the crash-report service while a user types a
// key, presses dead buttons, waits on a slow download and cannot store a flag: which
// controls and pages, never the text in the key field.
#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTest>

#include "core/services/diagnostics/crash_report_client.h"
#include "core/services/settings/settings_test_fixture.h"
#include "fakes/fake_timer_scheduler.h"
#include "features/onboarding/diagnostics/crash_report_onboarding_sink.h"
#include "features/onboarding/diagnostics/onboarding_diagnostics.h"
#include "features/onboarding/screens/onboarding_screen_controller.h"
#include "features/onboarding/services/demo_database_import.h"
#include "features/onboarding/services/onboarding_service.h"
#include "l10n/l10n_scope.h"
#include "servers/loopback_http_server.h"

namespace quillora::test {

namespace {

// Plays one first run through the screen controller, the diagnostics, the sink and a started
// crash-report client, then searches everything collected for the typed text. One loopback server
// receives the reports and another stands in for the sample download. The diagnostics wait on a
// fake scheduler while the network runs on the event loop, so the test moves between advancing
// timers and waiting for requests. These two texts are what must not turn up, and both carry a
// fragment that is easy to search for.
const QString kTypedKey = QStringLiteral("gsk_") + QStringLiteral("SeCrEt") + QString(40, QLatin1Char('7'));
const QString kTypedWords = QStringLiteral("my private words");

// The base fixture supplies the settings, preferences and database. The controller gets plain
// pointers to members of this class, so it must go before they do.
class OnboardingDiagnosticsPrivacyTest : public SettingsTest {
protected:
    void SetUp() override {
        ASSERT_TRUE(reports.listen());
        reports.respondAlways(LoopbackHttpServer::Response::json(200, R"({"id":"x"})"));
        ASSERT_TRUE(demo.listen());
        // The download stays open without an answer, so it is still running when its time limit
        // passes.
        demo.respondAlways(LoopbackHttpServer::Response::stalled());
        CrashReportOptions options;
        options.dsn = QStringLiteral("http://0123456789abcdef0123456789abcdef@127.0.0.1:%1/7").arg(reports.port());
        awaitTask(client.start(std::move(options), nullptr));

        OnboardingScreenController::Dependencies d;
        d.service = &service;
        d.diagnostics = &diagnostics;
        d.settings = settings.get();
        d.l10n = &l10n;
        // Every key is refused, so the submitted one is never accepted.
        d.validateGroqKey = [](QString) -> QCoro::Task<GroqKeyVerdict> { co_return GroqKeyVerdict::refused; };
        // The clipboard holds the private words, so pasting is one more way for them to reach the
        // field.
        d.readClipboard = [] { return std::optional<QString>(kTypedWords); };
        // Returns at once, so the controller's own pauses cost the test no time.
        d.wait = [](int) -> QCoro::Task<void> { co_return; };
        d.demoOffered = []() -> QCoro::Task<bool> { co_return true; };
        d.demoImport = [this] {
            DemoDatabaseImport::Dependencies dependencies;
            dependencies.network = &network;
            dependencies.database = database.get();
            dependencies.address = QUrl(demo.baseUrl().toString() + "/quillora_demo.db");
            return std::make_unique<DemoDatabaseImport>(dependencies);
        };
        controller = std::make_unique<OnboardingScreenController>(std::move(d));
    }
    void TearDown() override {
        // The controller goes first, while everything it points to still exists.
        controller.reset();
        // The sample server never answers: its download is ended here, or it would stay
        // suspended on a reply the network manager deletes unfinished.
        for (QNetworkReply* reply : network.findChildren<QNetworkReply*>()) reply->abort();
    }

    void press(const QString& action, int times) {
        for (int i = 0; i < times; ++i) {
            // Each press gets a new pointer id, and the release uses the same one at once, so
            // three presses are three separate taps on one spot.
            controller->pointerDown(action, ++pointer, 40, 40, true);
            controller->pointerUp(pointer);
        }
    }

    OnboardingService service{*settings, preferences};
    LoopbackHttpServer reports;
    LoopbackHttpServer demo;
    CrashReportClient client;
    CrashReportOnboardingSink sink{client};
    FakeTimerScheduler timers;
    OnboardingDiagnostics diagnostics{sink, timers};
    L10nScope l10n{QStringLiteral("en")};
    QNetworkAccessManager network;
    // Declared after the objects it uses, so it would be destroyed before them even without the
    // reset above.
    std::unique_ptr<OnboardingScreenController> controller;
    int pointer = 0;
};

}  // namespace

TEST_F(OnboardingDiagnosticsPrivacyTest, ReportsNameControlsAndPagesButNoTypedText) {
    awaitTask(controller->start());
    controller->showPage(1);
    controller->keyCapture().setKeyText(kTypedKey);
    controller->submitKey();                          // Enter in the field
    // Saving runs asynchronously; the presses below have to wait until the first attempt is over.
    ASSERT_TRUE(QTest::qWaitFor([&] { return bool(!controller->keyCapture().isSaving()); }));
    press(QStringLiteral("saveGroqKey"), 3);          // a save button that seems dead
    // Carries the rage-click check for this button past its due time, before the next button is
    // pressed.
    timers.advance(800);
    // Words and key are in the field together while the paste button is pressed, so a report that
    // copied the field would hold both.
    controller->keyCapture().setKeyText(kTypedWords + " " + kTypedKey);
    press(QStringLiteral("pasteGroqKey"), 3);
    timers.advance(800);
    controller->importDemo();                         // the sample server never answers
    // Reaches the download's time limit in fake time, although the request itself is still open.
    timers.advance(30'000);
    // Set only now, so that writes fail for the last step alone.
    preferences->failWrites = true;
    awaitTask(controller->leave(false));              // the flag cannot be stored

    // Four reports: two rage clicks, the slow download and the failed write.
    for (int i = 0; i < 500 && reports.requests().size() < 4; ++i) QTest::qWait(10);
    // Stops here on a wrong count: with a report absent, the searches for typed text would prove
    // too little.
    ASSERT_EQ(reports.requests().size(), 4);
    QStringList sent;
    for (const auto& request : reports.requests()) sent << QString::fromUtf8(request.body);
    // Breadcrumbs are searched as well as the request bodies, since one left after the last report
    // would be in no request.
    for (const auto& crumb : client.breadcrumbs())
        sent << crumb.message.value_or(QString()) + QString::fromUtf8(QJsonDocument::fromVariant(crumb.data).toJson());
    const QString everything = sent.join('\n');
    // Finding the expected names first shows that the searched text is not empty, which gives the
    // negative checks below their meaning.
    EXPECT_TRUE(everything.contains("onboarding.rage_click"));
    EXPECT_TRUE(everything.contains("saveGroqKey"));
    EXPECT_TRUE(everything.contains("pasteGroqKey"));
    EXPECT_TRUE(everything.contains("demoDownload"));
    EXPECT_TRUE(everything.contains("skipPersistence"));
    EXPECT_FALSE(everything.contains(kTypedKey));
    // A fragment is searched too, so a key that was cut short or partly masked would still be
    // found.
    EXPECT_FALSE(everything.contains(QStringLiteral("SeCrEt")));
    EXPECT_FALSE(everything.contains(kTypedWords));
    EXPECT_FALSE(everything.contains(QStringLiteral("private")));
}

}  // namespace quillora::test
