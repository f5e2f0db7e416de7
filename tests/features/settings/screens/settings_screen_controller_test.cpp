// The settings screen's own rules: its groups and the one opened at the start, the
// unsaved-keys marker and the check before leaving, the save sequence, deleting every
// key, the key wizards it opens and the tag-usage recount.
#include "features/settings/screens/settings_screen_controller.h"

#include <QSet>
#include <QSignalSpy>
#include <QTest>

#include "core/database/database_exception.h"
#include "core/database/sql_connection.h"
#include "core/database/statement.h"
#include "core/services/settings/settings_exception.h"
#include "core/services/settings/settings_test_fixture.h"
#include "features/settings/controllers/settings_controller.h"
#include "features/settings/widgets/api_key_field_list_model.h"
#include "features/settings/widgets/api_key_provider.h"
#include "features/settings/widgets/api_key_wizard_controller.h"
#include "l10n/l10n_scope.h"
#include "support/debug_output_capture.h"

namespace quillora::test {

namespace {

class SettingsScreenControllerTest : public SettingsTest {
protected:
    void SetUp() override {
        controller = std::make_unique<SettingsController>(*settings);
        QSignalSpy loaded(controller.get(), &SettingsController::loadFinished);
        ASSERT_TRUE(loaded.wait(5000));
        screen = makeScreen(std::nullopt);
    }

    std::unique_ptr<SettingsScreenController> makeScreen(std::optional<SettingsSection> section,
                                                         SettingsController* over = nullptr) {
        SettingsScreenController::Dependencies deps;
        deps.settings = over ? over : controller.get();
        deps.l10n = &l10n;
        deps.switchLocale = [this](const std::optional<QString>& code) { switches << code.value_or("<system>"); };
        deps.testKey = [this](LLMProvider provider, QString key) { return fakeTest(this, provider, key); };
        deps.recalculateTagUsage = [this] { return fakeRecount(this); };
        auto made = std::make_unique<SettingsScreenController>(std::move(deps), section);
        QObject::connect(made.get(), &SettingsScreenController::message,
                [this](const QString& text, const QString& kind) { messages << kind + ": " + text; });
        return made;
    }

    static QCoro::Task<bool> fakeTest(SettingsScreenControllerTest* self, LLMProvider provider, QString key) {
        self->tested << llmProviderName(provider) + ":" + key;
        co_return true;
    }
    static QCoro::Task<void> fakeRecount(SettingsScreenControllerTest* self) {
        ++self->recounts;
        if (self->recountFails) throw DatabaseException("disk I/O error", 10);
        co_return;
    }

    // Stores keys as a previous visit would have.
    void storeKeys(const QMap<QString, QString>& keys) {
        for (auto it = keys.begin(); it != keys.end(); ++it) screen->editKey(it.key(), it.value());
        TaskWaiter::wait(screen->runSave());
        messages.clear();
    }
    QString row(const char* key) { return rawRow(QString::fromLatin1(key)).value_or(QStringLiteral("<none>")); }
    QVariant fieldRole(const QString& id, int role) {
        ApiKeyFieldListModel& m = screen->apiKeys();
        for (int r = 0; r < m.rowCount(); ++r)
            if (m.index(r).data(ApiKeyFieldListModel::IdRole).toString() == id) return m.index(r).data(role);
        return {};
    }

