// Every drop-down of the settings page opened on the X server, in English and German:
// each row of its list drawn readably against the list (judged by the window's pixels),
// the list inside the window, every entry fitting the closed box once chosen, and a
// picture of each open list. The reminder time's wheels follow the mouse wheel and clicks.
#include <QNetworkAccessManager>
#include <QQuickItem>
#include <QTest>
#include <functional>

#include "core/services/audio/qt_audio_recorder_platform.h"
#include "core/services/audio/settings_recorder_settings.h"
#include "core/theme/app_theme.h"
#include "fakes/fake_realtime_transcription_session.h"
#include "core/services/audio/audio_recorder_service.h"
#include "core/notes/repositories/writing_style_repository.h"
#include "support/drop_down_check.h"
#include "support/screenshots.h"
#include "support/settings_page_fixture.h"

namespace quillora::test {

namespace {

// Both tests share one fixture that wires a recorder, two fixed audio outputs and a fixed speech
// provider into the page through open(). Choices are made on the controller before the page opens;
// a test then expands a group, scrolls to a control and works it with real mouse events.
// checkOpenList leaves its list closed so that the next box can be clicked, and
// checkEveryEntryFits sets the index directly and puts it back, so the checks can follow each
// other on one page.
class SettingsDropDownsTest : public SettingsPageFixture {
protected:
    SettingsDropDownsTest() : SettingsPageFixture(Seed::writingStyles) {}
    // The base set-up runs first because settings.get() is read right after it. A fatal failure in
    // there returns only from the base function, so without the check this one would go on
    // building on half-made members.
    void SetUp() override {
        SettingsPageFixture::SetUp();
        if (HasFatalFailure()) return;
        recorderSettings = std::make_unique<SettingsRecorderSettings>(settings.get());
        recorder = std::make_unique<AudioRecorderService>(std::make_unique<QtAudioRecorderPlatform>(), &realtime,
                                                          recorderSettings.get(),
                                                          [this]() -> QCoro::Task<QString> { co_return recordings.path(); });
    }

    // No section is requested, so the page starts with its groups closed and the tests expand the
    // ones they need.
    void open(const QString& language) {
        openPage(std::nullopt, language, [this](SettingsScreenController::Dependencies& deps) {
            deps.settingsService = settings.get();
            deps.network = &network;
            deps.writingStyles = &styles;
            deps.recorder = recorder.get();
            // Two fixed outputs give the list the same rows on every machine, whatever sound
            // hardware it has.
            deps.outputDevices = []() -> QCoro::Task<QList<AudioInputDevice>> {
                co_return QList<AudioInputDevice>{{"out-1", "Speakers (High Definition Audio Device)"},
                                                  {"out-2", "HDMI: Living Room TV"}};
            };
            deps.resolvedTtsProvider = []() -> QCoro::Task<TtsProvider> { co_return TtsProvider::openai; };
            // The provider above is a constant, so there is nothing to drop here.
            deps.clearTtsProviderCache = [] {};
        });
    }

    // Opens the drop-down by a click, checks its open list and pictures it; closes it.
    void checkOpenList(const QString& box, const QString& where, const QString& language) {
        SCOPED_TRACE(where.toStdString());
        scrollTo(box);
        QQuickItem* dropDown = item(box);
        // A failed ASSERT leaves only this helper; the calling test still goes on to its next box.
        ASSERT_TRUE(dropDown);
        click(box);
        ASSERT_TRUE(waitFor([&] { return DropDownCheck::openList(dropDown) != nullptr; }));
        QTest::qWait(300);  // the list's entrance
        // Both checks answer with a text that is empty when all is well. Comparing it with ""
        // makes a failure print the offending rows or the overflow itself.
        EXPECT_EQ(DropDownCheck::unreadableRows(page->view(), dropDown).join('\n').toStdString(), "");
        EXPECT_EQ(DropDownCheck::outsideWindow(page->view(), dropDown, AppTheme::titleBarHeight()).toStdString(), "");
        picture("dropdown_" + where + "_" + language);
        QObject* list = dropDown->property("popup").value<QObject*>();
        // Closing through the popup picks no row, so the box keeps its value. The wait after it
        // keeps the leaving list from catching the next click.
        QMetaObject::invokeMethod(list, "close");
        ASSERT_TRUE(waitFor([&] { return !list->property("visible").toBool(); }));
        QTest::qWait(100);
    }

    // Chooses each entry in turn and checks that the closed box shows it whole.
    void checkEveryEntryFits(const QString& box) {
        QQuickItem* dropDown = item(box);
        ASSERT_TRUE(dropDown);
        // The loop overwrites the index, so the first one is kept and restored at the end. A box
        // with no entries passes without a check.
        const int before = dropDown->property("currentIndex").toInt();
        auto* text = dropDown->property("contentItem").value<QQuickItem*>();
        ASSERT_TRUE(text);
        for (int i = 0; i < dropDown->property("count").toInt(); ++i) {
            dropDown->setProperty("currentIndex", i);
            // The event loop has to lay out the new text first; read at once, "truncated" could
            // still describe the entry before.
            QTest::qWait(20);
            EXPECT_FALSE(text->property("truncated").toBool())
                << box.toStdString() << ": " << text->property("text").toString().toStdString();
        }
        dropDown->setProperty("currentIndex", before);
    }

