// The settings screens' state: loading, single edits with their store writes, unsaved
// API keys, saving and reverting, and the coupled clipboard switches.
#include "features/settings/controllers/settings_controller.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <functional>
#include <qcoro/qcorosignal.h>

#include "core/services/settings/settings_exception.h"
#include "core/services/settings/settings_test_fixture.h"
#include "core/services/transcription/whisper/whisper_bridge.h"
#include "core/services/transcription/whisper/whisper_model_presence.h"
#include "core/utils/logger.h"
#include "support/debug_output_capture.h"
#include "support/whisper_model_fixtures.h"

namespace quillora::test {

namespace {

using Call = std::function<QCoro::Task<void>(SettingsController&)>;

class SettingsControllerTest : public SettingsTest {
protected:
    // A controller over `store` whose first load has finished.
    std::unique_ptr<SettingsController> loadedController(SettingsService& store) {
        auto controller = std::make_unique<SettingsController>(store, [this] { ++desktopReloads; });
        QSignalSpy finished(controller.get(), &SettingsController::loadFinished);
        EXPECT_TRUE(finished.wait(loadWaitMs));
        return controller;
    }
    SettingsController& controller() {
        if (!controller_) controller_ = loadedController(*settings);
        return *controller_;
    }
    QVariant field(const char* name) { return controller().stateMap().value(QString::fromLatin1(name)); }
    QString row(const char* key) { return rawRow(QString::fromLatin1(key)).value_or(QStringLiteral("<none>")); }
    // Writes started without being awaited end on the store's worker; on a loaded machine
    // that takes seconds, so the wait is long and ends as soon as the row holds `value`.
    bool rowBecomes(const char* key, const QString& value) {
        QDeadlineTimer deadline(loadWaitMs);
        while (row(key) != value && !deadline.hasExpired()) QTest::qWait(10);
        return row(key) == value;
    }

    // A load is some twenty reads and the unsealing of the keys, each a hop to the worker.
    static constexpr int loadWaitMs = 30000;

