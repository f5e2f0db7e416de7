// The home screen's two start-up questions: the provider picker, offered once per
// installation to a user without any language-model key, and then the notice that
// transcription is not set up.
#include "features/home/screens/home_startup_checks.h"

#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <qcoro/qcorotimer.h>

#include "core/services/settings/settings_test_fixture.h"
#include "core/services/transcription/whisper/whisper_bridge.h"
#include "features/onboarding/services/onboarding_service.h"
#include "features/onboarding/widgets/groq_provider_picker_controller.h"
#include "l10n/l10n_delegate.h"
#include "l10n/l10n_scope.h"

namespace quillora::test {

namespace {

// The lambdas that make() installs read hasKey, configured, onTop and pageGone when they are
// called, so a test may change these while a run is in progress. transcriptionCheck and
// waitsForTop are read inside make() itself and count only if they are set before it.
class HomeStartupChecksTest : public SettingsTest {
protected:
    // The dependencies hold `this` and the address of `service`, so the returned object must not
    // outlive the fixture; the tests keep it in a local variable.
    std::unique_ptr<HomeStartupChecks> make() {
        HomeStartupChecks::Dependencies d;
        d.onboarding = &service;
        d.hasAnyApiKey = [this]() -> QCoro::Task<bool> { co_return hasKey; };
        if (transcriptionCheck)
            d.isTranscriptionConfigured = transcriptionCheck;
        else
            d.isTranscriptionConfigured = [this]() -> QCoro::Task<bool> { co_return configured; };
        d.makePicker = [this](QObject* parent) {
            // The flag is already stored when the sheet opens.
            flagWhenShown = preferences->values.value(OnboardingService::providerPickerShownKey).toString();
            GroqProviderPickerController::Options o;
            // Each key is refused, the clipboard is empty and the waits return at once, so this
            // picker cannot finish by itself: a test has to leave it, here through skip().
            o.validateGroqKey = [](QString) -> QCoro::Task<GroqKeyVerdict> { co_return GroqKeyVerdict::refused; };
            o.readClipboard = [] { return std::optional<QString>(); };
            o.wait = [](int) -> QCoro::Task<void> { co_return; };
            return new GroqProviderPickerController(std::move(o), parent);
        };
        d.openSettings = [this](QString section) -> QCoro::Task<void> {
            // `events` keeps the order of the calls, which lets a test check that the settings are
            // opened before the refresh.
            events << "settings:" + section;
            co_return;
        };
        d.refresh = [this]() -> QCoro::Task<void> {
            events << "refresh";
            co_return;
        };
        // The answer comes from the real settings store, so rows written with putRawRow() reach
        // the checks just as stored keys would.
        d.unreadableApiKeys = [this] { return settings->unreadableApiKeys(); };
        if (waitsForTop) {
            // Polls every 5 ms. Each co_await gives control back to the event loop, where the test
            // can change the flags. A page that is gone wins over one that is on top: with both
            // flags true the answer is false.
            d.untilOnTop = [this]() -> QCoro::Task<bool> {
                while (!onTop && !pageGone) {
                    QTimer tick;
                    tick.setSingleShot(true);
                    tick.start(5);
                    co_await tick;
                }
                co_return !pageGone;
            };
        }
        return std::make_unique<HomeStartupChecks>(std::move(d));
    }

