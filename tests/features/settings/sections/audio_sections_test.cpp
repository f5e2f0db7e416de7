// The audio group: the meter's scale and smoothing, the level test's states against a
// scripted microphone, and the device lists with their stored choices.
#include <QSignalSpy>
#include <QTest>
#include <cmath>
#include <limits>

#include "fakes/fake_audio_recorder_platform.h"
#include "fakes/fake_realtime_transcription_session.h"
#include "fakes/fake_recorder_settings.h"
#include "core/services/audio/audio_recorder_service.h"
#include "features/settings/sections/audio_input_section_controller.h"
#include "features/settings/sections/audio_output_section_controller.h"
#include "l10n/l10n_delegate.h"
#include "l10n/l10n_scope.h"
#include "support/loaded_settings_fixture.h"

namespace quillora::test {

namespace {

using Input = AudioInputSectionController;
using Output = AudioOutputSectionController;

// Checks how decibel readings become a meter level, a status and figures, and how the input and
// output pickers load, show and store a device. The scale, smoothing and label tests call static
// functions and need no fixture. The others script a fake platform through mic, which sits inside
// the recorder service, then act on a controller and read its state or the stored rows. Because
// loading, starting and stopping are asynchronous, waitFor() runs the event loop between an action
// and its check.
class AudioSectionsTest : public LoadedSettingsFixture {
protected:
    void SetUp() override {
        LoadedSettingsFixture::SetUp();
        // A fatal assertion in the base SetUp() only returns from that function, so without this
        // check the rest would run on a half-built fixture.
        if (HasFatalFailure()) return;
        auto platform = std::make_unique<FakeAudioRecorderPlatform>();
        // Taken before the move below gives the platform to the recorder; the pointer is good only
        // while the recorder keeps the platform alive.
        mic = platform.get();
        mic->devices = {{"mic-1", "Desk microphone"}, {"mic-2", "Headset microphone"}};
        recorder = std::make_unique<AudioRecorderService>(std::move(platform), &realtime, &recorderSettings,
                                                          []() -> QCoro::Task<QString> { co_return QString(); });
    }
    std::unique_ptr<Input> makeInput() {
        auto input = std::make_unique<Input>(*recorder, controller, l10n);
        waitFor([&] { return !input->loading(); });
        return input;
    }
    static void waitFor(const std::function<bool()>& done) {
        // Up to 300 turns of 10 ms, about three seconds. A timeout marks a failure below, but the
        // test then goes on with its next line.
        for (int i = 0; i < 300 && !done(); ++i) QTest::qWait(10);
        EXPECT_TRUE(done());
    }