    int desktopReloads = 0;
    std::unique_ptr<SettingsController> controller_;
};

}  // namespace

TEST_F(SettingsControllerTest, BeforeTheFirstLoadTheStateHoldsItsInitialValues) {
    SettingsController fresh(*settings);
    const SettingsState& s = fresh.state();
    EXPECT_TRUE(s.isLoading);
    EXPECT_EQ(s.selectedProvider, TranscriptionProvider::elevenlabs);
    EXPECT_FALSE(s.autoTranscribe);
    EXPECT_EQ(s.selectedWhisperModel, std::nullopt);
    EXPECT_EQ(s.taskReminderTime, (TimeOfDay{9, 0}));
    EXPECT_FALSE(s.hasUnsavedChanges());
}

TEST_F(SettingsControllerTest, LoadingAFreshDatabaseGivesTheStoreDefaults) {
    const QList<QPair<const char*, QVariant>> expected = {
        {"isLoading", false}, {"selectedProvider", "whisperLocal"}, {"autoTranscribe", true},
        {"selectedWhisperModel", "base"}, {"originalWhisperModel", "base"}, {"elevenLabsKey", ""},
        {"groqKey", ""}, {"firecrawlKey", ""}, {"originalGroqKey", ""}, {"originalProvider", "whisperLocal"},
        {"originalAutoTranscribe", true}, {"selectedTranscriptionLanguage", "auto"},
        {"selectedAppLanguage", QVariant()}, {"selectedGroqModel", "whisper-large-v3"},
        {"selectedElevenLabsModel", "scribe_v2"}, {"autoTranscribeMaxMinutes", 15}, {"quickNotesAutoCopy", true},
        {"desktopAutoPaste", true}, {"exportContentType", "transcript"}, {"trashRetentionHours", 24},
        {"scratchpadAutoDeleteHours", 24}, {"autoDeleteAudioHours", 48}, {"autoDeleteProtectMinutes", 15},
        {"audioInputDeviceId", QVariant()}, {"error", QVariant()}, {"hasUnsavedChanges", false},
    };
    for (const auto& [name, value] : expected) EXPECT_EQ(field(name), value) << name;
}

TEST_F(SettingsControllerTest, LoadingReadsEveryStoredValue) {
    struct Seed {
        std::function<QCoro::Task<void>(SettingsService&)> write;
        const char* field;
        QVariant expected;
    };
    const QList<Seed> seeds = {
        {[](SettingsService& s) { return s.setGroqApiKey("gsk-load"); }, "groqKey", "gsk-load"},
        {[](SettingsService& s) { return s.setGroqApiKey("gsk-load"); }, "originalGroqKey", "gsk-load"},
        {[](SettingsService& s) { return s.setFirecrawlApiKey("fc-1"); }, "firecrawlKey", "fc-1"},
        {[](SettingsService& s) { return s.setTranscriptionProvider(TranscriptionProvider::groq); },
         "selectedProvider", "groq"},
        {[](SettingsService& s) { return s.setAutoTranscribeImports(true); }, "autoTranscribeImports", true},
        {[](SettingsService& s) { return s.setElevenLabsModel("scribe_v1"); }, "selectedElevenLabsModel",
         "scribe_v1"},
        {[](SettingsService& s) { return s.setDiarize(true); }, "diarize", true},
        {[](SettingsService& s) { return s.setDiarizeImports(true); }, "diarizeImports", true},
        {[](SettingsService& s) { return s.setNumSpeakers(4); }, "numSpeakers", 4},
        {[](SettingsService& s) { return s.setAutoAssignProject(false); }, "autoAssignProject", false},
        {[](SettingsService& s) { return s.setAutoExtractTasks(false); }, "autoExtractTasks", false},
        {[](SettingsService& s) { return s.setQuickNotesAiProcessing(true); }, "quickNotesAiProcessing", true},
        {[](SettingsService& s) { return s.setQuickNotesAutoCopy(false); }, "quickNotesAutoCopy", false},
        {[](SettingsService& s) { return s.setDesktopAutoPaste(false); }, "desktopAutoPaste", false},
        {[](SettingsService& s) { return s.setScratchpadAutoDeleteHours(6); }, "scratchpadAutoDeleteHours", 6},
        {[](SettingsService& s) { return s.setExportContentType("summary"); }, "exportContentType", "summary"},
        {[](SettingsService& s) { return s.setAudioInputDevice("mic-2", "USB mic"); }, "audioInputDeviceLabel",
         "USB mic"},
        {[](SettingsService& s) { return s.setAudioOutputDevice("out-1", "Speakers"); }, "audioOutputDeviceId",
         "out-1"},
        {[](SettingsService& s) { return s.setAppLanguage("de"); }, "originalAppLanguage", "de"},
        {[](SettingsService& s) { return s.setWhisperLocalModel("small"); }, "originalWhisperModel", "small"},
        {[](SettingsService& s) { return s.setTaskReminderTime(7, 45); }, "taskReminderTime",
         QVariantMap{{"hour", 7}, {"minute", 45}}},
        {[](SettingsService& s) { return s.setLlmModel("gpt-4.1"); }, "selectedLlmModel", "gpt-4.1"},
        {[](SettingsService& s) { return s.setTrashRetentionHours(0); }, "trashRetentionHours", 0},
    };
    for (const Seed& seed : seeds) awaitTask(seed.write(*settings));
    for (const Seed& seed : seeds) EXPECT_EQ(field(seed.field), seed.expected) << seed.field;
    EXPECT_FALSE(controller().hasUnsavedChanges());
}

TEST_F(SettingsControllerTest, EachSetterChangesItsFieldAndWritesItsKey) {
    struct SetterCase {
        const char* name;
        Call call;
        const char* field;
        QVariant expected;
        const char* key;
        QString stored;
    };
    const QList<SetterCase> cases = {
        {"reminders", [](auto& c) { return c.setTaskRemindersEnabled(false); }, "taskRemindersEnabled", false,
         "task_reminders_enabled", "false"},
        {"scratchpad", [](auto& c) { return c.setScratchpadAutoDeleteHours(72); }, "scratchpadAutoDeleteHours", 72,
         "scratchpad_auto_delete_hours", "72"},
        {"trash", [](auto& c) { return c.setTrashRetentionHours(0); }, "trashRetentionHours", 0,
         "trash_retention_hours", "0"},
        {"tagging", [](auto& c) { return c.setAutoTagging(true); }, "autoTagging", true, "auto_tagging", "true"},
        {"llm provider", [](auto& c) { return c.setLlmProvider("anthropic"); }, "selectedLlmProvider", "anthropic",
         "llm_provider", "anthropic"},
        {"rewrite model", [](auto& c) { return c.setLlmModelRewrite("gemini-2.5-flash"); },
         "selectedLlmModelRewrite", "gemini-2.5-flash", "llm_model_rewrite", "gemini-2.5-flash"},
        {"max minutes", [](auto& c) { return c.setAutoTranscribeMaxMinutes(0); }, "autoTranscribeMaxMinutes", 0,
         "auto_transcribe_max_minutes", "0"},
        {"speakers", [](auto& c) { return c.setNumSpeakers(2); }, "numSpeakers", 2, "num_speakers", "2"},
        {"groq model", [](auto& c) { return c.setGroqModel("whisper-large-v3-turbo"); }, "selectedGroqModel",
         "whisper-large-v3-turbo", "groq_model", "whisper-large-v3-turbo"},
        {"export", [](auto& c) { return c.setExportContentType("summary"); }, "exportContentType", "summary",
         "export_content_type", "summary"},
        {"bubble", [](auto& c) { return c.setFloatingBubbleEnabled(true); }, "floatingBubbleEnabled", true,
         "floating_bubble_enabled", "true"},
        {"summary first", [](auto& c) { return c.setSummaryFirst(true); }, "summaryFirst", true, "summary_first",
         "true"},
        {"language", [](auto& c) { return c.setTranscriptionLanguage("sk"); }, "originalTranscriptionLanguage",
         "sk", "default_language", "sk"},
        {"auto-transcribe", [](auto& c) { return c.setAutoTranscribe(false); }, "originalAutoTranscribe", false,
         "auto_transcribe", "false"},
        {"provider", [](auto& c) { return c.setTranscriptionProvider(TranscriptionProvider::openai); },
         "originalProvider", "openai", "transcription_provider", "openai"},
        {"app language", [](auto& c) { return c.setAppLanguage(QStringLiteral("cs")); }, "selectedAppLanguage", "cs",
         "app_language", "cs"},
        {"reminder time", [](auto& c) { return c.setTaskReminderTime(TimeOfDay{18, 5}); }, "taskReminderTime",
         QVariantMap{{"hour", 18}, {"minute", 5}}, "task_reminder_minute", "5"},
        {"input device", [](auto& c) { return c.setAudioInputDevice(QStringLiteral("m1"), QStringLiteral("Mic")); },
         "audioInputDeviceLabel", "Mic", "audio_input_device_id", "m1"},
    };
    for (const SetterCase& c : cases) {
        SCOPED_TRACE(c.name);
        awaitTask(c.call(controller()));
        EXPECT_EQ(field(c.field), c.expected);
        EXPECT_EQ(row(c.key), c.stored);
        EXPECT_FALSE(controller().hasUnsavedChanges());
    }
}

TEST_F(SettingsControllerTest, ClearingSettersDeleteTheirKeys) {
    awaitTask(controller().setAppLanguage(QStringLiteral("de")));
    awaitTask(controller().setAudioOutputDevice(QStringLiteral("out-1"), QStringLiteral("Speakers")));
    awaitTask(controller().setAppLanguage(std::nullopt));
    awaitTask(controller().setAudioOutputDevice(std::nullopt, QStringLiteral("ignored")));
    EXPECT_EQ(field("selectedAppLanguage"), QVariant());
    EXPECT_EQ(field("originalAppLanguage"), QVariant());
    EXPECT_EQ(field("audioOutputDeviceId"), QVariant());
    EXPECT_EQ(field("audioOutputDeviceLabel"), QVariant());
    EXPECT_EQ(row("app_language"), "<none>");
    EXPECT_EQ(row("audio_output_device_id"), "<none>");
    EXPECT_EQ(row("audio_output_device_label"), "<none>");
}

TEST_F(SettingsControllerTest, AFailedWriteLeavesTheStateAsItWasAndReportsTheError) {
    struct FailCase {
        const char* name;
        bool copyBefore, pasteBefore;
        Call call;
    };
    const QList<FailCase> cases = {
        {"switch", true, true, [](auto& c) { return c.setAutoSummarize(true); }},
        {"number", true, true, [](auto& c) { return c.setTrashRetentionHours(3); }},
        {"language and its copy", true, true, [](auto& c) { return c.setAppLanguage(QStringLiteral("fr")); }},
        {"provider", true, true, [](auto& c) { return c.setTranscriptionProvider(TranscriptionProvider::groq); }},
        {"device", true, true, [](auto& c) { return c.setAudioInputDevice(QStringLiteral("m"), QStringLiteral("M")); }},
        {"paste pulling copy", false, false, [](auto& c) { return c.setDesktopAutoPaste(true); }},
        {"copy pulling paste", true, true, [](auto& c) { return c.setQuickNotesAutoCopy(false); }},
    };
    for (const FailCase& c : cases) {
        SCOPED_TRACE(c.name);
        controller_.reset();
        reopen();
        awaitTask(settings->setQuickNotesAutoCopy(c.copyBefore));
        awaitTask(settings->setDesktopAutoPaste(c.pasteBefore));
        const SettingsState before = controller().state();
        const int reloadsBefore = desktopReloads;
        awaitTask(database->close());
        EXPECT_ANY_THROW(awaitTask(c.call(controller())));
        EXPECT_EQ(controller().state(), before);
        EXPECT_EQ(desktopReloads, reloadsBefore) << "no reload after a failed write";
    }
    // The screens' entry point reports the failure as a signal.
    QSignalSpy errors(&controller(), &SettingsController::errorOccurred);
    controller().changeSetting(QStringLiteral("autoTagging"), true);
    ASSERT_TRUE(errors.count() == 1 || errors.wait(5000));
    EXPECT_FALSE(errors.first().first().toString().isEmpty());
    EXPECT_EQ(field("autoTagging"), false);
}

TEST_F(SettingsControllerTest, AFailedWriteUndoesOnlyItsOwnChange) {
    auto& c = controller();
    const SettingsState loaded = c.state();
    SettingsState before = loaded;
    SettingsState after = loaded;
    after.autoTagging = true;
    SettingsState current = after;
    current.summaryFirst = true;  // a later setter's change
    current.undoChange(before, after);
    EXPECT_FALSE(current.autoTagging);
    EXPECT_TRUE(current.summaryFirst);

    // The same switch changed again meanwhile keeps the newer value.
    SettingsState again = after;
    again.autoTagging = false;
    SettingsState newer = again;
    newer.autoTagging = true;
    newer.undoChange(after, again);
    EXPECT_TRUE(newer.autoTagging);
}

TEST_F(SettingsControllerTest, TwoQuickChangesOfOneSwitchLeaveTheLastValue) {
    auto& c = controller();
    auto first = c.setAutoSummarize(true);
    auto second = c.setAutoSummarize(false);
    EXPECT_EQ(field("autoSummarize"), false);
    awaitTask(std::move(first));
    awaitTask(std::move(second));
    EXPECT_EQ(field("autoSummarize"), false);
    EXPECT_EQ(row("auto_summarize"), "false");
}

TEST_F(SettingsControllerTest, AChangeMadeWhileTheSettingsLoadIsNotDrawnOver) {
    // A stored key makes the load wait for the sealing key; the gate holds it there, with
    // the snapshot's rows already read and nothing applied yet.
    const QString storedKey = QStringLiteral("gsk-held");
    awaitTask(settings->setGroqApiKey(storedKey));
    QTimer gate;
    gate.setSingleShot(true);
    SettingsService::CryptoSource realCrypto = cryptoSource();
    SettingsService held(
        [&gate, realCrypto]() -> QCoro::Task<std::shared_ptr<DeviceCryptoService>> {
            co_await qCoro(&gate, &QTimer::timeout);
            co_return co_await realCrypto();
        },
        machineId);
    awaitTask(held.initWithDatabase(*database));
    SettingsController c(held);
    QSignalSpy finished(&c, &SettingsController::loadFinished);
    QTest::qWait(50);
    ASSERT_EQ(finished.count(), 0) << "the load was not held";

    awaitTask(c.setTranscriptionProvider(TranscriptionProvider::groq));
    awaitTask(c.setAutoTagging(true));
    c.setOpenAIKey(QStringLiteral("sk-typed"));
    gate.start(0);
    ASSERT_TRUE(finished.wait(loadWaitMs));

    const SettingsState& s = c.state();
    EXPECT_FALSE(s.isLoading);
    EXPECT_EQ(s.selectedProvider, TranscriptionProvider::groq);
    EXPECT_EQ(s.originalProvider, TranscriptionProvider::groq);
    EXPECT_TRUE(s.autoTagging);
    EXPECT_EQ(s.openAIKey, "sk-typed") << "a key being typed is kept";
    EXPECT_TRUE(s.hasUnsavedChanges());
    // What nobody touched comes from the store.
    EXPECT_EQ(s.groqKey, "gsk-held");
    EXPECT_EQ(s.originalGroqKey, "gsk-held");
    EXPECT_EQ(s.selectedWhisperModel, std::optional<QString>("base"));
    EXPECT_EQ(row("transcription_provider"), "groq");
}

TEST_F(SettingsControllerTest, UnsavedChangesTable) {
    struct EditCase {
        const char* name;
        std::function<void(SettingsController&)> edit;
        bool unsaved;
    };
    const QList<EditCase> cases = {
        {"nothing", [](auto&) {}, false},
        {"groq key", [](auto& c) { c.setGroqKey("gsk-new"); }, true},
        {"each key", [](auto& c) { c.setFirecrawlKey("fc"); }, true},
        {"key typed and erased", [](auto& c) { c.setOpenAIKey("sk"); c.setOpenAIKey(""); }, false},
        {"show flag", [](auto& c) { c.toggleShowGroqKey(); }, false},
        {"saved through a setter", [](auto& c) { awaitTask(c.setAutoTranscribe(false)); }, false},
        {"whisper model is not compared", [](auto& c) { awaitTask(c.setGlobalSearch(false)); }, false},
    };
    for (const EditCase& c : cases) {
        SCOPED_TRACE(c.name);
        controller_.reset();
        c.edit(controller());
        EXPECT_EQ(controller().hasUnsavedChanges(), c.unsaved);
        controller().revert();
        EXPECT_FALSE(controller().hasUnsavedChanges());
    }
    SettingsController loading(*settings);
    loading.setGroqKey(QStringLiteral("gsk-while-loading"));
    EXPECT_FALSE(loading.hasUnsavedChanges()) << "never while loading";
    SettingsState state = controller().state();
    state.selectedWhisperModel = QStringLiteral("large");
    EXPECT_FALSE(state.hasUnsavedChanges());
    state.selectedAppLanguage = QStringLiteral("en");
    EXPECT_TRUE(state.hasUnsavedChanges());
}

TEST_F(SettingsControllerTest, RevertPutsTheSavedCopiesBackAndWritesNothing) {
    awaitTask(settings->setGroqApiKey(QStringLiteral("gsk-saved")));
    auto& c = controller();
    const QString sealedBefore = row("api_key_groq");
    c.setGroqKey(QStringLiteral("gsk-edited"));
    c.toggleShowGroqKey();
    EXPECT_TRUE(c.hasUnsavedChanges());
    c.revert();
    EXPECT_FALSE(c.hasUnsavedChanges());
    EXPECT_EQ(field("groqKey"), "gsk-saved");
    EXPECT_EQ(field("showGroqKey"), true) << "show flags are not reverted";
    EXPECT_EQ(row("api_key_groq"), sealedBefore);
}

TEST_F(SettingsControllerTest, SavingTheKeysPicksAnEngineWhenNoneIsChosen) {
    struct SaveCase {
        const char* name;
        QString elevenLabs, openAI, groq, firecrawl;
        TranscriptionProvider expected;
    };
    const QList<SaveCase> cases = {
        {"openai and elevenlabs", "el-1", "sk-1", "", "", TranscriptionProvider::openai},
        {"groq wins", "el-1", "sk-1", "gsk-1", "", TranscriptionProvider::groq},
        {"elevenlabs only", "el-1", "", "", "", TranscriptionProvider::elevenlabs},
        {"firecrawl only", "", "", "", "fc-1", TranscriptionProvider::none},
    };
    for (const SaveCase& c : cases) {
        SCOPED_TRACE(c.name);
        awaitTask(settings->setTranscriptionProvider(TranscriptionProvider::none));
        controller_.reset();
        auto& controller = this->controller();
        ASSERT_EQ(controller.state().selectedProvider, TranscriptionProvider::none);
        controller.setElevenLabsKey(c.elevenLabs);
        controller.setOpenAIKey(c.openAI);
        controller.setGroqKey(c.groq);
        controller.setFirecrawlKey(c.firecrawl);
        awaitTask(controller.saveApiKeys());
        EXPECT_EQ(controller.state().selectedProvider, c.expected);
        EXPECT_EQ(awaitTask(settings->getTranscriptionProvider()), c.expected);
        EXPECT_FALSE(controller.hasUnsavedChanges());
        EXPECT_EQ(awaitTask(settings->getOpenAIApiKey()).value_or(""), c.openAI);
        EXPECT_NE(row("api_key_elevenlabs"), c.elevenLabs) << "never stored in clear";
    }
    // A chosen engine stays.
    awaitTask(controller().setTranscriptionProvider(TranscriptionProvider::whisperLocal));
    controller().setGroqKey(QStringLiteral("gsk-2"));
    awaitTask(controller().saveApiKeys());
    EXPECT_EQ(controller().state().selectedProvider, TranscriptionProvider::whisperLocal);
}

TEST_F(SettingsControllerTest, ASavedCloudKeyBecomesTheEngineWhenTheChosenOneCannotRun) {
    // The local engine's model, looked for as the program does, in a folder of this test.
    QTemporaryDir models;
    auto bridge = WhisperModelFixtures::bridgeOver(models.path());
    const auto placeModel = [&bridge](bool present) {
        const QString path = bridge->getPath(WhisperModel::base);
        QFile::remove(path);
        if (!present) return;
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QByteArray(WhisperModels::kMinimumFileBytes + 1, 'm'));
    };
    struct Case {
        const char* name;
        TranscriptionProvider chosen;
        bool modelPresent;
        const char* groqKeyBefore;  // stored before the save
        const char* field;          // the key saved: "openai", "groq", "elevenLabs", "gemini"
        bool throughWizard;         // storeApiKey instead of the screen's Save
        TranscriptionProvider expected;
    };
    const QList<Case> cases = {
        {"own provider: OpenAI over Whisper without its model", TranscriptionProvider::whisperLocal, false, "", "openai", false, TranscriptionProvider::openai},
        {"the same through the key wizard", TranscriptionProvider::whisperLocal, false, "", "openai", true, TranscriptionProvider::openai},
        {"ElevenLabs over Whisper without its model", TranscriptionProvider::whisperLocal, false, "", "elevenLabs", true, TranscriptionProvider::elevenlabs},
        {"Whisper with its model stays", TranscriptionProvider::whisperLocal, true, "", "openai", false, TranscriptionProvider::whisperLocal},
        {"Groq with its key stays", TranscriptionProvider::groq, false, "gsk-1", "openai", true, TranscriptionProvider::groq},
        {"Groq without its key gives way", TranscriptionProvider::groq, false, "", "openai", true, TranscriptionProvider::openai},
        {"a language-model key changes nothing", TranscriptionProvider::whisperLocal, false, "", "gemini", true, TranscriptionProvider::whisperLocal},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        placeModel(c.modelPresent);
        awaitTask(settings->setWhisperLocalModel(QStringLiteral("base")));
        for (auto setter : {&SettingsService::setElevenLabsApiKey, &SettingsService::setOpenAIApiKey,
                            &SettingsService::setGeminiApiKey})
            awaitTask(((*settings).*setter)(QString()));
        awaitTask(settings->setGroqApiKey(QString::fromLatin1(c.groqKeyBefore)));
        awaitTask(settings->setTranscriptionProvider(c.chosen));
        controller_.reset();
        auto& controller = this->controller();
        WhisperBridge* b = bridge.get();
        controller.setLocalModelCheck([b](QString model) { return WhisperModelPresence::check(*b, model); });
        const QString field = QString::fromLatin1(c.field);
        if (c.throughWizard) {
            awaitTask(controller.storeApiKey(field, QStringLiteral("key-1")));
        } else {
            ASSERT_EQ(field, "openai");
            controller.setOpenAIKey(QStringLiteral("key-1"));
            awaitTask(controller.saveApiKeys());
        }
        EXPECT_EQ(awaitTask(settings->getTranscriptionProvider()), c.expected);
        EXPECT_EQ(controller.state().selectedProvider, c.expected);
        EXPECT_FALSE(controller.hasUnsavedChanges());
    }
}

