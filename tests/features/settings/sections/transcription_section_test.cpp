// The transcription group's rows: which parts show for which engine and model, what the
// chips and the language row say, and what a tap stores and opens.
#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTest>

#include "features/settings/sections/transcription_section_controller.h"
#include "l10n/l10n_scope.h"
#include "support/loaded_settings_fixture.h"

namespace quillora::test {

namespace {

// The section is given three functions in place of the real local engines: where a model file
// lies, whether Parakeet is installed and whether the Whisper library can run. A test changes what
// they answer through files in a temporary directory and two flags.
class TranscriptionSectionTest : public LoadedSettingsFixture {
protected:
    // Writes the row straight to storage and then loads the settings again, as if the value had
    // been there at the start. This gets in values the section would not offer, such as
    // "scribe_v3".
    void reloadWith(const char* key, const QString& value) {
        putRawRow(QString::fromLatin1(key), value);
        QSignalSpy loaded(&controller, &SettingsController::loadFinished);
        controller.reload();
        // Every read may find its answer ready, and then the reload ends before it returns.
        ASSERT_TRUE(loaded.count() > 0 || loaded.wait(5000));
    }
    // The file gets its size from resize() and no model data, which is enough because the section
    // judges a download by the file. The name must match the one built for the section below, or
    // the file is never found.
    void writeModelFile(WhisperModel model, qint64 bytes) {
        QFile file(models.filePath("ggml-" + WhisperModels::fileId(model) + ".bin"));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.resize(bytes);
    }
    // Reduces rows of maps to the values of one field, so they compare as plain string lists. With
    // onlySelected set, rows that are not selected are left out, and the result is empty when no
    // row is.
    static QStringList pick(const QVariantList& rows, const char* field, bool onlySelected = false) {
        QStringList out;
        for (const QVariant& r : rows)
            if (!onlySelected || r.toMap().value("selected").toBool()) out << r.toMap().value(field).toString();
        return out;
    }