    L10nScope l10n{QStringLiteral("en")};
    FakeRealtimeTranscriptionSession realtime;
    FakeRecorderSettings recorderSettings;
    FakeAudioRecorderPlatform* mic = nullptr;
    std::unique_ptr<AudioRecorderService> recorder;
};

}  // namespace

TEST(AudioLevelTest, ReadingsMapLinearlyFromMinusSixtyToZero) {
    const double inf = std::numeric_limits<double>::infinity();
    // The level is (dBFS + 60) / 60, held within 0 to 1: -30 gives 0.5 and 6 gives 1. Readings
    // that are not finite count as silence, so even plus infinity gives 0.
    const QList<QPair<double, double>> cases{{-inf, 0.0}, {std::nan(""), 0.0}, {-90, 0.0}, {-60, 0.0},
                                             {-30, 0.5},  {0, 1.0},            {6, 1.0},   {inf, 0.0}};
    for (const auto& [dbfs, level] : cases) EXPECT_DOUBLE_EQ(Input::levelOf(dbfs), level) << dbfs;
}

TEST(AudioLevelTest, MeterRisesAtOnceAndFallsByAQuarterOfTheGap) {
    double level = Input::nextLevel(0.0, -30);
    EXPECT_DOUBLE_EQ(level, 0.5);
    // A reading of -60 aims at level 0, so a quarter of the gap goes: 0.5 - 0.125 = 0.375. The
    // next step works on what is left: 0.375 - 0.09375 = 0.28125.
    level = Input::nextLevel(level, -60);
    EXPECT_DOUBLE_EQ(level, 0.375);
    level = Input::nextLevel(level, -60);
    EXPECT_DOUBLE_EQ(level, 0.28125);
    EXPECT_DOUBLE_EQ(Input::nextLevel(0.0, -std::numeric_limits<double>::infinity()), 0.0);
    EXPECT_DOUBLE_EQ(Input::nextLevel(0.2, 3.0), 1.0);
}

TEST(AudioLevelTest, StatusBoundsBelongToGoodAndFiguresRoundHalvesAway) {
    const QList<QPair<double, QString>> cases{
        {0.0, "weak"}, {0.349, "weak"}, {0.35, "good"}, {0.85, "good"}, {0.851, "tooStrong"}, {1.0, "tooStrong"}};
    for (const auto& [level, status] : cases) EXPECT_EQ(Input::statusOf(level), status) << level;
    EXPECT_EQ(Input::figuresOf(0.5), "50% · -30 dB");
    EXPECT_EQ(Input::figuresOf(1.0), "100% · 0 dB");
    // Both figures fall on a half: 12.5 percent becomes 13, and 0.125 * 60 - 60 = -52.5 dB becomes
    // -53, where rounding halves upwards would give -52.
    EXPECT_EQ(Input::figuresOf(0.125), "13% · -53 dB");
}

TEST(AudioOutputLabelTest, LabelsAreShortenedByTheFirstRuleThatMatches) {
    struct Case {
        QString label, shown, icon;
    };
    // Order matters where a label could match twice: the headphones with BT in their name get the
    // Bluetooth prefix and icon, not the plain headphones entry. A label that already starts with
    // the prefix does not get it again.
    const QList<Case> cases{
        {"Speakers (High Definition Audio Device)", "Speaker", "speaker"},
        {"Speakerphone", "Speaker", "speaker"},
        {"Earpiece", "Earpiece (phone)", "phone_in_talk"},
        {"Headphones (Wireless BT Audio)", "Bluetooth: Headphones (Wireless Audio)", "bluetooth_audio"},
        {"Bluetooth: Buds", "Bluetooth: Buds", "bluetooth_audio"},
        {"Wired Headset", "Headphones", "headphones"},
        {"HDMI: Living Room TV", "HDMI: Living Room TV", "tv"},
        {"Digital Audio Output", "Digital Audio Output", "speaker"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Output::localizeDeviceLabel(c.label, lookupL10n("en")), c.shown) << c.label.toStdString();
        EXPECT_EQ(Output::iconForDevice(c.label), c.icon) << c.label.toStdString();
    }
}

TEST_F(AudioSectionsTest, OutputChoiceStoresTheDevicesOwnLabelAndUnknownIdsShowDefault) {
    // Both labels shorten to the same text, so only the id can tell the devices apart, and the
    // full label is what gets stored.
    const QList<AudioInputDevice> outputs{{"out-1", "Speakers (High Definition Audio Device)"},
                                          {"out-2", "Speakers (USB)"}};
    Output output([outputs]() -> QCoro::Task<QList<AudioInputDevice>> { co_return outputs; }, controller, l10n);
    waitFor([&] { return !output.loading(); });
    QStringList shown;
    for (const QVariant& e : output.deviceEntries()) shown << e.toMap().value("label").toString();
    EXPECT_EQ(shown, QStringList({"System default", "Speaker", "Speaker"}));

    output.chooseIndex(1);
    waitFor([&] { return row("audio_output_device_id") == "out-1"; });
    EXPECT_EQ(row("audio_output_device_label"), "Speakers (High Definition Audio Device)");
    EXPECT_EQ(output.currentIndex(), 1);

    awaitTask(controller.setAudioOutputDevice(QStringLiteral("gone"), QStringLiteral("Old speakers")));
    EXPECT_EQ(output.currentIndex(), 0);
    EXPECT_EQ(output.spokenValue(), "Old speakers");
    // Entry 0 is already current because the stored id is not listed. Choosing it must still clear
    // that id, so an unchanged index is no reason to skip the write.
    output.chooseIndex(0);
    waitFor([&] { return row("audio_output_device_id") == "<none>"; });
}

TEST_F(AudioSectionsTest, FailedOutputListShowsNoDevices) {
    // The co_return after the throw is never reached, but it makes the lambda a coroutine. Without
    // it the exception would leave the call itself and not arrive through the task.
    Output output([]() -> QCoro::Task<QList<AudioInputDevice>> {
        throw std::runtime_error("no audio");
        co_return {};
    }, controller, l10n);
    waitFor([&] { return !output.loading(); });
    EXPECT_FALSE(output.hasDevices());
}

TEST_F(AudioSectionsTest, InputTestRunsOnTheStoredDeviceAndStopsWhenTheDeviceChanges) {
    awaitTask(controller.setAudioInputDevice(QStringLiteral("mic-2"), QStringLiteral("Headset microphone")));
    auto input = makeInput();
    EXPECT_EQ(input->currentIndex(), 2);
    input->startTest();
    waitFor([&] { return input->testing(); });
    ASSERT_TRUE(mic->lastConfig && mic->lastConfig->device);
    EXPECT_EQ(mic->lastConfig->device->id, "mic-2");
    input->updateLevel(-30);
    EXPECT_DOUBLE_EQ(input->level(), 0.5);
    EXPECT_EQ(input->statusText(), "Good signal");

    // The dropdown is locked during a test; a change made elsewhere still stops it.
    input->chooseIndex(1);
    EXPECT_EQ(row("audio_input_device_id"), "mic-2");
    awaitTask(controller.setAudioInputDevice(QStringLiteral("mic-1"), QStringLiteral("Desk microphone")));
    waitFor([&] { return !input->busy(); });
    // A stop caused by a device change is no failure, so it leaves no error, and the meter drops
    // straight to 0 without the gradual fall of nextLevel().
    EXPECT_TRUE(input->errorText().isEmpty());
    EXPECT_DOUBLE_EQ(input->level(), 0.0);
    EXPECT_FALSE(mic->streaming);
}

TEST_F(AudioSectionsTest, UnlistedStoredDeviceTestsTheDefaultInput) {
    awaitTask(controller.setAudioInputDevice(QStringLiteral("unplugged"), QStringLiteral("Old USB mic")));
    auto input = makeInput();
    EXPECT_EQ(input->currentIndex(), 0);
    EXPECT_EQ(input->spokenValue(), "Old USB mic");
    input->startTest();
    waitFor([&] { return input->testing(); });
    EXPECT_FALSE(mic->lastConfig->device.has_value());
}

TEST_F(AudioSectionsTest, RefusedStartsSayWhy) {
    auto input = makeInput();
    mic->permission = false;
    input->startTest();
    // A refused start never gets to testing(), so the test waits for busy() to end. That works
    // only if startTest() is already busy, or finished, when it returns; otherwise the error would
    // be read too early.
    waitFor([&] { return !input->busy(); });
    EXPECT_EQ(input->errorText(), "Microphone not allowed");

    mic->permission = true;
    mic->recording = true;  // another recording holds the microphone
    input->startTest();
    waitFor([&] { return !input->busy(); });
    EXPECT_EQ(input->errorText(), l10n.current().microphoneLevelUnavailable());
}

TEST_F(AudioSectionsTest, ARecordingElsewhereEndsTheTestQuietly) {
    auto input = makeInput();
    input->startTest();
    waitFor([&] { return input->testing(); });
    ASSERT_TRUE(awaitTask(recorder->startRecording()).has_value());
    waitFor([&] { return !input->testing(); });
    EXPECT_TRUE(input->errorText().isEmpty());
}

TEST_F(AudioSectionsTest, RemovingTheSectionOrLeavingTheForegroundStopsTheTest) {
    auto input = makeInput();
    input->startTest();
    waitFor([&] { return input->testing(); });
    input->onApplicationActive(false);
    waitFor([&] { return !input->busy(); });
    EXPECT_FALSE(mic->streaming);

    input->startTest();
    waitFor([&] { return input->testing(); });
    // The controller is gone after this, so the wait asks the platform, which the recorder still
    // owns.
    input.reset();
    waitFor([&] { return !mic->streaming; });
}

TEST_F(AudioSectionsTest, EmptyDeviceListLeavesNoTest) {
    mic->devices.clear();
    auto input = makeInput();
    EXPECT_FALSE(input->hasDevices());
    mic->failDeviceList = true;
    // A device is listed again so that the empty result comes from the failure and not from an
    // empty list.
    mic->devices = {{"mic-1", "Desk"}};
    input->loadDevices();
    waitFor([&] { return !input->loading(); });
    EXPECT_FALSE(input->hasDevices());
}

}  // namespace quillora::test