TEST_F(SettingsControllerTest, SavingEmptyKeysDeletesAllSix) {
    for (auto setter : {&SettingsService::setElevenLabsApiKey, &SettingsService::setAnthropicApiKey,
                        &SettingsService::setOpenAIApiKey, &SettingsService::setGeminiApiKey,
                        &SettingsService::setGroqApiKey, &SettingsService::setFirecrawlApiKey})
        awaitTask(((*settings).*setter)(QStringLiteral("k-123")));
    auto& c = controller();
    for (auto edit : {&SettingsController::setElevenLabsKey, &SettingsController::setAnthropicKey,
                      &SettingsController::setOpenAIKey, &SettingsController::setGeminiKey,
                      &SettingsController::setGroqKey, &SettingsController::setFirecrawlKey})
        (c.*edit)(QString());
    awaitTask(c.saveApiKeys());
    for (const char* key : {"api_key_elevenlabs", "api_key_anthropic", "api_key_openai", "api_key_gemini",
                            "api_key_groq", "api_key_firecrawl"})
        EXPECT_EQ(row(key), "<none>") << key;
    EXPECT_FALSE(c.hasUnsavedChanges());
}

TEST_F(SettingsControllerTest, AFailedSaveKeepsEarlierKeysWrittenAndTheCopiesUnchanged) {
    awaitTask(settings->setElevenLabsApiKey(QStringLiteral("el-old")));
    auto broken = storeWithoutCrypto();
    SettingsController* c = nullptr;
    // The load itself fails on the sealed key: the state keeps its initial values.
    auto controller = loadedController(*broken);
    c = controller.get();
    EXPECT_FALSE(c->state().isLoading);
    EXPECT_EQ(c->state().error, QStringLiteral("the device key is not available"));
    EXPECT_EQ(c->state().selectedProvider, TranscriptionProvider::elevenlabs);
    EXPECT_EQ(c->state().autoTranscribe, false);

    c->setElevenLabsKey(QString());
    c->setAnthropicKey(QStringLiteral("sk-ant-new"));
    EXPECT_THROW(awaitTask(c->saveApiKeys()), SettingsException);
    EXPECT_EQ(row("api_key_elevenlabs"), "<none>") << "written before the failure";
    EXPECT_EQ(row("api_key_anthropic"), "<none>");
    EXPECT_EQ(c->state().originalAnthropicKey, QString());
    EXPECT_TRUE(c->hasUnsavedChanges());
}