    // The recorder gets bare pointers to `realtime` and the recorder settings, and its callback
    // reads `recordings`. Members are destroyed in reverse order, so `recorder` has to stay last.
    QNetworkAccessManager network;
    QTemporaryDir recordings;
    FakeRealtimeTranscriptionSession realtime;
    std::unique_ptr<SettingsRecorderSettings> recorderSettings;
    std::unique_ptr<AudioRecorderService> recorder;
};

}  // namespace

TEST_F(SettingsDropDownsTest, EveryListIsReadableInsideTheWindowAndEveryEntryFits) {
    awaitTask(controller.setTranscriptionProvider(TranscriptionProvider::elevenlabs));
    awaitTask(controller.setDiarize(true));
    // Each round opens the page anew and expands its groups again; the language at the end of the
    // picture names keeps the two sets apart.
    for (const QString language : {"en", "de"}) {
        SCOPED_TRACE(language.toStdString());
        open(language);
        expand("display");
        checkOpenList("settingsExportContentType", "export_content", language);
        checkEveryEntryFits("settingsExportContentType");
        expand("storage");
        checkOpenList("settingsTrashRetention", "trash_retention", language);
        checkOpenList("settingsScratchpadAutoDelete", "scratchpad_auto_delete", language);
        checkEveryEntryFits("settingsTrashRetention");
        checkEveryEntryFits("settingsScratchpadAutoDelete");
        expand("assistant");
        checkOpenList("assistantTtsProvider", "tts_provider", language);
        expand("audio");
        ASSERT_TRUE(waitShown("audioOutputDevices"));
        checkOpenList("audioOutputDevices", "audio_output", language);
        expand("transcription");
        ASSERT_TRUE(waitShown("settingsNumSpeakers"));
        checkOpenList("settingsNumSpeakers", "speakers", language);
        checkEveryEntryFits("settingsNumSpeakers");

        expand("writingStyles");
        ASSERT_TRUE(waitShown("settingsCreateStyle"));
        // The language box belongs to the style editor, so the editor is opened first and given
        // time to settle before the box is clicked.
        scrollTo("settingsCreateStyle");
        click("settingsCreateStyle");
        ASSERT_TRUE(waitShown("style_language_box"));
        QTest::qWait(300);
        checkOpenList("style_language_box", "style_language", language);
        checkEveryEntryFits("style_language_box");
    }
}

// From 09:00 the hour goes 9, 11, 10 by the mouse wheel and 12 by a click, while the minutes go
// from 0 to 59. OK then has to store 12 and 59.
TEST_F(SettingsDropDownsTest, TheReminderWheelsFollowTheMouseWheelAndClicks) {
    awaitTask(controller.setTaskReminderTime(TimeOfDay{9, 0}));
    open("en");
    expand("advanced");
    scrollTo("settingsReminderTime");
    click("settingsReminderTime");
    ASSERT_TRUE(waitShown("settingsReminderHours"));
    QTest::qWait(300);
    QQuickItem* hours = item("settingsReminderHours");
    QQuickItem* minutes = item("settingsReminderMinutes");
    ASSERT_TRUE(hours && minutes);
    ASSERT_EQ(hours->property("currentIndex").toInt(), 9);
    // Sends a wheel event to the window at the middle of the given wheel. Qt counts 120 units a
    // notch, positive away from the user, so -2 notches are -240 and move the index up by two.
    const auto turn = [&](QQuickItem* wheel, int notches) {
        const QPointF at = wheel->mapToScene(QPointF(wheel->width() / 2, wheel->height() / 2));
        QWheelEvent event(at, page->view().mapToGlobal(at.toPoint()), QPoint(), QPoint(0, 120 * notches),
                          Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        // sendEvent delivers before it returns, which lets the event live on the stack; a posted
        // one would have to be on the heap.
        QCoreApplication::sendEvent(&page->view(), &event);
        QTest::qWait(50);
    };
    turn(hours, -2);  // towards the user: later hours
    EXPECT_EQ(hours->property("currentIndex").toInt(), 11);
    turn(hours, 1);
    EXPECT_EQ(hours->property("currentIndex").toInt(), 10);
    turn(minutes, 1);
    EXPECT_EQ(minutes->property("currentIndex").toInt(), 59) << "the minutes go round past 00";

    // A click on a value shown below the chosen one chooses it.
    const QPointF centre = hours->mapToScene(QPointF(hours->width() / 2, hours->height() / 2));
    // The visible rows share the height equally, so two row heights below the centre is the value
    // two further on: 10 becomes 12. The clicked row lies wholly inside the wheel only if at least
    // five rows are visible.
    const qreal rowHeight = hours->height() / hours->property("visibleItemCount").toInt();
    QTest::mouseClick(&page->view(), Qt::LeftButton, Qt::NoModifier, (centre + QPointF(0, 2 * rowHeight)).toPoint());
    ASSERT_TRUE(waitFor([&] { return hours->property("currentIndex").toInt() == 12; }));
    QTest::qWait(300);
    // The rows above and below the chosen one are drawn half out of the wheel on purpose.
    EXPECT_TRUE(saveScreenshot(page->view(), "settings_reminder_wheels_en"));
    QQuickItem* ok = nullptr;
    // Walks the item tree depth first; std::function is what lets the lambda call itself. Children
    // of a non-matching item are searched too, and a later match replaces an earlier one.
    const std::function<void(QQuickItem*)> seek = [&](QQuickItem* at) {
        if (at->isVisible() && at->inherits("QQuickAbstractButton") && at->property("text").toString() == "OK") ok = at;
        for (QQuickItem* child : at->childItems()) seek(child);
    };
    seek(page->view().contentItem());
    ASSERT_TRUE(ok);
    page->click(ok);
    // Hour and minute are stored as separate rows and may arrive after the click, so each is
    // waited for.
    waitForRow("task_reminder_hour", "12");
    waitForRow("task_reminder_minute", "59");
}

}  // namespace quillora::test
