// The Groq key: what counts as one, Groq's answer to it, and the capture's paste, save
// and clipboard attempts with their texts.
#include "features/onboarding/widgets/groq_key_capture.h"

#include <QSignalSpy>
#include <QTimer>
#include <qcoro/qcorotimer.h>
#include <gtest/gtest.h>

#include "core/utils/logger.h"
#include "features/onboarding/services/groq_key_pattern.h"
#include "features/onboarding/services/groq_key_validator.h"
#include "servers/loopback_http_server.h"
#include "support/task_waiter.h"

namespace quillora::test {

namespace {

// Follows a Groq key from raw text to the store in three layers: the pattern judges the text
// alone, the validator turns an HTTP answer into a verdict, and the capture joins both to the
// clipboard and the store. The validator talks to a loopback server. The capture gets lambdas that
// record their calls and answer from fixture fields, so a test steers the next call by changing a
// field. The two keys both fit the pattern but differ, which lets one be accepted while the other
// is refused.
const QString kKey = QStringLiteral("gsk_") + QString(40, QLatin1Char('a')) + QStringLiteral("B7");
const QString kOtherKey = QStringLiteral("gsk_") + QString(44, QLatin1Char('z'));

TEST(GroqKeyPattern, OnlyTheWholePrefixedKeyMatches) {
    const QString body40 = QString(40, QLatin1Char('x'));
    // The lower limit lies between 39 and 40 characters after the prefix. The bodies with a dash
    // or a line break have 41 characters and the one with é has 40, so their length cannot be what
    // refuses them.
    const QList<std::pair<QString, bool>> cases{
        {"gsk_" + body40, true},
        {"  gsk_" + body40 + "\n", true},         // trimmed first
        {"gsk_" + QString(39, QLatin1Char('x')), false},
        {"GSK_" + body40, false},                 // case-sensitive prefix
        {"sk-_" + body40, false},
        {"gsk_" + body40.left(20) + "-" + body40.left(20), false},
        {"gsk_" + body40 + " trailing", false},
        {"gsk_" + body40.left(20) + "\n" + body40.left(20), false},
        {"gsk_" + body40.left(39) + QChar(0x00E9), false},  // not ASCII
        {QString(), false},
    };
    for (const auto& [text, expected] : cases) EXPECT_EQ(GroqKeyPattern::matches(text), expected) << text.toStdString();
    EXPECT_EQ(GroqKeyPattern::hint(), "gsk_...");
}

class GroqKeyValidatorTest : public ::testing::Test {
protected:
    void SetUp() override {
        Logger::setPrinter([this](const QString& line) { printed << line; });
        ASSERT_TRUE(server.listen());
    }
    // The printer holds a pointer to this fixture, so it must be taken out before the fixture is
    // destroyed, or the next log line would write into a dead list.
    void TearDown() override { Logger::resetPrinter(); }
    // Runs one check with a validator of its own and blocks until the verdict is there. The
    // validator is a local that outlives the wait, so the running task can still use it.
    GroqKeyVerdict validate(const QString& key, bool logBody = true) {
        GroqKeyValidator::Options options;
        options.host = server.baseUrl();
        options.logBody = logBody;
        GroqKeyValidator validator(options);
        return TaskWaiter::wait(validator.validate(key));
    }
    LoopbackHttpServer server;
    QStringList printed;
};

TEST_F(GroqKeyValidatorTest, OnlyA200AcceptsAndTheKeyNeverReachesTheLog) {
    // A server that echoes the key in its error body must not bring it into the log.
    server.setHandler([](const LoopbackHttpServer::Request& request) {
        // Only the exact header "Bearer " plus kKey gets the 200. For another key the 401 body
        // repeats the whole header, which puts that key into text the validator logs.
        const bool good = request.header("authorization") == "Bearer " + kKey.toUtf8();
        return good ? LoopbackHttpServer::Response::json(200, R"({"data":[]})")
                    : LoopbackHttpServer::Response::json(401, R"({"error":"invalid key )" + request.header("authorization") + "\"}");
    });
    EXPECT_EQ(validate(kKey), GroqKeyVerdict::accepted);
    ASSERT_EQ(server.requests().size(), 1);
    EXPECT_EQ(server.requests()[0].method, "GET");
    EXPECT_EQ(server.requests()[0].path(), "/openai/v1/models");
    EXPECT_EQ(validate(kOtherKey), GroqKeyVerdict::refused);