TEST_F(SettingsControllerTest, AFailedLoadIsPrintedWithoutTheKey) {
    awaitTask(settings->setGroqApiKey(QStringLiteral("gsk-secret-value")));
    auto broken = storeWithoutCrypto();
    DebugOutputCapture capture;
    auto c = loadedController(*broken);
    EXPECT_TRUE(capture.lines().join("\n").contains("[SettingsController] Error loading settings: the device key is not available"))
        << capture.lines().join("\n").toStdString();
    EXPECT_FALSE(capture.lines().join("\n").contains("gsk-secret-value"));
}

TEST_F(SettingsControllerTest, ClearingAllKeysKeepsTheSyncMasterKey) {
    awaitTask(settings->setGroqApiKey(QStringLiteral("gsk-1")));
    awaitTask(settings->setSyncMasterKey(QStringLiteral("bWFzdGVy")));
    auto& c = controller();
    c.setOpenAIKey(QStringLiteral("sk-typed"));
    awaitTask(c.clearAllApiKeys());
    EXPECT_FALSE(c.hasUnsavedChanges());
    EXPECT_EQ(field("groqKey"), "");
    EXPECT_EQ(field("openAIKey"), "");
    EXPECT_EQ(row("api_key_groq"), "<none>");
    EXPECT_EQ(awaitTask(settings->getSyncMasterKey()), QStringLiteral("bWFzdGVy"));
}