    // `*settings` is dereferenced while the fixture is being constructed, so the base class must
    // have created it in its constructor; SetUp() would be too late.
    OnboardingService service{*settings, preferences};
    bool hasKey = false;
    bool configured = false;
    // When set, decides in place of `configured`.
    std::function<QCoro::Task<bool>()> transcriptionCheck;
    // Stays empty until makePicker runs, so comparing it with "true" also proves that the picker
    // was made through the factory.
    QString flagWhenShown;
    QStringList events;
    bool waitsForTop = false;
    bool onTop = true;
    bool pageGone = false;
};

}  // namespace

// `configured` stays false here, so the missing notice is due to the key alone. The last check
// shows that such a start does not use up the one-time picker offer.
TEST_F(HomeStartupChecksTest, AUserWithAKeyIsAskedNothing) {
    hasKey = true;
    auto checks = make();
    QSignalSpy pickers(checks.get(), &HomeStartupChecks::pickerChanged);
    QSignalSpy notices(checks.get(), &HomeStartupChecks::notConfiguredChanged);
    awaitTask(checks->runAsync());
    EXPECT_EQ(pickers.count(), 0);
    EXPECT_EQ(notices.count(), 0);
    EXPECT_TRUE(awaitTask(service.shouldShowGroqProviderPicker()));
}

TEST_F(HomeStartupChecksTest, ThePickerComesOnceThenTheNoticeOpensTheTranscriptionSettings) {
    auto checks = make();
    // The task is kept and not awaited yet: the run stays suspended until the picker and the
    // notice are answered, so awaiting it here would never return.
    auto running = checks->runAsync();
    ASSERT_TRUE(QTest::qWaitFor([&] { return bool(checks->picker() != nullptr); }));
    EXPECT_EQ(flagWhenShown, "true");
    EXPECT_FALSE(checks->notConfiguredShown()) << "the notice waits for the picker";
    checks->picker()->skip();
    ASSERT_TRUE(QTest::qWaitFor([&] { return bool(checks->notConfiguredShown()); }));
    EXPECT_EQ(checks->picker(), nullptr);
    // Answering true leads to the settings and then to a refresh; the run ends only after both,
    // which is why `events` is compared after the await.
    checks->answerNotConfigured(true);
    awaitTask(std::move(running));
    EXPECT_EQ(events, (QStringList{"settings:transcription", "refresh"}));

    // A second home screen of the installation sees no picker, only the notice, which a
    // dismissal simply closes.
    auto again = make();
    // The new object shares the stored preferences with the first, so the flag written by the
    // first run is what keeps the picker away. The spy would also catch a picker that opened only
    // briefly.
    QSignalSpy pickers(again.get(), &HomeStartupChecks::pickerChanged);
    events.clear();
    auto second = again->runAsync();
    ASSERT_TRUE(QTest::qWaitFor([&] { return bool(again->notConfiguredShown()); }));
    again->answerNotConfigured(false);
    awaitTask(std::move(second));
    EXPECT_EQ(pickers.count(), 0);
    EXPECT_TRUE(events.isEmpty());
}

// A question asked over another page would belong to neither: each waits for the home page.
TEST_F(HomeStartupChecksTest, KeysSealedByAnotherInstallationAreNamedAndLeadToTheApiKeys) {
    // A restore brought the store of another installation: its keys were sealed there.
    const auto elsewhere = DeviceCryptoService::fromSecret(QStringLiteral("the other installation"));
    // Sealed with another secret, these rows exist but cannot be opened by the fixture's settings.
    // Groq is written before OpenAI while the expected list starts with OpenAI, so the order does
    // not follow the writes.
    putRawRow(QStringLiteral("api_key_groq"), *elsewhere->encryptValue(QStringLiteral("gsk-elsewhere")));
    putRawRow(QStringLiteral("api_key_openai"), *elsewhere->encryptValue(QStringLiteral("sk-elsewhere")));
    // A key sealed here stays readable and must be missing from the list, which shows that the
    // list names only the keys that cannot be opened.
    awaitTask(settings->setGeminiApiKey(QStringLiteral("gm-here")));
    ASSERT_FALSE(awaitTask(settings->getGroqApiKey())) << "they read as no key";
    EXPECT_EQ(awaitTask(settings->unreadableApiKeys()), (QStringList{"api_key_openai", "api_key_groq"}));

    auto checks = make();
    auto running = checks->runAsync();
    ASSERT_TRUE(QTest::qWaitFor([&] { return bool(checks->notConfiguredShown()); }));
    // hasKey is false and the picker was never offered, so the picker would be due on this start;
    // the notice about the keys takes its place.
    EXPECT_EQ(checks->notConfiguredKind(), "keys");
    EXPECT_EQ(checks->unreadableKeys(), "OpenAI, Groq");
    EXPECT_EQ(checks->picker(), nullptr);
    const L10n de = lookupL10n(QStringLiteral("de"));
    EXPECT_TRUE(de.apiKeysUnreadableDesc(checks->unreadableKeys()).contains("OpenAI, Groq"));
    checks->answerNotConfigured(true);
    awaitTask(std::move(running));
    EXPECT_EQ(events, (QStringList{"settings:apiKeys", "refresh"}));
    EXPECT_TRUE(awaitTask(service.shouldShowGroqProviderPicker())) << "nothing else was asked that start";

    // Entered again, they are this device's and nothing is said.
    awaitTask(settings->setGroqApiKey(QStringLiteral("gsk-again")));
    // An empty value counts as well: the OpenAI key is not entered again, yet its old row no
    // longer shows up as unreadable.
    awaitTask(settings->setOpenAIApiKey(QString()));
    EXPECT_TRUE(awaitTask(settings->unreadableApiKeys()).isEmpty());
}

TEST_F(HomeStartupChecksTest, EachQuestionWaitsUntilTheHomePageIsOnTop) {
    waitsForTop = true;
    onTop = false;
    auto checks = make();
    auto running = checks->runAsync();
    // 50 ms leaves room for several 5 ms polls, so a picker that ignored the wait would have
    // appeared by now.
    QTest::qWait(50);
    EXPECT_EQ(checks->picker(), nullptr) << "the picker opened over another page";
    onTop = true;
    ASSERT_TRUE(QTest::qWaitFor([&] { return bool(checks->picker() != nullptr); }));

    // The picker is left while another page is on top: the notice waits again.
    onTop = false;
    // onTop has to be false before the picker is left; otherwise the run could pass the next wait
    // at once and show the notice.
    checks->picker()->skip();
    (void)QTest::qWaitFor([&] { return (checks->picker()) == (nullptr); });
    ASSERT_EQ(checks->picker(), nullptr);
    QTest::qWait(50);
    EXPECT_FALSE(checks->notConfiguredShown()) << "the notice opened over another page";
    onTop = true;
    ASSERT_TRUE(QTest::qWaitFor([&] { return bool(checks->notConfiguredShown()); }));
    checks->answerNotConfigured(false);
    awaitTask(std::move(running));
}

TEST_F(HomeStartupChecksTest, AHomePageThatGoesBeforeItIsOnTopAsksNothing) {
    waitsForTop = true;
    onTop = false;
    auto checks = make();
    QSignalSpy pickers(checks.get(), &HomeStartupChecks::pickerChanged);
    auto running = checks->runAsync();
    // onTop stays false, so this flag is the only way out of the polling loop: untilOnTop answers
    // false and the run ends without a question.
    pageGone = true;
    awaitTask(std::move(running));
    EXPECT_EQ(pickers.count(), 0);
    EXPECT_TRUE(awaitTask(service.shouldShowGroqProviderPicker())) << "the flag is stored only when the picker opens";
}

TEST_F(HomeStartupChecksTest, AConfiguredTranscriptionNeedsNoNotice) {
    // With the picker marked as shown the run goes straight to the transcription check; otherwise
    // it would wait for an answer to the picker that nobody gives.
    awaitTask(service.markGroqProviderPickerShown());
    configured = true;
    auto checks = make();
    QSignalSpy notices(checks.get(), &HomeStartupChecks::notConfiguredChanged);
    awaitTask(checks->runAsync());
    EXPECT_EQ(notices.count(), 0);
}

// The local engine's model file decides the notice: a file of exactly the smallest whole
// model's size is the stub of a download that stopped, one byte more is a model.
TEST_F(HomeStartupChecksTest, TheLocalModelCountsOnlyWhenItsFileIsLargerThanTheSmallestWholeModel) {
    awaitTask(service.markGroqProviderPickerShown());
    awaitTask(settings->setTranscriptionProvider(TranscriptionProvider::whisperLocal));
    awaitTask(settings->setWhisperLocalModel(QStringLiteral("small")));
    QTemporaryDir models;
    ASSERT_TRUE(models.isValid());
    const QString path = WhisperModels::getPath(WhisperModel::small, models.path());
    // A new bridge per case: a bridge keeps the directory it found first.
    std::optional<WhisperBridge> bridge;
    // The bridge is captured by reference, so each case is judged by the one emplaced last. It is
    // a local variable, so this check may be called only while the test body runs.
    transcriptionCheck = [this, &bridge]() {
        return settings->isTranscriptionConfigured(
            [&bridge](QString model) { return HomeStartupChecks::whisperModelPresent(*bridge, model); });
    };
    const struct {
        const char* name;
        qint64 size;  // -1: no file
        bool withDirectory;
        bool notice;
    } cases[] = {
        {"no file", -1, true, true},
        {"one byte short", 999999, true, true},
        {"exactly the smallest whole size", 1000000, true, true},
        {"one byte more", 1000001, true, false},
        {"no model directory", 1000001, false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The file of the previous case is still there; without the removal the result would
        // depend on the order of the cases.
        QFile::remove(path);
        if (c.size >= 0) {
            QFile file(path);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            // Only the length matters, so the file gets its size without any model data: 1000000
            // bytes still bring the notice, 1000001 do not.
            ASSERT_TRUE(file.resize(c.size));
        }
        // In the last case a file of 1000001 bytes does exist, but the bridge is given no
        // directory, so the notice is still expected.
        const QString directory = c.withDirectory ? models.path() : QString();
        bridge.emplace(nullptr, [directory] { return directory; });
        auto checks = make();
        QSignalSpy notices(checks.get(), &HomeStartupChecks::notConfiguredChanged);
        // Dismissed as soon as it is shown, so that the run ends either way.
        QObject::connect(
            checks.get(), &HomeStartupChecks::notConfiguredChanged, checks.get(),
            [&checks] {
                // The signal may also come when the notice closes, so the shown state is checked
                // first. The queued connection gives the answer from the event loop and not from
                // within the emission.
                if (checks->notConfiguredShown()) checks->answerNotConfigured(false);
            },
            Qt::QueuedConnection);
        awaitTask(checks->runAsync());
        // Only whether the signal came is compared, since one notice can signal both when it opens
        // and when it closes.
        EXPECT_EQ(notices.count() > 0, c.notice);
    }
}

TEST(GroqProviderPicker, EachWayOutClosesTheSheetOnlyWhenItsAnswerIsDone) {
    const QString key = QStringLiteral("gsk_") + QString(44, QLatin1Char('p'));
    QStringList calls;
    QList<int> waits;
    bool ownFails = false;
    GroqProviderPickerController::Options o;
    o.validateGroqKey = [key](QString given) -> QCoro::Task<GroqKeyVerdict> {
        co_return given == key ? GroqKeyVerdict::accepted : GroqKeyVerdict::refused;
    };
    o.onSaveGroqKey = [&](QString given) -> QCoro::Task<void> {
        calls << "save:" + given;
        co_return;
    };
    o.onOpenOwnProvider = [&]() -> QCoro::Task<void> {
        calls << "own";
        if (ownFails) throw std::runtime_error("settings could not open");
        co_return;
    };
    o.onSkip = [&]() -> QCoro::Task<void> {
        calls << "skip";
        co_return;
    };
    std::optional<QString> clipboard = key;
    // Reads the variable at call time, so resetting `clipboard` later also changes what the
    // following pickers find.
    o.readClipboard = [&] { return clipboard; };
    // The requested delays are recorded and not spent, so the pauses can be checked without
    // slowing the test.
    o.wait = [&](int ms) -> QCoro::Task<void> {
        waits << ms;
        co_return;
    };

    {  // A key already on the clipboard is picked up after the first frame and closes the sheet.
        GroqProviderPickerController picker(o);
        QSignalSpy closed(&picker, &GroqProviderPickerController::closed);
        picker.shown();
        (void)QTest::qWaitFor([&] { return (closed.count()) == (1); });
        ASSERT_EQ(closed.count(), 1);
        EXPECT_EQ(calls, QStringList{"save:" + key});
        EXPECT_EQ(waits, (QList<int>{300, 600}));
        EXPECT_EQ(picker.keyCapture().keyStatus(), "");
    }
    // From here `calls` collects the answers of the two remaining blocks, which are compared
    // together at the end.
    calls.clear();
    clipboard.reset();
    {  // The texts in the interface's language, and a failing own-provider answer that keeps it open.
        L10nScope slovak(QStringLiteral("sk"));
        o.l10n = &slovak;
        GroqProviderPickerController picker(o);
        QSignalSpy closed(&picker, &GroqProviderPickerController::closed);
        TaskWaiter::wait(picker.keyCapture().pasteFromClipboard());
        EXPECT_EQ(picker.keyCapture().keyError(), QStringLiteral("Schránka je prázdna"));
        // The language changes after the picker was built, so the next two texts match only if
        // they are looked up when read and not stored at construction.
        slovak.setLocale(QStringLiteral("de"));
        EXPECT_EQ(picker.savedText(), slovak.current().groqKeySaved());
        EXPECT_EQ(picker.pasteToolTip(), slovak.current().apiWizardPaste());
        picker.keyCapture().setKeyText("x");
        EXPECT_EQ(picker.keyCapture().keyError(), "") << "an edit clears the red line";
        ownFails = true;
        // The handler throws after noting its call, so "own" is recorded although the sheet stays
        // open. The same picker can then be tried again, and the second call closes it.
        TaskWaiter::wait(picker.openOwnProviderAsync());
        EXPECT_EQ(closed.count(), 0);
        ownFails = false;
        TaskWaiter::wait(picker.openOwnProviderAsync());
        EXPECT_EQ(closed.count(), 1);
        // `o` outlives this block but `slovak` does not; the pointer is cleared so that the next
        // picker does not receive a dangling one.
        o.l10n = nullptr;
    }
    {
        GroqProviderPickerController picker(o);
        QSignalSpy closed(&picker, &GroqProviderPickerController::closed);
        TaskWaiter::wait(picker.skipAsync());
        EXPECT_EQ(closed.count(), 1);
    }
    EXPECT_EQ(calls, (QStringList{"own", "own", "skip"}));
}

}  // namespace quillora::test

namespace quillora::test {

// The unanswered verdict is kept apart from the refused one: saving fails in both cases, but here
// the error is the text from unansweredText and the sheet stays open for another try.
TEST(GroqProviderPicker, GroqOutOfReachSaysSoInsteadOfRefusingTheKey) {
    GroqProviderPickerController::Options o;
    o.validateGroqKey = [](QString) -> QCoro::Task<GroqKeyVerdict> { co_return GroqKeyVerdict::unanswered; };
    o.unansweredText = [] { return QStringLiteral("Groq did not answer"); };
    o.readClipboard = [] { return std::optional<QString>(); };
    o.wait = [](int) -> QCoro::Task<void> { co_return; };
    GroqProviderPickerController picker(o);
    QSignalSpy closed(&picker, &GroqProviderPickerController::closed);
    picker.keyCapture().setKeyText(QStringLiteral("gsk_") + QString(44, QLatin1Char('q')));
    EXPECT_FALSE(TaskWaiter::wait(picker.keyCapture().saveKey()));
    EXPECT_EQ(picker.keyCapture().keyError(), "Groq did not answer");
    EXPECT_EQ(closed.count(), 0);
}

}  // namespace quillora::test