    const QString all = printed.join('\n');
    // The log may tell the length, here 4 + 40 + 2 = 46, but not the key itself.
    EXPECT_TRUE(all.contains(QStringLiteral("[ONBOARD] validating key (len=%1)").arg(kKey.size())));
    EXPECT_TRUE(all.contains("[ONBOARD] validate HTTP 200 body={\"data\":[]}"));
    EXPECT_TRUE(all.contains("[ONBOARD] validate HTTP 401 body="));
    EXPECT_FALSE(all.contains(kKey));
    EXPECT_FALSE(all.contains(kOtherKey));
}

// Only Groq's refusal says the key is bad: a service that cannot be reached, keeps
// silent or fails on its own side says nothing about the key.
TEST_F(GroqKeyValidatorTest, OnlyARefusalCountsAgainstTheKey) {
    const QList<std::pair<LoopbackHttpServer::Response, GroqKeyVerdict>> cases{
        {LoopbackHttpServer::Response::json(401, "{}"), GroqKeyVerdict::refused},
        {LoopbackHttpServer::Response::json(403, "{}"), GroqKeyVerdict::refused},
        {LoopbackHttpServer::Response::json(429, "{}"), GroqKeyVerdict::unanswered},
        {LoopbackHttpServer::Response::json(500, "{}"), GroqKeyVerdict::unanswered},
        {LoopbackHttpServer::Response::dropped(), GroqKeyVerdict::unanswered},
    };
    for (const auto& [response, verdict] : cases) {
        server.respondAlways(response);
        EXPECT_EQ(validate(kKey, false), verdict) << response.status;
    }
    // A failed request ends as a log line and a verdict; an exception leaving validate() would
    // have broken off the loop above.
    EXPECT_TRUE(printed.join('\n').contains("[ONBOARD] validate threw: "));
    // Of 250 characters the first 200 stay and one ellipsis follows, 201 in all.
    EXPECT_EQ(GroqKeyValidator::shortBody(QString(250, 'b')), QString(200, 'b') + QStringLiteral("…"));
}

TEST(GroqKeyValidatorHost, AClosedPortIsUnanswered) {
    GroqKeyValidator::Options options;
    {
        // Listening gives a real address, and the end of the block destroys the server, so the
        // address is kept in options while nothing answers there any more.
        LoopbackHttpServer gone;
        ASSERT_TRUE(gone.listen());
        options.host = gone.baseUrl();
    }
    GroqKeyValidator validator(options);
    EXPECT_EQ(TaskWaiter::wait(validator.validate(kKey)), GroqKeyVerdict::unanswered);
}

// A capture over scripted answers: Groq's verdict, the clipboard, the store and the waits.
class GroqKeyCaptureTest : public ::testing::Test {
protected:
    GroqKeyCapture::Options options() {
        GroqKeyCapture::Options o;
        // The key is taken by value because a coroutine may outlive its caller's argument. The
        // unanswered switch is read first and so wins even for a key in the accepted list.
        o.validate = [this](QString key) -> QCoro::Task<GroqKeyVerdict> {
            validated << key;
            if (unanswered) co_return GroqKeyVerdict::unanswered;
            co_return accepted.contains(key) ? GroqKeyVerdict::accepted : GroqKeyVerdict::refused;
        };
        o.store = [this](QString key) -> QCoro::Task<void> {
            // Throws before the key is recorded, so stored lists only keys whose save went
            // through.
            if (storeFails) throw std::runtime_error("disk full");
            stored << key;
            co_return;
        };
        o.readClipboard = [this] { return clipboard; };
        o.openUrl = [this](const QUrl& url) { opened << url; return canOpen; };
        // The texts are given by position, so two in the wrong order would still compile and show
        // the wrong message.
        o.texts = {[] { return QStringLiteral("verifying"); }, [] { return QStringLiteral("invalid"); },
                   [] { return QStringLiteral("save failed"); }, [] { return QStringLiteral("clipboard empty"); },
                   [] { return QStringLiteral("no answer"); }};
        o.responded = [this](OnboardingAction action) { responses << onboardingActionName(action); };
        // Notes the pause and returns at once, so the retry sequence of 300 + 800 + 1500 = 2600 ms
        // costs the test no time.
        o.wait = [this](int ms) -> QCoro::Task<void> {
            waits << ms;
            co_return;
        };
        return o;
    }