TEST_F(SettingsControllerTest, ClipboardSwitchCouplingTable) {
    struct CouplingCase {
        const char* name;
        bool copyBefore, pasteBefore;
        bool pasteSwitch, on;
        bool copyAfter, pasteAfter;
    };
    const QList<CouplingCase> cases = {
        {"paste on pulls copy on", false, false, true, true, true, true},
        {"paste off leaves copy on", true, true, true, false, true, false},
        {"paste on with copy on", true, false, true, true, true, true},
        {"copy off pulls paste off", true, true, false, false, false, false},
        {"copy on leaves paste off", false, false, false, true, true, false},
        {"copy on leaves paste on", true, true, false, true, true, true},
        {"copy off with paste off", true, false, false, false, false, false},
    };
    for (const CouplingCase& c : cases) {
        SCOPED_TRACE(c.name);
        awaitTask(settings->setQuickNotesAutoCopy(c.copyBefore));
        awaitTask(settings->setDesktopAutoPaste(c.pasteBefore));
        controller_.reset();
        auto& controller = this->controller();
        const int reloads = desktopReloads;
        auto call = c.pasteSwitch ? controller.setDesktopAutoPaste(c.on) : controller.setQuickNotesAutoCopy(c.on);
        awaitTask(std::move(call));
        EXPECT_EQ(controller.state().quickNotesAutoCopy, c.copyAfter);
        EXPECT_EQ(controller.state().desktopAutoPaste, c.pasteAfter);
        EXPECT_EQ(row("quick_notes_auto_copy"), c.copyAfter ? "true" : "false");
        EXPECT_EQ(row("desktop_auto_paste"), c.pasteAfter ? "true" : "false");
        EXPECT_EQ(desktopReloads, reloads + 1);
    }
}

