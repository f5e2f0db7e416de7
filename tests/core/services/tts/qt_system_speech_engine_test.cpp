// The system synthesiser through Qt TextToSpeech: what it says when it cannot speak.
#include <QSignalSpy>
#include <QTextToSpeech>
#include <gtest/gtest.h>

#include "core/services/tts/qt_system_speech_engine.h"
#include "support/task_waiter.h"

using namespace quillora;
using namespace quillora::test;

namespace {

// The message of the std::runtime_error that `task` throws, or "<no error>".
template <typename T>
std::string failureOf(QCoro::Task<T> task) {
    // Only `std::runtime_error` and types derived from it become text; anything else escapes and
    // fails the test. The task is moved because the waiter takes it over.
    try {
        TaskWaiter::wait(std::move(task));
    } catch (const std::runtime_error& e) {
        return e.what();
    }
    return "<no error>";
}

TEST(QtSystemSpeechEngine, AnEngineThatIsNotInstalledFailsEveryRequestClearly) {
    // Construction with an unknown engine name succeeds. The error appears with each later
    // request, and for `speak` it must name the engine.
    QtSystemSpeechEngine engine(QStringLiteral("no-such-engine"));
    QSignalSpy started(&engine, &SystemSpeechEngine::started);
    const std::string speak = failureOf(engine.speak(QStringLiteral("Hello")));
    EXPECT_NE(speak.find("no-such-engine"), std::string::npos) << speak;
    EXPECT_NE(speak.find("not installed"), std::string::npos) << speak;
    EXPECT_NE(failureOf(engine.isLanguageAvailable(QStringLiteral("en-US"))), "<no error>");
    EXPECT_NE(failureOf(engine.setLanguage(QStringLiteral("en-US"))), "<no error>");
    // Stopping an engine that never spoke is harmless.
    TaskWaiter::wait(engine.stop());
    // The failed `speak` must not have announced a start, or a listener would wait for speech that
    // never comes.
    EXPECT_TRUE(started.isEmpty());
}

TEST(QtSystemSpeechEngine, TheInstalledEngineReportsItsLanguages) {
    if (!QTextToSpeech::availableEngines().contains(QStringLiteral("flite")))
        GTEST_SKIP() << "the flite engine is not installed";
    QtSystemSpeechEngine engine(QStringLiteral("flite"));
    // A second synthesiser asks Qt directly, so the expected language comes from the installed
    // voices and is not hard-coded.
    QTextToSpeech reference(QStringLiteral("flite"));
    const QList<QLocale> locales = reference.availableLocales();
    ASSERT_FALSE(locales.isEmpty());
    // `QLocale::name` joins language and country with an underscore, while the engine is asked
    // with a hyphen: "en_US" becomes "en-US".
    const QString tag = locales.first().name().replace(QLatin1Char('_'), QLatin1Char('-'));
    EXPECT_TRUE(TaskWaiter::wait(engine.isLanguageAvailable(tag))) << tag.toStdString();
    EXPECT_FALSE(TaskWaiter::wait(engine.isLanguageAvailable(QStringLiteral("xx-XX"))));
}

}  // namespace