    QStringList validated;
    QStringList accepted{kKey};
    bool unanswered = false;
    QStringList stored;
    bool storeFails = false;
    std::optional<QString> clipboard;
    QList<QUrl> opened;
    bool canOpen = true;
    QStringList responses;
    QList<int> waits;
};

TEST_F(GroqKeyCaptureTest, SaveChecksTheTrimmedKeyAndShowsEachOutcome) {
    GroqKeyCapture capture(options());
    capture.setKeyText("   ");
    EXPECT_FALSE(capture.canSave());
    EXPECT_FALSE(TaskWaiter::wait(capture.saveKey()));
    EXPECT_TRUE(validated.isEmpty());

    capture.setKeyText(kOtherKey);
    EXPECT_FALSE(TaskWaiter::wait(capture.saveKey()));
    EXPECT_EQ(capture.keyError(), "invalid");
    EXPECT_EQ(capture.keyStatus(), "");
    EXPECT_FALSE(capture.isSaving());

    // Groq out of reach: the key may be good, and the line says so.
    unanswered = true;
    capture.setKeyText(kKey);
    EXPECT_FALSE(TaskWaiter::wait(capture.saveKey()));
    EXPECT_EQ(capture.keyError(), "no answer");
    EXPECT_FALSE(capture.isSaving());
    EXPECT_TRUE(stored.isEmpty());
    unanswered = false;

    storeFails = true;
    capture.setKeyText(" " + kKey + " ");
    EXPECT_FALSE(TaskWaiter::wait(capture.saveKey()));
    EXPECT_EQ(capture.keyError(), "save failed");
    EXPECT_FALSE(capture.isSaved());

    storeFails = false;
    QSignalSpy saved(&capture, &GroqKeyCapture::saved);
    // The field still holds the key with its spaces after the failed store, so saving again needs
    // no new input, and what is stored is the trimmed key.
    EXPECT_TRUE(TaskWaiter::wait(capture.saveKey()));
    EXPECT_EQ(stored, QStringList{kKey});
    EXPECT_TRUE(capture.isSaved());
    EXPECT_EQ(capture.keyError(), "");
    EXPECT_EQ(saved.count(), 1);
    // Of five saves the blank one is not counted. The refused, unanswered, unstored and good ones
    // make four, so a press is reported whatever its outcome.
    EXPECT_EQ(responses.count("saveGroqKey"), 4);
}

TEST_F(GroqKeyCaptureTest, ASecondSaveWhileOneRunsIsIgnored) {
    GroqKeyCapture::Options o = options();
    bool release = false;
    o.validate = [&](QString key) -> QCoro::Task<GroqKeyVerdict> {
        validated << key;
        // Comes back to the event loop every 5 ms until released, which holds the first save in
        // flight while the test looks at the state.
        while (!release) {
            QTimer tick;
            tick.setSingleShot(true);
            tick.start(5);
            co_await tick;
        }
        co_return GroqKeyVerdict::accepted;
    };
    GroqKeyCapture capture(std::move(o));
    capture.setKeyText(kKey);
    // A QCoro task runs at once up to its first suspension, so the saving state and its text can
    // be checked before the event loop turns.
    auto first = capture.saveKey();
    EXPECT_TRUE(capture.isSaving());
    EXPECT_EQ(capture.keyStatus(), "verifying");
    EXPECT_FALSE(capture.canSave());
    // Must end by itself with false: release is still unset, so a second save that waited for the
    // first would hang here.
    EXPECT_FALSE(TaskWaiter::wait(capture.saveKey()));
    release = true;
    EXPECT_TRUE(TaskWaiter::wait(std::move(first)));
    EXPECT_EQ(validated.size(), 1);
}

TEST_F(GroqKeyCaptureTest, PasteFillsTheFieldAndSavesOnlyAKey) {
    GroqKeyCapture capture(options());
    clipboard.reset();
    TaskWaiter::wait(capture.pasteFromClipboard());
    EXPECT_EQ(capture.keyError(), "clipboard empty");

    // Too short to be a key, the text still lands in the field and clears the earlier error, but
    // no check is started.
    clipboard = QStringLiteral("gsk_tooShort");
    TaskWaiter::wait(capture.pasteFromClipboard());
    EXPECT_EQ(capture.keyText(), "gsk_tooShort");
    EXPECT_EQ(capture.keyError(), "");
    EXPECT_TRUE(validated.isEmpty());

    clipboard = "\t" + kKey + "\n";
    TaskWaiter::wait(capture.pasteFromClipboard());
    EXPECT_EQ(capture.keyText(), kKey);
    EXPECT_EQ(stored, QStringList{kKey});
    // The empty, the short and the full clipboard each count as an answered press.
    EXPECT_EQ(responses.count("pasteGroqKey"), 3);
}

TEST_F(GroqKeyCaptureTest, AClipboardKeyIsTriedOnceAndANewOneAgain) {
    accepted.clear();
    GroqKeyCapture capture(options());
    clipboard = kKey;
    EXPECT_FALSE(TaskWaiter::wait(capture.tryAutoApplyFromClipboard()));
    EXPECT_EQ(validated, QStringList{kKey});
    EXPECT_EQ(capture.keyError(), "invalid");
    // Until it is cleared the attempt is spent; then the same refused key is not checked again.
    EXPECT_FALSE(TaskWaiter::wait(capture.tryAutoApplyFromClipboard()));
    capture.clearAutoDetectAttempted();
    EXPECT_FALSE(TaskWaiter::wait(capture.tryAutoApplyFromClipboard()));
    EXPECT_EQ(validated.size(), 1);

    // A key other than the refused one is checked again once the attempt is cleared.
    accepted << kOtherKey;
    clipboard = kOtherKey;
    capture.clearAutoDetectAttempted();
    EXPECT_TRUE(TaskWaiter::wait(capture.tryAutoApplyFromClipboard()));
    EXPECT_EQ(stored, QStringList{kOtherKey});
}

TEST_F(GroqKeyCaptureTest, TheRetrySequenceWaitsThreeTimesAndStopsAtASavedKey) {
    GroqKeyCapture capture(options());
    // Without a key on the clipboard the sequence runs through its three pauses and asks Groq
    // nothing.
    clipboard = QStringLiteral("no key here");
    TaskWaiter::wait(capture.retryClipboardDetect());
    EXPECT_EQ(waits, (QList<int>{300, 800, 1500}));
    EXPECT_TRUE(validated.isEmpty());

    waits.clear();
    clipboard = kKey;
    TaskWaiter::wait(capture.retryClipboardDetect());
    // The pause comes before the look at the clipboard, so 300 is noted even though the key was
    // there from the start. The save then drops the other two.
    EXPECT_EQ(waits, QList<int>{300});
    EXPECT_TRUE(capture.isSaved());
    waits.clear();
    // With a key already saved the sequence ends before its first pause.
    TaskWaiter::wait(capture.retryClipboardDetect());
    EXPECT_TRUE(waits.isEmpty());
}

TEST_F(GroqKeyCaptureTest, TheKeyPageIsAnsweredOnlyWhenItOpened) {
    GroqKeyCapture capture(options());
    canOpen = false;
    capture.openKeysPage();
    EXPECT_TRUE(responses.isEmpty());
    canOpen = true;
    capture.openKeysPage();
    EXPECT_EQ(responses, QStringList{"openGroqKeys"});
    // Both tries handed over the address, but only the one that opened was reported.
    ASSERT_EQ(opened.size(), 2);
    EXPECT_EQ(opened[0].scheme(), "https");
    EXPECT_EQ(opened[0].path(), "/keys");
}

}  // namespace

}  // namespace quillora::test