TEST_F(SettingsControllerTest, TheTrayMirrorsItsSwitchesIntoTheState) {
    auto& c = controller();
    QSignalSpy changed(&c, &SettingsController::stateChanged);
    c.mirrorDesktopSetting(QStringLiteral("quick_notes_auto_copy"), false);
    EXPECT_EQ(field("quickNotesAutoCopy"), false);
    EXPECT_EQ(field("desktopAutoPaste"), false);
    c.mirrorDesktopSetting(QStringLiteral("some_other_key"), true);
    // The writes run on by themselves; the second starts when the first has ended.
    rowBecomes("desktop_auto_paste", QStringLiteral("false"));
    EXPECT_EQ(row("quick_notes_auto_copy"), "false");
    EXPECT_EQ(row("desktop_auto_paste"), "false");
    EXPECT_GE(changed.count(), 1);
}

TEST_F(SettingsControllerTest, AFailingDesktopNotificationIsPrintedAndTheSetterSucceeds) {
    SettingsController c(*settings, [] { throw std::runtime_error("desktop service is gone"); });
    QSignalSpy finished(&c, &SettingsController::loadFinished);
    ASSERT_TRUE(finished.wait(loadWaitMs));
    DebugOutputCapture capture;
    EXPECT_NO_THROW(awaitTask(c.setDesktopAutoPaste(false)));
    EXPECT_TRUE(capture.lines().join("\n").contains("Failed to notify desktop service: desktop service is gone"));
    EXPECT_EQ(row("desktop_auto_paste"), "false");
}

