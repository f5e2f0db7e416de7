/*
 * Drives the settings store against a real database file and checks each value from two sides:
 * through the store's own getters and through the raw rows underneath. The fixture owns the
 * database, the secure storage and the machine id source, and reopen() builds a fresh database and
 * store over them, which stands for a restart. A value that survives reopen() was therefore
 * written down, while one read before it may come from memory. Changes to the fixture's sources
 * must come before reopen(), because the store is handed them when it is built.
 */
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QRegularExpression>

#include "core/services/settings/settings_exception.h"
#include "settings_test_fixture.h"
#include "settings_value_text.h"
#include "support/debug_output_capture.h"

namespace quillora::test {

namespace {

const QString groqKey = QStringLiteral("gsk_live_Abc123SecretValue987");

// A file that cannot be opened gives empty bytes, so a missing "-wal" file simply adds nothing to
// the search.
QByteArray fileBytes(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

}  // namespace

TEST_F(SettingsTest, ApiKeyIsStoredSealedAndOpensAfterARestart) {
    awaitTask(settings->setGroqApiKey(groqKey));
    const QString row = rawRow(QStringLiteral("api_key_groq")).value_or(QString());
    EXPECT_FALSE(row.contains(groqKey));
    EXPECT_TRUE(row.contains(QLatin1Char(':')));

    reopen();
    // SQLite may still hold a fresh row in its write-ahead log, so both files are searched.
    const QByteArray onDisk = fileBytes(dbPath()) + fileBytes(dbPath() + QStringLiteral("-wal"));
    // This must hold before the next check means anything: on empty or wrong bytes, the search for
    // the plain key would find nothing and pass.
    ASSERT_TRUE(onDisk.contains(row.toUtf8()));
    EXPECT_FALSE(onDisk.contains(groqKey.toUtf8()));
    EXPECT_EQ(awaitTask(settings->getGroqApiKey()), groqKey);
}

TEST_F(SettingsTest, TheSealingKeyIsLoadedOnceForEverySecret) {
    awaitTask(settings->setGroqApiKey(groqKey));
    awaitTask(settings->setOpenAIApiKey(QStringLiteral("sk-second-secret")));
    EXPECT_EQ(awaitTask(settings->getGroqApiKey()), groqKey);
    EXPECT_EQ(awaitTask(settings->getOpenAIApiKey()), QStringLiteral("sk-second-secret"));
    // The counter goes up inside the fixture's crypto source, so two writes and two reads under
    // one store must share a single request.
    EXPECT_EQ(cryptoRequests, 1);
}

TEST_F(SettingsTest, SecretsOfAnotherInstallationReadAsUnset) {
    awaitTask(settings->setGroqApiKey(groqKey));
    awaitTask(settings->setTranscriptionProvider(TranscriptionProvider::groq));
    ASSERT_TRUE(awaitTask(settings->hasRequiredApiKeys()));
    secureStorage = std::make_shared<InMemorySecureStorage>();  // a fresh secure storage
    // The old store has already loaded its sealing key. Only a new one asks the crypto source
    // again and meets the replaced storage.
    reopen();
    DebugOutputCapture capture;
    EXPECT_EQ(awaitTask(settings->getGroqApiKey()), std::nullopt);
    EXPECT_FALSE(awaitTask(settings->hasRequiredApiKeys()));
    // Two calls above need the sealed row, the getter and the readiness check, and one line is
    // expected from each.
    EXPECT_EQ(capture.linesStartingWith(QStringLiteral("[CRYPTO] Decryption failed: ")).size(), 2);
    EXPECT_TRUE(rawRow(QStringLiteral("api_key_groq")).has_value()) << "the unreadable row stays";
}

TEST_F(SettingsTest, APlainTextSecretRowReadsAsUnset) {
    // putRawRow attaches the store to the database again after writing, so the row put in behind
    // its back is seen. The text was never sealed, and it must not be handed out as if it were a
    // key.
    putRawRow(QStringLiteral("api_key_groq"), groqKey);
    awaitTask(settings->setTranscriptionProvider(TranscriptionProvider::groq));
    EXPECT_EQ(awaitTask(settings->getGroqApiKey()), std::nullopt);
    EXPECT_FALSE(awaitTask(settings->hasRequiredApiKeys()));
}

TEST_F(SettingsTest, WritingAnEmptyValueDeletesTheRow) {
    awaitTask(settings->setOpenAIApiKey(QString()));
    EXPECT_EQ(cryptoRequests, 0) << "deleting a secret needs no encryption";
    awaitTask(settings->setLlmModel(QStringLiteral("gpt-4o")));
    awaitTask(settings->setLlmModel(QString()));
    awaitTask(settings->setAppLanguage(QStringLiteral("sk")));
    // An empty but non-null string must delete the row just as the null QString above does.
    awaitTask(settings->setAppLanguage(QStringLiteral("")));
    awaitTask(settings->setElevenLabsAgents({}));
    // The device and its label are separate values: "mic" keeps its row, while the empty label
    // leaves none.
    awaitTask(settings->setAudioInputDevice(QStringLiteral("mic"), QString()));
    EXPECT_EQ(awaitTask(settings->getLlmModel()), std::nullopt);
    EXPECT_EQ(awaitTask(settings->getAppLanguage()), std::nullopt);
    // Comparing the whole table also catches a row left behind with an empty value, which a getter
    // could report as unset.
    const QMap<QString, QString> rows = awaitTask(database->getAllSettings());
    EXPECT_EQ(rows, (QMap<QString, QString>{{QStringLiteral("audio_input_device_id"), QStringLiteral("mic")}}));
}

TEST_F(SettingsTest, ClearAllDeletesOnlyTheSixApiKeys) {
    awaitTask(settings->setElevenLabsApiKey(QStringLiteral("e")));
    awaitTask(settings->setAnthropicApiKey(QStringLiteral("a")));
    awaitTask(settings->setOpenAIApiKey(QStringLiteral("o")));
    awaitTask(settings->setGeminiApiKey(QStringLiteral("g")));
    awaitTask(settings->setGroqApiKey(QStringLiteral("q")));
    awaitTask(settings->setFirecrawlApiKey(QStringLiteral("f")));
    awaitTask(settings->setSyncMasterKey(QStringLiteral("bWFzdGVy")));
    awaitTask(settings->setDiarize(true));
    awaitTask(settings->clearAll());
    // QMap returns its keys sorted, so the expected list has to be in alphabetical order.
    EXPECT_EQ(awaitTask(database->getAllSettings()).keys(),
              (QStringList{QStringLiteral("diarize"), QStringLiteral("sync_master_key_b64")}));
    // The surviving secret must still open, so clearing the API keys may not disturb the key it is
    // sealed under.
    EXPECT_EQ(awaitTask(settings->getSyncMasterKey()), QStringLiteral("bWFzdGVy"));
}

TEST_F(SettingsTest, AWriteBeforeTheDatabaseIsAttachedFailsAndKeepsNothing) {
    // initWithDatabase is deliberately not called on this store, so it has a crypto source but
    // nowhere to write.
    SettingsService detached(cryptoSource(), machineId);
    try {
        awaitTask(detached.setAutoSummarize(true));
        FAIL() << "the write was accepted";
    } catch (const SettingsException& e) {
        EXPECT_STREQ(e.what(),
                     "Cannot save the setting \"auto_summarize\": the settings store is not connected to the database yet");
    }
    EXPECT_THROW(awaitTask(detached.setGroqApiKey(groqKey)), SettingsException);
    // The refused "true" must not linger in memory. With no database the getters answer their
    // defaults, false here and 24 hours below.
    EXPECT_FALSE(awaitTask(detached.getAutoSummarize()));
    EXPECT_EQ(awaitTask(detached.getTrashRetentionHours()), 24);
}

TEST_F(SettingsTest, AFailedDatabaseWriteKeepsTheOldValue) {
    awaitTask(settings->setTrashRetentionHours(5));
    awaitTask(database->close());
    EXPECT_ANY_THROW(awaitTask(settings->setTrashRetentionHours(7)));
    // The database is closed, so this answer comes from memory. A write shows up in reads while it
    // is still under way, so a failed one has to put the 5 back in place of the 7.
    EXPECT_EQ(awaitTask(settings->getTrashRetentionHours()), 5);
}

// A switch read back right after it was flipped (the tray reads its switches back when the
// settings screen mirrors a flip) must not show its old position while the row is written.
TEST_F(SettingsTest, AWriteIsReadBackAtOnceWhileTheStoreStillWritesIt) {
    awaitTask(settings->setQuickNotesAutoCopy(true));
    ASSERT_TRUE(awaitTask(settings->getQuickNotesAutoCopy()));
    // A QCoro task starts running when it is called, so the write is already under way here;
    // keeping the task lets the read below happen before the write is awaited.
    auto writing = settings->setQuickNotesAutoCopy(false);
    EXPECT_FALSE(awaitTask(settings->getQuickNotesAutoCopy()));
    awaitTask(std::move(writing));
    EXPECT_EQ(rawRow(QStringLiteral("quick_notes_auto_copy")), QStringLiteral("false"));
    reopen();
    EXPECT_FALSE(awaitTask(settings->getQuickNotesAutoCopy()));
}

TEST_F(SettingsTest, DefaultLanguageIsNormalisedOnReading) {
    // Normalising belongs to the getter: "SLK" is read as "sk" while its row still says "SLK". A
    // code it does not know, such as "xx", passes through as it is.
    const QList<QPair<QString, QString>> cases = {
        {"SLK", "sk"}, {"en_US", "en"}, {"Auto", "auto"}, {"de", "de"}, {"cmn", "zh"}, {"EN_us", "en"}, {"xx", "xx"},
    };
    for (const auto& [stored, expected] : cases) {
        awaitTask(settings->setDefaultLanguage(stored));
        EXPECT_EQ(awaitTask(settings->getDefaultLanguage()), expected) << stored.toStdString();
        EXPECT_EQ(rawRow(QStringLiteral("default_language")), stored) << "stored unchanged";
    }
}

TEST_F(SettingsTest, VoiceAgentsReadTheirStoredItems) {
    // Items are split at ";;" and their fields at "|". An item needs an id but not a name: "noid"
    // and "D|" are dropped, "|only-id" stays with an empty name, and a third field such as "z" is
    // ignored.
    const QList<QPair<QString, QString>> cases = {
        {"x|y|z", "[x=y]"},
        {"A|1;;B|2", "[A=1,B=2]"},
        {"noid;;C|3;;D|", "[C=3]"},
        {"|only-id", "[=only-id]"},
    };
    for (const auto& [stored, expected] : cases) {
        putRawRow(QStringLiteral("elevenlabs_agents_json"), stored);
        EXPECT_EQ(show(awaitTask(settings->getElevenLabsAgents())), expected) << stored.toStdString();
    }
}

TEST_F(SettingsTest, VoiceAgentsWithSeparatorsInTheirTextsSurviveAWriteAndARead) {
    const auto agent = [](const QString& name, const QString& id) {
        return QVariantMap{{QStringLiteral("name"), name}, {QStringLiteral("id"), id}};
    };
    // These texts contain the plain form's own separators, so joining them with "|" and ";;" could
    // not be undone. "A;;B", for example, would split into two items.
    const QList<QVariantMap> agents{agent("Fast | GPT-4o", "agent_1"), agent("A;;B", "agent;;2"), agent("[x]", "y|z"),
                                    agent("Plain", "agent_3")};
    awaitTask(settings->setElevenLabsAgents(agents));
    EXPECT_EQ(awaitTask(settings->getElevenLabsAgents()), agents);
    // Plain lists keep the form older builds wrote and read.
    awaitTask(settings->setElevenLabsAgents({agent("Plain", "agent_3")}));
    EXPECT_EQ(rawRow(QStringLiteral("elevenlabs_agents_json")), QStringLiteral("Plain|agent_3"));
    // A plain item that merely starts with a bracket is not taken for the other form.
    putRawRow(QStringLiteral("elevenlabs_agents_json"), QStringLiteral("[Fast]|a1"));
    // The outer brackets come from show(); the inner pair belongs to the name.
    EXPECT_EQ(show(awaitTask(settings->getElevenLabsAgents())), QStringLiteral("[[Fast]=a1]"));
}

TEST_F(SettingsTest, BracketFilterRemovesPassagesAndFoldsWhiteSpace) {
    // A passage ends at the first closing mark, so "((nested) rest)" loses "((nested)" and keeps
    // "rest)". An opening or closing mark without its partner stays. Newlines and tabs fold into
    // one space, and the ends are trimmed.
    const QList<QPair<QString, QString>> cases = {
        {"Hello (laughs) there [music]  friend", "Hello there friend"},
        {"(only)", ""},
        {"a ( b", "a ( b"},
        {"a ] b [ c", "a ] b [ c"},
        {"line one\n(cough)\tline two ", "line one line two"},
        {"((nested) rest)", "rest)"},
        {"[a (b] c)", "[a"},  // parentheses go first
    };
    for (const auto& [text, expected] : cases)
        EXPECT_EQ(SettingsService::filterBracketedText(text), expected) << text.toStdString();
}

TEST_F(SettingsTest, DeviceIdIsMadeFromTheMachineIdOnceAndKept) {
    int asked = 0;
    machineId = [&asked] {
        ++asked;
        return QStringLiteral("test-machine-id");
    };
    reopen();
    // Both calls start before either is awaited, so the second arrives while the first may still
    // be making the id.
    auto first = settings->getDesktopDeviceId();
    auto second = settings->getDesktopDeviceId();
    const QString a = awaitTask(std::move(first));
    const QString b = awaitTask(std::move(second));
    // The id is "hw-" and the first 24 of the hash's 64 hex digits, that is 12 of its 32 bytes.
    const QString expected =
        QStringLiteral("hw-") +
        QString::fromLatin1(QCryptographicHash::hash("test-machine-id", QCryptographicHash::Sha256).toHex().left(24));
    EXPECT_EQ(a, expected);
    EXPECT_EQ(b, expected);
    EXPECT_EQ(asked, 1) << "overlapping first calls share one new id";
    reopen();
    EXPECT_EQ(awaitTask(settings->getDesktopDeviceId()), expected);
    // After the restart the id comes from its row, so the machine is not asked again.
    EXPECT_EQ(asked, 1);
}

// Saving a new id can fail before anything is awaited (no database yet): the caller gets
// the failure, and a later call tries again.
TEST(SettingsDeviceId, AFailedSaveIsReportedAndTriedAgain) {
    // Built without the fixture, which would attach a database. No crypto source is given either,
    // as the device id is stored unsealed.
    SettingsService unconnected({}, [] { return QStringLiteral("test-machine-id"); });
    EXPECT_THROW(awaitTask(unconnected.getDesktopDeviceId()), SettingsException);
    EXPECT_THROW(awaitTask(unconnected.getDesktopDeviceId()), SettingsException);
}

TEST_F(SettingsTest, DeviceIdFallsBackToATimeBasedId) {
    // A hardware id cannot match by accident, since "hw" is too short for the part before the
    // dash.
    static const QRegularExpression timeBased(QStringLiteral("^[0-9a-z]{8,9}-[a-z0-9]{10}$"));
    struct Case {
        const char* name;
        SettingsService::MachineIdSource source;
        // A query that throws is logged once; an empty machine id falls back silently.
        int logLines;
    };
    const Case cases[] = {
        {"query fails", [] () -> QString { throw std::runtime_error("no machine id"); }, 1},
        {"empty id", [] { return QString(); }, 0},
    };
    for (const Case& c : cases) {
        // The id saved by the previous case would otherwise be returned and the new source never
        // asked. This call reopens too, but still with the old source, hence the second reopen
        // below.
        clearAllRows();
        machineId = c.source;
        reopen();
        DebugOutputCapture capture;
        const QString id = awaitTask(settings->getDesktopDeviceId());
        EXPECT_TRUE(timeBased.match(id).hasMatch()) << c.name << ": " << id.toStdString();
        EXPECT_EQ(capture.linesStartingWith(QStringLiteral("[DEVICE_ID] hardware fingerprint failed, falling back: "))
                      .size(),
                  c.logLines)
            << c.name;
        EXPECT_EQ(rawRow(QStringLiteral("premium_desktop_device_id")), id) << c.name;
        EXPECT_EQ(awaitTask(settings->getDesktopDeviceId()), id) << c.name;
    }
}

TEST_F(SettingsTest, ReadinessFollowsTheChosenEngineAndItsKey) {
    struct Case {
        TranscriptionProvider provider;
        bool withKeys;
        bool hasKeys;
        bool configured;  // with a model check that knows only "small"
    };
    // Engines that need no key count as having theirs. The local Whisper row has its keys but is
    // not configured, because its default model "base" is unknown to the check. It must stay last,
    // as the lines after the loop rely on it being the chosen engine.
    const Case cases[] = {
        {TranscriptionProvider::openai, false, false, false},  {TranscriptionProvider::openai, true, true, true},
        {TranscriptionProvider::elevenlabs, false, false, false}, {TranscriptionProvider::elevenlabs, true, true, true},
        {TranscriptionProvider::groq, false, false, false},    {TranscriptionProvider::groq, true, true, true},
        {TranscriptionProvider::none, false, true, true},      {TranscriptionProvider::parakeetLocal, false, true, true},
        {TranscriptionProvider::whisperLocal, false, true, false},
    };
    QStringList checkedModels;
    auto modelCheck = [&checkedModels](QString model) -> QCoro::Task<bool> {
        checkedModels << model;
        co_return model == QLatin1String("small");
    };
    for (const Case& c : cases) {
        const std::string name = transcriptionProviderName(c.provider).toStdString();
        // Keys set for an earlier case would make a later case without keys look ready.
        clearAllRows();
        awaitTask(settings->setTranscriptionProvider(c.provider));
        if (c.withKeys) {
            awaitTask(settings->setOpenAIApiKey(QStringLiteral("sk-o")));
            awaitTask(settings->setElevenLabsApiKey(QStringLiteral("el")));
            awaitTask(settings->setGroqApiKey(QStringLiteral("gsk")));
        }
        EXPECT_EQ(awaitTask(settings->hasRequiredApiKeys()), c.hasKeys) << name;
        EXPECT_EQ(awaitTask(settings->isTranscriptionConfigured(modelCheck)), c.configured) << name;
    }
    // One entry after all the cases shows that the model check is asked for local Whisper alone.
    EXPECT_EQ(checkedModels, QStringList{QStringLiteral("base")});
    awaitTask(settings->setWhisperLocalModel(QStringLiteral("small")));
    EXPECT_TRUE(awaitTask(settings->isTranscriptionConfigured(modelCheck)));
}

TEST_F(SettingsTest, SnapshotHoldsWhatTheGettersReturn) {
    awaitTask(settings->setAnthropicApiKey(QStringLiteral("sk-ant")));
    awaitTask(settings->setTranscriptionProvider(TranscriptionProvider::openai));
    awaitTask(settings->setDefaultLanguage(QStringLiteral("en_GB")));
    awaitTask(settings->setLlmModel(QStringLiteral("claude-3-5-haiku-20241022")));
    awaitTask(settings->setTaskReminderTime(20, 15));
    // Zero is a real choice and must not be read as unset, which would give 24.
    awaitTask(settings->setTrashRetentionHours(0));
    awaitTask(settings->setAutoTranscribe(false));
    // A new store has to build the snapshot from the stored rows, not from values still in memory.
    reopen();
    const SettingsSnapshot s = awaitTask(settings->loadSnapshot());
    EXPECT_EQ(s.anthropicApiKey, QStringLiteral("sk-ant"));
    EXPECT_EQ(s.openAIApiKey, std::nullopt);
    EXPECT_EQ(s.transcriptionProvider, TranscriptionProvider::openai);
    EXPECT_EQ(s.transcriptionLanguage, QStringLiteral("en"));
    // The model id set above is an older one, and the snapshot must carry its replacement.
    EXPECT_EQ(s.llmModel, QStringLiteral("claude-haiku-4-5-20251001"));
    EXPECT_EQ(s.taskReminderTime, (TimeOfDay{20, 15}));
    EXPECT_EQ(s.trashRetentionHours, 0);
    EXPECT_FALSE(s.autoTranscribe);
    // Nothing was set for this field or the ones below, so they show the defaults.
    EXPECT_EQ(s.whisperLocalModel, QStringLiteral("base"));
    EXPECT_EQ(s.autoTranscribeMaxMinutes, 15);
    EXPECT_EQ(s.autoDeleteAudioHours, 48);
    EXPECT_TRUE(s.copyToClipboardAfterTranscription);
}

}  // namespace quillora::test