    L10nScope l10n{QStringLiteral("en")};
    std::unique_ptr<SettingsController> controller;
    std::unique_ptr<SettingsScreenController> screen;
    QStringList switches;
    QStringList messages;
    QStringList tested;
    int recounts = 0;
    bool recountFails = false;
};

QStringList keysOf(const QVariantList& groups) {
    QStringList keys;
    for (const QVariant& g : groups) keys << g.toMap().value("key").toString();
    return keys;
}

QStringList expandedOf(const QVariantList& groups) {
    QStringList keys;
    for (const QVariant& g : groups)
        if (g.toMap().value("initiallyExpanded").toBool()) keys << g.toMap().value("key").toString();
    return keys;
}

}  // namespace

TEST_F(SettingsScreenControllerTest, ElevenGroupsInOrderAndOnlyTheRequestedOneOpen) {
    const QVariantList groups = screen->groups();
    EXPECT_EQ(keysOf(groups), (QStringList{"display", "sync", "apiKeys", "transcription", "aiAssistant", "assistant",
                                           "writingStyles", "storage", "quickNotes", "audio", "advanced"}));
    EXPECT_EQ(groups.at(0).toMap().value("title"), "Display");
    EXPECT_EQ(groups.at(1).toMap().value("subtitle"), "End-to-end encrypted");
    EXPECT_EQ(groups.at(10).toMap().value("subtitle"), "Data management, backup & restore");
    EXPECT_EQ(groups.at(10).toMap().value("accent"), "warning");

    const QList<QPair<std::optional<SettingsSection>, QStringList>> cases{
        {std::nullopt, {}},
        {SettingsSection::apiKeys, {"apiKeys"}},
        {SettingsSection::transcription, {"transcription"}},
        {SettingsSection::llm, {"aiAssistant"}},
    };
    for (const auto& [section, expanded] : cases) {
        auto opened = makeScreen(section);
        EXPECT_EQ(expandedOf(opened->groups()), expanded) << opened->initialSectionName().toStdString();
    }
    EXPECT_EQ(settingsSectionFromName("llm"), SettingsSection::llm);
    EXPECT_EQ(settingsSectionFromName("LLM"), std::nullopt);
}

TEST_F(SettingsScreenControllerTest, TypingMakesTheScreenDirtyAndTypingBackMakesItClean) {
    storeKeys({{"groq", "gsk_stored_key_0123456789"}});
    EXPECT_FALSE(screen->dirty());
    EXPECT_EQ(screen->fieldText("groq"), "") << "a stored key never reaches its field";
    const QString hint = fieldRole("groq", ApiKeyFieldListModel::HintRole).toString();
    EXPECT_TRUE(hint.startsWith("API key configured")) << hint.toStdString();
    EXPECT_FALSE(hint.contains("stored_key_0123")) << hint.toStdString();
    EXPECT_TRUE(fieldRole("groq", ApiKeyFieldListModel::CanClearRole).toBool());

    screen->editKey("groq", "gsk_new");
    EXPECT_TRUE(screen->dirty());
    screen->editKey("groq", "gsk_stored_key_0123456789");
    EXPECT_FALSE(screen->dirty()) << "the saved text typed back";
    screen->editKey("groq", "gsk_x");
    screen->editKey("groq", "");
    EXPECT_FALSE(screen->dirty()) << "an emptied field keeps the stored key";
    EXPECT_EQ(controller->state().groqKey, "gsk_stored_key_0123456789");

    screen->editKey("openai", "sk-typed");
    EXPECT_TRUE(screen->dirty());
    EXPECT_EQ(screen->fieldText("openai"), "sk-typed");
    EXPECT_EQ(fieldRole("openai", ApiKeyFieldListModel::HintRole), "sk-...");
}

TEST_F(SettingsScreenControllerTest, ClearingAStoredKeyDeletesItOnSave) {
    storeKeys({{"anthropic", "sk-ant-stored-0123456789"}});
    ASSERT_EQ(awaitTask(settings->getAnthropicApiKey()), "sk-ant-stored-0123456789");
    QSignalSpy reset(screen.get(), &SettingsScreenController::fieldTextsReset);
    screen->clearKey("anthropic");
    EXPECT_EQ(reset.size(), 1);
    EXPECT_TRUE(screen->dirty());
    EXPECT_TRUE(fieldRole("anthropic", ApiKeyFieldListModel::PendingDeleteRole).toBool());
    screen->editKey("anthropic", "");
    EXPECT_TRUE(screen->dirty()) << "emptying the cleared field keeps it cleared";

    TaskWaiter::wait(screen->runSave());
    EXPECT_FALSE(screen->dirty());
    EXPECT_EQ(awaitTask(settings->getAnthropicApiKey()), std::nullopt);
    EXPECT_EQ(messages, QStringList{"info: Settings saved"});
}

TEST_F(SettingsScreenControllerTest, LeavingCleanGoesAtOnceAndDirtyAsks) {
    QSignalSpy approved(screen.get(), &SettingsScreenController::leaveApproved);
    QSignalSpy asked(screen.get(), &SettingsScreenController::leaveDialogRequested);
    screen->requestLeave();
    EXPECT_EQ(approved.size(), 1);
    EXPECT_EQ(asked.size(), 0);

    screen->editKey("groq", "gsk_typed");
    screen->requestLeave();
    EXPECT_EQ(asked.size(), 1);
    EXPECT_EQ(approved.size(), 1);

    TaskWaiter::wait(screen->runLeaveAnswer("stay"));
    EXPECT_EQ(approved.size(), 1) << "Stay keeps the screen";
    EXPECT_EQ(controller->state().groqKey, "gsk_typed") << "with its edits";
    TaskWaiter::wait(screen->runLeaveAnswer("dismissed"));
    EXPECT_EQ(approved.size(), 1);

    TaskWaiter::wait(screen->runLeaveAnswer("discard"));
    EXPECT_EQ(approved.size(), 2);
    EXPECT_FALSE(screen->dirty());
    EXPECT_EQ(row("groq_api_key"), "<none>") << "Discard stores nothing";
}

TEST_F(SettingsScreenControllerTest, SaveFromTheLeaveDialogStoresThenLeaves) {
    QSignalSpy approved(screen.get(), &SettingsScreenController::leaveApproved);
    screen->editKey("openai", "sk-leave-save");
    TaskWaiter::wait(screen->runLeaveAnswer("save"));
    EXPECT_EQ(awaitTask(settings->getOpenAIApiKey()), "sk-leave-save");
    EXPECT_EQ(messages, QStringList{"info: Settings saved"});
    EXPECT_EQ(approved.size(), 1);
}

TEST_F(SettingsScreenControllerTest, SavingWithNoEngineAndOnlyAGroqKeyMakesGroqTheEngine) {
    TaskWaiter::wait(controller->setTranscriptionProvider(TranscriptionProvider::none));
    screen->editKey("groq", "gsk_only");
    TaskWaiter::wait(screen->runSave());
    EXPECT_EQ(controller->state().selectedProvider, TranscriptionProvider::groq);
    EXPECT_EQ(awaitTask(settings->getTranscriptionProvider()), TranscriptionProvider::groq)
        << "the re-store of the provider after the keys keeps Groq";
    EXPECT_TRUE(switches.isEmpty()) << "the language did not change";
}

// The store's writes, logged in the order they reach the file.
TEST_F(SettingsScreenControllerTest, SaveStoresTheKeysFirstThenTheFourChoices) {
    TaskWaiter::wait(controller->setTranscriptionProvider(TranscriptionProvider::none));
    // A stored language, so that its store shows as a write (the system's has no row).
    TaskWaiter::wait(controller->setAppLanguage(QStringLiteral("de")));
    awaitTask(database->run([](const SqlConnection& c) {
        c.executeScript(QStringLiteral(
            "CREATE TABLE write_log (n INTEGER PRIMARY KEY, key TEXT);"
            "CREATE TRIGGER log_insert AFTER INSERT ON app_settings BEGIN INSERT INTO write_log (key) VALUES (NEW.key); END;"
            "CREATE TRIGGER log_update AFTER UPDATE ON app_settings BEGIN INSERT INTO write_log (key) VALUES (NEW.key); END;"
            "CREATE TRIGGER log_delete AFTER DELETE ON app_settings BEGIN INSERT INTO write_log (key) VALUES ('-' || OLD.key); END;"));
    }));
    screen->editKey("groq", "gsk_ordered");
    screen->editKey("openai", "sk-ordered");
    TaskWaiter::wait(screen->runSave());
    ASSERT_EQ(messages, QStringList{"info: Settings saved"});
    const QStringList written = awaitTask(database->run([](const SqlConnection& c) {
        QStringList keys;
        c.query(QStringLiteral("SELECT key FROM write_log ORDER BY n"), {},
                [&](const Statement& st) { keys << fromSql<QString>(st.column(0)); });
        return keys;
    }));
    ASSERT_EQ(written.size(), 7) << written.join(' ').toStdString();
    EXPECT_EQ(QSet<QString>(written.begin(), written.begin() + 2), (QSet<QString>{"api_key_groq", "api_key_openai"}))
        << written.join(' ').toStdString();
    // The engine the keys chose, then the four choices stored again from the state.
    EXPECT_EQ(written.mid(2), (QStringList{"transcription_provider", "transcription_provider", "auto_transcribe",
                                           "default_language", "app_language"}));
    EXPECT_EQ(awaitTask(settings->getTranscriptionProvider()), TranscriptionProvider::groq);
    EXPECT_TRUE(switches.isEmpty()) << "the language was stored again, not changed";
}

TEST_F(SettingsScreenControllerTest, AFailedSaveSaysSoAndKeepsTheEdits) {
    // A store whose sealing key cannot be had: every key write fails.
    auto broken = storeWithoutCrypto();
    SettingsController over(*broken);
    QSignalSpy loaded(&over, &SettingsController::loadFinished);
    ASSERT_TRUE(loaded.wait(5000));
    auto failing = makeScreen(std::nullopt, &over);
    QSignalSpy approved(failing.get(), &SettingsScreenController::leaveApproved);

    DebugOutputCapture output;
    failing->editKey("groq", "gsk_unsealable");
    TaskWaiter::wait(failing->runLeaveAnswer("save"));
    ASSERT_EQ(messages.size(), 1);
    EXPECT_EQ(messages.first(), "error: Error: The setting could not be saved.");
    EXPECT_TRUE(output.lines().join("\n").contains("[Settings] Error saving settings: ")) << output.lines().join("\n").toStdString();
    EXPECT_FALSE(output.lines().join("\n").contains("gsk_unsealable")) << "no key in the debug output";
    EXPECT_EQ(approved.size(), 1) << "the leave dialog's save leaves after a failure too";
    EXPECT_TRUE(over.state().hasUnsavedChanges()) << "the edit waits for the next visit";
    EXPECT_EQ(failing->fieldText("groq"), "gsk_unsealable");
}

TEST_F(SettingsScreenControllerTest, DeletingAllKeysEmptiesEveryFieldAndStaysClean) {
    storeKeys({{"groq", "gsk_a"}, {"openai", "sk-b"}, {"firecrawl", "fc-c"}});
    QSignalSpy reset(screen.get(), &SettingsScreenController::fieldTextsReset);
    screen->editKey("gemini", "AIza-typed");
    TaskWaiter::wait(screen->runDeleteAllKeys());
    EXPECT_EQ(reset.size(), 1);
    EXPECT_FALSE(screen->dirty());
    for (const char* id : {"groq", "openai", "elevenLabs", "anthropic", "gemini", "firecrawl"}) {
        EXPECT_EQ(screen->fieldText(id), "") << id;
        EXPECT_FALSE(fieldRole(id, ApiKeyFieldListModel::StoredRole).toBool()) << id;
    }
    EXPECT_EQ(awaitTask(settings->getGroqApiKey()), std::nullopt);
    EXPECT_EQ(awaitTask(settings->getFirecrawlApiKey()), std::nullopt);
    EXPECT_EQ(messages, QStringList{"error: API keys deleted"});
}

TEST_F(SettingsScreenControllerTest, AKeyTheWizardTestedIsStoredAndShownAsStored) {
    // Another field's typed key stays an unsaved edit: the wizard stores its own key only.
    screen->editKey("openai", "sk-typed");
    QSignalSpy opened(screen.get(), &SettingsScreenController::wizardOpened);
    screen->openKeyWizard("anthropic");
    ASSERT_EQ(opened.size(), 1);
    auto* wizard = qobject_cast<ApiKeyWizardController*>(opened.first().first().value<QObject*>());
    ASSERT_NE(wizard, nullptr);
    EXPECT_EQ(wizard->title(), "Set up Anthropic (Claude)");
    QSignalSpy reset(screen.get(), &SettingsScreenController::fieldTextsReset);
    wizard->setKeyText(" sk-ant-wizard ");
    TaskWaiter::wait(wizard->runSaveAndTest());
    EXPECT_EQ(tested, QStringList{"anthropic:sk-ant-wizard"});
    EXPECT_EQ(reset.size(), 1);
    for (int i = 0; i < 100 && !fieldRole("anthropic", ApiKeyFieldListModel::StoredRole).toBool(); ++i) QTest::qWait(20);
    EXPECT_TRUE(fieldRole("anthropic", ApiKeyFieldListModel::StoredRole).toBool());
    EXPECT_EQ(awaitTask(settings->getAnthropicApiKey()), "sk-ant-wizard");
    EXPECT_EQ(fieldRole("anthropic", ApiKeyFieldListModel::HintRole).toString(),
              "API key configured · " + ApiKeyProvider::maskedPreview("sk-ant-wizard"));
    EXPECT_EQ(awaitTask(settings->getOpenAIApiKey()), std::nullopt);
    EXPECT_EQ(screen->fieldText("openai"), "sk-typed");
    EXPECT_TRUE(screen->dirty()) << "the typed OpenAI key is still to be saved";
}

TEST_F(SettingsScreenControllerTest, TheTranscriptionGroupOpensTheWizardOfItsCloudEngineOnly) {
    QSignalSpy opened(screen.get(), &SettingsScreenController::wizardOpened);
    const QList<QPair<TranscriptionProvider, QString>> cases{
        {TranscriptionProvider::openai, "Click \"Create API Key\""},
        {TranscriptionProvider::groq, "Click \"Create API Key\""},
        {TranscriptionProvider::elevenlabs, "In the bottom-left corner, click Developers, then API Keys"},
        {TranscriptionProvider::whisperLocal, ""},
        {TranscriptionProvider::parakeetLocal, ""},
        {TranscriptionProvider::none, ""},
    };
    for (const auto& [provider, step] : cases) {
        TaskWaiter::wait(controller->setTranscriptionProvider(provider));
        opened.clear();
        screen->openTranscriptionKeyWizard();
        const std::string name = transcriptionProviderName(provider).toStdString();
        if (step.isEmpty()) {
            EXPECT_EQ(opened.size(), 0) << name;
            continue;
        }
        ASSERT_EQ(opened.size(), 1) << name;
        auto* wizard = qobject_cast<ApiKeyWizardController*>(opened.first().first().value<QObject*>());
        const QStringList steps = wizard->instructions();
        EXPECT_TRUE(steps.contains(step)) << name;
    }
}

TEST_F(SettingsScreenControllerTest, TheRecountSaysHowItEnded) {
    QSignalSpy busy(screen.get(), &SettingsScreenController::busyChanged);
    TaskWaiter::wait(screen->runRecount());
    EXPECT_EQ(recounts, 1);
    EXPECT_EQ(busy.size(), 2) << "the progress dialog opened and closed";
    EXPECT_FALSE(screen->recounting());
    recountFails = true;
    TaskWaiter::wait(screen->runRecount());
    // Told by its kind; the store's own words are only logged.
    EXPECT_EQ(messages, (QStringList{"success: Tag usage recalculated",
                                     "error: Error: The notes database could not be read or written."}));
}

TEST_F(SettingsScreenControllerTest, AFailedWritePutsTheControlBackAndSaysSo) {
    ASSERT_FALSE(controller->state().autoTagging);
    awaitTask(database->close());  // every later write fails
    // The closed store may refuse before changeSetting returns: the states it went
    // through tell what the switch showed.
    QList<bool> shown;
    QObject::connect(controller.get(), &SettingsController::stateChanged,
                     [&] { shown << controller->state().autoTagging; });
    controller->changeSetting("autoTagging", true);
    for (int i = 0; i < 200 && messages.isEmpty(); ++i) QTest::qWait(10);
    EXPECT_EQ(shown, (QList<bool>{true, false})) << "the switch moves at once and goes back when the store refuses";
    EXPECT_FALSE(controller->state().autoTagging);
    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(messages.first().startsWith("error: Error: ")) << messages.first().toStdString();
}

TEST_F(SettingsScreenControllerTest, AClosedScreenShowsNothingAfterItsWait) {
    screen->editKey("groq", "gsk_after_close");
    auto saving = screen->runSave();
    screen->setShown(false);
    TaskWaiter::wait(std::move(saving));
    EXPECT_TRUE(messages.isEmpty());
}

}  // namespace quillora::test