// The tray and the screens start writes and leave; the container may delete the controller
// before the store answers.
TEST_F(SettingsControllerTest, AWriteThatEndsAfterTheControllerIsGoneTouchesNothingOfIt) {
    auto c = loadedController(*settings);
    c->mirrorDesktopSetting(QStringLiteral("quick_notes_auto_copy"), false);
    // A worker that is quick ends both writes before the call returns; the controller is
    // still there then and rightly tells the desktop. Only what comes after it is gone counts.
    const int toldWhileThere = desktopReloads;
    c.reset();
    rowBecomes("desktop_auto_paste", QStringLiteral("false"));
    EXPECT_EQ(row("quick_notes_auto_copy"), "false");
    EXPECT_EQ(row("desktop_auto_paste"), "false") << "the write goes on to its end";
    QTest::qWait(50);
    EXPECT_EQ(desktopReloads, toldWhileThere) << "a deleted controller notified the desktop service";
}

TEST_F(SettingsControllerTest, TheScreensChangeSettingsByFieldName) {
    auto& c = controller();
    QSignalSpy errors(&c, &SettingsController::errorOccurred);
    c.changeSetting(QStringLiteral("autoTagging"), true);
    c.changeSetting(QStringLiteral("selectedProvider"), QStringLiteral("groq"));
    c.changeSetting(QStringLiteral("selectedAppLanguage"), QVariant());
    c.changeSetting(QStringLiteral("taskReminderTime"), QVariantMap{{"hour", 6}, {"minute", 30}});
    c.changeSetting(QStringLiteral("noSuchField"), 1);
    c.changeSetting(QStringLiteral("selectedProvider"), QStringLiteral("carrier-pigeon"));
    rowBecomes("task_reminder_minute", QStringLiteral("30"));
    EXPECT_EQ(field("autoTagging"), true);
    EXPECT_EQ(row("auto_tagging"), "true");
    EXPECT_EQ(row("transcription_provider"), "groq");
    EXPECT_EQ(row("task_reminder_hour"), "6");
    ASSERT_EQ(errors.count(), 2);
    EXPECT_EQ(errors.at(0).first().toString(), "Unknown setting or value: noSuchField");
}