    // Declared before models, which is built from its path. The directory and the files in it are
    // removed when the test ends.
    QTemporaryDir modelDir;
    QDir models{modelDir.path()};
    bool parakeet = false;
    bool whisperRuntime = true;
    L10nScope l10n{QStringLiteral("en")};
    // The functions capture the fixture and read the flags when they are called, so a test can
    // flip a flag after the section was built. The flags, models and l10n are declared above it
    // and are ready by then.
    TranscriptionSectionController section{
        controller, l10n,
        {[this](WhisperModel m) { return models.filePath("ggml-" + WhisperModels::fileId(m) + ".bin"); },
         [this] { return parakeet; }, [this] { return whisperRuntime; }}};
};

}  // namespace

// Order and block of the engines are fixed: none first, then the cloud engines, then the offline
// ones.
TEST_F(TranscriptionSectionTest, RowsStandInThreeBlocksWithFixedCloudNames) {
    const QVariantList rows = section.providerRows();
    EXPECT_EQ(pick(rows, "value"),
              QStringList({"none", "groq", "openai", "elevenlabs", "whisperLocal", "parakeetLocal"}));
    EXPECT_EQ(pick(rows, "block"), QStringList({"none", "cloud", "cloud", "cloud", "offline", "offline"}));
    // The locale changes under a live section. mid(1, 3) skips "none" and takes the three cloud
    // engines, whose product names stay the same in Polish.
    l10n.setLocale("pl");
    EXPECT_EQ(pick(section.providerRows(), "name").mid(1, 3), QStringList({"Groq", "OpenAI Whisper", "ElevenLabs"}));
}

// The key row belongs to the three cloud engines, and each other panel to one engine. Diarization
// also depends on the model and shows for scribe_v2 alone.
TEST_F(TranscriptionSectionTest, EachEngineShowsItsOwnRowsBelowTheCloudBlock) {
    struct Case {
        QString provider, elevenLabsModel;
        bool keyRow, groq, elevenLabs, diarization, whisper, parakeet;
    };
    // The engines other than ElevenLabs keep scribe_v2 stored, so their rows show that the model
    // alone does not bring up diarization.
    const QList<Case> cases{
        {"none", "scribe_v2", false, false, false, false, false, false},
        {"groq", "scribe_v2", true, true, false, false, false, false},
        {"openai", "scribe_v2", true, false, false, false, false, false},
        {"elevenlabs", "scribe_v2", true, false, true, true, false, false},
        {"elevenlabs", "scribe_v1", true, false, true, false, false, false},
        {"elevenlabs", "scribe_v2_realtime", true, false, true, false, false, false},
        {"whisperLocal", "scribe_v2", false, false, false, false, true, false},
        {"parakeetLocal", "scribe_v2", false, false, false, false, false, true},
    };
    for (const Case& c : cases) {
        // Both rows are written each time, since the cases share one fixture and a model left from
        // the case before would change the result.
        reloadWith("elevenlabs_model", c.elevenLabsModel);
        reloadWith("transcription_provider", c.provider);
        // Names both values in a failure, because "elevenlabs" stands in three cases.
        const std::string at = (c.provider + "/" + c.elevenLabsModel).toStdString();
        EXPECT_EQ(section.showKeyRow(), c.keyRow) << at;
        EXPECT_EQ(section.showGroqModels(), c.groq) << at;
        EXPECT_EQ(section.showElevenLabsModels(), c.elevenLabs) << at;
        EXPECT_EQ(section.showDiarization(), c.diarization) << at;
        EXPECT_EQ(section.showWhisperPanel(), c.whisper) << at;
        EXPECT_EQ(section.showParakeetPanel(), c.parakeet) << at;
    }
}

// The key counts as present as soon as it is set on the settings controller, with no reload in
// between.
TEST_F(TranscriptionSectionTest, KeyRowSaysWhetherTheTypedKeyIsThere) {
    reloadWith("transcription_provider", "groq");
    EXPECT_FALSE(section.keyPresent());
    EXPECT_EQ(section.keyRowText(), "Groq — API key not set");
    controller.setGroqKey("gsk_typed");
    EXPECT_TRUE(section.keyPresent());
    EXPECT_EQ(section.keyRowText(), "Groq — API key configured");
}

// The two engines treat an unknown model id differently: Groq falls back to Large v3, ElevenLabs
// selects no chip.
TEST_F(TranscriptionSectionTest, ChipsFollowTheStoredModelIds) {
    const QList<QPair<QString, QString>> groq{{"whisper-large-v3-turbo", "Turbo"},
                                              {"whisper-large-v3", "Large v3"},
                                              {"distil-whisper", "Large v3"}};
    for (const auto& [stored, chip] : groq) {
        reloadWith("groq_model", stored);
        EXPECT_EQ(pick(section.groqChips(), "label", true), QStringList{chip}) << stored.toStdString();
    }
    // The loop ended with "distil-whisper" stored, so the description follows the same fallback as
    // the chip.
    EXPECT_EQ(section.groqDescription(), l10n.current().groqLargeDesc());

    const QList<QPair<QString, QString>> scribe{{"scribe_v1", "Scribe v1"},
                                                {"scribe_v2", "Scribe v2"},
                                                {"scribe_v2_realtime", l10n.current().elevenLabsRealtimeLabel()},
                                                {"scribe_v3", ""}};
    for (const auto& [stored, chip] : scribe) {
        reloadWith("elevenlabs_model", stored);
        // Joining turns an empty selection into an empty string, so the scribe_v3 case can be
        // compared like the others.
        EXPECT_EQ(pick(section.elevenLabsChips(), "label", true).join(","), chip) << stored.toStdString();
    }
    // Still on "scribe_v3" from the loop: a model without a chip has no description either.
    EXPECT_TRUE(section.elevenLabsDescription().isEmpty());
}

TEST_F(TranscriptionSectionTest, SpeakerCountShowsOnlyWithASpeakerSwitchOnAndNeverOffersOne) {
    reloadWith("transcription_provider", "elevenlabs");
    EXPECT_TRUE(section.showDiarization());
    // The engine supports diarization, but no speaker switch has been turned on yet, so there is
    // nothing to count.
    EXPECT_FALSE(section.showNumSpeakers());
    reloadWith("diarize_imports", "true");
    EXPECT_TRUE(section.showNumSpeakers());
    QStringList values;
    for (const QVariant& e : section.speakerEntries()) values << e.toMap().value("value").toString();
    // 0 comes first and the rest run from 2 to 10. A count of 1 is left out, since there would be
    // no speakers to tell apart.
    EXPECT_EQ(values, QStringList({"0", "2", "3", "4", "5", "6", "7", "8", "9", "10"}));
    // 1 is not among the entries. The value that ends up in the row is the 4 chosen after it.
    section.chooseNumSpeakers(1);
    section.chooseNumSpeakers(4);
    waitForRow("num_speakers", "4");
    // The index is a position in the list and not the count: in 0, 2, 3, 4 the value 4 stands at
    // index 3.
    EXPECT_EQ(section.speakerIndex(), 3);
}

// A known language is shown with its flag and its name in that language itself.
TEST_F(TranscriptionSectionTest, LanguageRowNamesTheStoredLanguageOrAutomatic) {
    struct Case {
        QString code, flag, subtitle;
    };
    // "auto" and the unknown "xx" share the globe but not the text: only a real "auto" gets the
    // explanation about mixed languages.
    const QList<Case> cases{{"auto", "🌐", "Automatic detection (better for mixed languages)"},
                            {"pl", "🇵🇱", "Set to: Polski"},
                            {"zh", "🇨🇳", "Set to: 中文"},
                            {"xx", "🌐", "Set to: Automatic"}};
    for (const Case& c : cases) {
        reloadWith("default_language", c.code);
        EXPECT_EQ(section.languageFlag(), c.flag) << c.code.toStdString();
        EXPECT_EQ(section.languageSubtitle(), c.subtitle) << c.code.toStdString();
    }
    const QVariantList entries = section.languageEntries();
    ASSERT_EQ(entries.size(), 15);
    // The loop left "xx" stored. It matches no entry, so the first one is marked as current and
    // the list never stands without a mark.
    EXPECT_TRUE(entries.first().toMap().value("current").toBool());
    section.chooseLanguage("de");
    waitForRow("default_language", "de");
    // The choice is stored at once and does not wait for the settings to be saved.
    EXPECT_FALSE(controller.hasUnsavedChanges());
}

// Follows four choices in a row on one section. The message count runs through all of them, and
// the row at the end is the last one that could take effect.
TEST_F(TranscriptionSectionTest, ChoosingAnEngineStoresItTellsItAndOpensTheLocalSheets) {
    QSignalSpy messages(&section, &TranscriptionSectionController::message);
    QSignalSpy whisperDialog(&section, &TranscriptionSectionController::whisperDialogRequested);
    QSignalSpy parakeetSheet(&section, &TranscriptionSectionController::parakeetManagerRequested);
    // Large enough to count as a downloaded model, so Whisper can become the engine directly and
    // the dialog that opens is not there for want of a file.
    writeModelFile(WhisperModel::base, 2'000'000);

    section.chooseProvider("groq");
    waitForRow("transcription_provider", "groq");
    ASSERT_EQ(messages.size(), 1);
    EXPECT_EQ(messages.at(0).at(0).toString(), "Provider changed to Groq");
    EXPECT_EQ(messages.at(0).at(2).toInt(), 2000);
    EXPECT_EQ(whisperDialog.size(), 0);

    // Even with its model downloaded, Whisper asks about the models.
    section.chooseProvider("whisperLocal");
    waitForRow("transcription_provider", "whisperLocal");
    EXPECT_EQ(whisperDialog.size(), 1);
    EXPECT_FALSE(controller.hasUnsavedChanges());

    // Parakeet is not installed: its sheet opens, the engine stays.
    section.chooseProvider("parakeetLocal");
    EXPECT_EQ(parakeetSheet.size(), 1);
    section.chooseProvider("bogus");
    // Four choices have been made and only two messages sent. The unknown "bogus" is ignored, and
    // the stored engine stays Whisper.
    EXPECT_EQ(messages.size(), 2);
    EXPECT_EQ(row("transcription_provider"), "whisperLocal");
}

// Choosing an engine that cannot run yet only marks it as pending. settleModels() then makes it
// the engine if it can run by now and drops it otherwise, and cancelPendingProvider() drops it
// right away.
TEST_F(TranscriptionSectionTest, ALocalEngineThatCannotRunYetBecomesTheEngineOnlyOnceItCan) {
    QSignalSpy messages(&section, &TranscriptionSectionController::message);
    QSignalSpy whisperDialog(&section, &TranscriptionSectionController::whisperDialogRequested);
    section.chooseProvider("groq");
    waitForRow("transcription_provider", "groq");
    // Removes the message about Groq, so the counts below begin with the Whisper choice.
    messages.clear();

    // No model: asked about the models, told why, and Cancel leaves Groq.
    section.chooseProvider("whisperLocal");
    EXPECT_EQ(whisperDialog.size(), 1);
    ASSERT_EQ(messages.size(), 1);
    EXPECT_EQ(messages.at(0).at(0).toString(), "Whisper (Offline) becomes the engine once a model is downloaded.");
    EXPECT_EQ(section.pendingProvider(), TranscriptionProvider::whisperLocal);
    section.cancelPendingProvider();
    // Settling after the cancel shows that nothing is left waiting to take over.
    awaitTask(section.settleModels());
    EXPECT_EQ(row("transcription_provider"), "groq");
    EXPECT_EQ(section.provider(), "groq");

    // The model manager closed without a model: still Groq.
    section.chooseProvider("whisperLocal");
    awaitTask(section.settleModels());
    EXPECT_EQ(row("transcription_provider"), "groq");
    // Settling without a model also ends the wait. A model downloaded later does not switch the
    // engine without a new choice.
    EXPECT_FALSE(section.pendingProvider().has_value());

    // With the model downloaded in the manager, Whisper becomes the engine as it closes.
    section.chooseProvider("whisperLocal");
    // Written after the choice, so the choice itself finds no model and has to wait.
    writeModelFile(WhisperModel::base, 2'000'000);
    // Drops the message that told of the wait, which leaves only the one sent when the engine
    // changes.
    messages.clear();
    awaitTask(section.settleModels());
    waitForRow("transcription_provider", "whisperLocal");
    ASSERT_EQ(messages.size(), 1);
    EXPECT_EQ(messages.at(0).at(0).toString(), "Provider changed to Whisper (Offline)");

    // Parakeet likewise waits for its install.
    section.chooseProvider("parakeetLocal");
    awaitTask(section.settleModels());
    EXPECT_EQ(row("transcription_provider"), "whisperLocal");
    section.chooseProvider("parakeetLocal");
    // Flipped between the choice and the settling, as an install in the open sheet would do.
    parakeet = true;
    awaitTask(section.settleModels());
    waitForRow("transcription_provider", "parakeetLocal");
}

// A model can be downloaded, but a library cannot be added from here. The choice is therefore
// refused with an error and not kept as pending.
TEST_F(TranscriptionSectionTest, WithoutItsLibraryWhisperIsNeverMadeTheEngineAndSaysWhy) {
    const QString why = "Whisper (Offline) cannot run in this installation: its speech recognition library "
                        "(whisper.cpp) is missing or of another version.";
    QSignalSpy messages(&section, &TranscriptionSectionController::message);
    QSignalSpy whisperDialog(&section, &TranscriptionSectionController::whisperDialogRequested);
    // The model is there: only the library is missing.
    writeModelFile(WhisperModel::base, 2'000'000);
    section.chooseProvider("groq");
    waitForRow("transcription_provider", "groq");
    messages.clear();

    whisperRuntime = false;
    section.chooseProvider("whisperLocal");
    ASSERT_EQ(messages.size(), 1);
    EXPECT_EQ(messages.at(0).at(0).toString(), why);
    EXPECT_EQ(messages.at(0).at(1).toString(), "error");
    // No model download is offered for an engine that cannot run, and nothing waits.
    EXPECT_EQ(whisperDialog.size(), 0);
    EXPECT_FALSE(section.pendingProvider().has_value());
    // The model file is in place, so settling would switch to Whisper if the refused choice had
    // been remembered.
    awaitTask(section.settleModels());
    EXPECT_EQ(row("transcription_provider"), "groq");
    EXPECT_EQ(section.provider(), "groq");
    EXPECT_FALSE(controller.hasUnsavedChanges());

    // Whisper stored before (a fresh profile's engine): its panel says why it cannot run.
    reloadWith("transcription_provider", "whisperLocal");
    // The file and the library are reported apart: the model counts as downloaded although it
    // cannot be run.
    EXPECT_TRUE(section.whisperDownloaded());
    EXPECT_FALSE(section.whisperRuntimeAvailable());
    EXPECT_EQ(section.whisperPanelNote(), why);
    QFile::remove(models.filePath("ggml-base.bin"));
    section.refreshLocalState();
    // With both the model and the library gone the note gives both reasons on two lines, the model
    // first. The file's removal is picked up through refreshLocalState().
    EXPECT_EQ(section.whisperPanelNote(), l10n.current().whisperOfflineNotDownloaded() + "\n" + why);

    // Once the library loads, the same choice makes Whisper the engine.
    whisperRuntime = true;
    writeModelFile(WhisperModel::base, 2'000'000);
    section.refreshLocalState();
    EXPECT_TRUE(section.whisperPanelNote().isEmpty());
    // Whisper is the stored engine at this point. Going to Groq first makes the next choice a real
    // change that the row can show.
    section.chooseProvider("groq");
    waitForRow("transcription_provider", "groq");
    section.chooseProvider("whisperLocal");
    waitForRow("transcription_provider", "whisperLocal");
    // One dialog in the whole test, opened by this last choice. The refused one opened none.
    EXPECT_EQ(whisperDialog.size(), 1);
}

// The panel has to look for the very file the engine would load, which the stored name does not
// always give directly.
TEST_F(TranscriptionSectionTest, WhisperPanelLooksForTheModelTheEngineWouldLoad) {
    reloadWith("transcription_provider", "whisperLocal");
    // Nothing stored: shown and looked for as Base.
    EXPECT_EQ(section.whisperModelName(), "base");
    EXPECT_FALSE(section.whisperDownloaded());
    writeModelFile(WhisperModel::base, 2'000'000);
    // The section is told to look at the files again after the write, before the new state is
    // expected.
    section.refreshLocalState();
    EXPECT_TRUE(section.whisperDownloaded());

    // "large" is what the engine reads as Large V3, not Large V2.
    writeModelFile(WhisperModel::largeV2, 2'000'000);
    reloadWith("whisper_local_model", "large");
    EXPECT_EQ(section.whisperModelName(), "large");
    // Large V2 is on disk, yet "large" still counts as not downloaded, because the file looked for
    // is the one of Large V3.
    EXPECT_FALSE(section.whisperDownloaded());
    writeModelFile(WhisperModel::largeV3, 2'000'000);
    section.refreshLocalState();
    EXPECT_TRUE(section.whisperDownloaded());

    // A stub of a file is a broken download, not a model.
    writeModelFile(WhisperModel::small, 4096);
    reloadWith("whisper_local_model", "small");
    // The file exists with 4096 bytes, so existence alone is not enough: its size decides, and the
    // 2,000,000 bytes used above pass.
    EXPECT_FALSE(section.whisperDownloaded());
}

// For Parakeet no file is looked for. The state comes from the function given to the section, here
// the flag.
TEST_F(TranscriptionSectionTest, ParakeetPanelAsksTheEngine) {
    reloadWith("transcription_provider", "parakeetLocal");
    EXPECT_FALSE(section.parakeetInstalled());
    parakeet = true;
    section.modelsChanged();
    // The new state arrives some time after modelsChanged() returns, so it is polled for up to a
    // second.
    for (int i = 0; i < 100 && !section.parakeetInstalled(); ++i) QTest::qWait(10);
    EXPECT_TRUE(section.parakeetInstalled());
}

}  // namespace quillora::test