TEST_F(SettingsControllerTest, AControllerGoneBeforeItsWriteEndsIsNotTouchedByIt) {
    // A screen's change runs on by itself; the controller may go (its screen closed, a
    // test ended) while the store is still writing. A write the worker finishes before
    // the controller goes tells nothing, so the round is tried until one outlives it.
    int outlived = 0;
    for (int round = 0; round < 20 && outlived < 3; ++round) {
        const bool on = round % 2 == 0;
        int notified = 0;
        int notifiedWhileAlive = 0;
        {
            auto c = std::make_unique<SettingsController>(*settings, [&notified] { ++notified; });
            QSignalSpy finished(c.get(), &SettingsController::loadFinished);
            ASSERT_TRUE(finished.wait(loadWaitMs));
            c->changeSetting(QStringLiteral("desktopAutoPaste"), on);
            notifiedWhileAlive = notified;
        }
        const QString expected = on ? "true" : "false";
        rowBecomes("desktop_auto_paste", expected);
        QTest::qWait(20);
        ASSERT_EQ(row("desktop_auto_paste"), expected) << "the write itself still ends";
        if (notifiedWhileAlive == 0) {
            ++outlived;
            EXPECT_EQ(notified, 0) << "the desktop was told by a controller that is gone";
        }
    }
    EXPECT_GT(outlived, 0) << "no write outlived its controller";
}

}  // namespace quillora::test
