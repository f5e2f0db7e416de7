// The settings page on the X server with its real controllers: each requested section
// opens alone, typed keys mark the page and are asked about before leaving, the key
// wizard walks its pages, and the data-transfer dialogs restore a backup; every group,
// wizard page and dialog is pictured in English, German and Hungarian and audited for
// missing glyphs and cut-off texts.
#include <QFile>
#include <QNetworkAccessManager>
#include <QQuickItem>
#include <QSignalSpy>
#include <QTest>
#include <utility>

#include "core/database/sql_connection.h"
#include "core/helpers/file_picker.h"
#include "core/services/export/project_export_service.h"
#include "core/services/llm/llm_models.h"
#include "core/storage/app_storage_directory_resolver.h"
#include "features/notes/services/notes_repository.h"
#include "features/notes/services/projects_repository.h"
#include "features/notes/services/writing_style_repository.h"
#include "features/settings/screens/settings_screen_controller.h"
#include "features/settings/utils/data_transfer_controller.h"
#include "features/settings/widgets/api_key_wizard_controller.h"
#include "fakes/fake_vault_service.h"
#include "fakes/recording_share_sheet.h"
#include "support/settings_page_fixture.h"

namespace quillora::test {

namespace {

// The page is driven by clicks and typed keys against real controllers and a real database, while
// its edges are fakes: PickedFile answers the file dialog with `next`, the share sheet records
// exported files, a key test looks only at the key's text, and leaving the application just
// counts. open() wires these into the page together with a new DataTransferController. Tests put
// stored data in place before opening, and let one transfer end and its dialog vanish before they
// start the next. SettingsPictures walks the same fixture through the page once per language.
class PickedFile : public FilePicker {
public:
    std::optional<QString> next;
    // The answer is copied, so `next` stays set for later picks; while it is empty, the picker
    // reports that no file was chosen.
    QCoro::Task<std::optional<QString>> pickFile(QStringList) override { co_return std::as_const(next); }
};

class SettingsScreenTest : public SettingsPageFixture {
protected:
    SettingsScreenTest() : SettingsPageFixture(Seed::firstStart) {}

    // Shows the page opened at `section` in `language`.
    void open(std::optional<SettingsSection> section = std::nullopt, const QString& language = "en") {
        openPage(section, language, [this](SettingsScreenController::Dependencies& deps) {
            DataTransferController::Dependencies transferDeps;
            // Filled by position, so the order here has to follow the members of the struct.
            transferDeps.utils = {database.get(), &projects, &exporter, &network, &share,
                                  [this] { return temp.path(); }, {}};
            transferDeps.filePicker = &picker;
            // The texts belong to the page, which is why the transfer controller is built inside
            // this callback, where the page already exists.
            transferDeps.l10n = &page->l10n();
            // Counted instead of carried out, since a real exit would end the test run.
            transferDeps.exitApplication = [this] { ++exits; };
            transfer = std::make_shared<DataTransferController>(std::move(transferDeps));
            // Kind and text are kept as one string, such as "success: Saved to ...", so one
            // contains() checks both.
            QObject::connect(transfer.get(), &DataTransferController::message,
                             [this](const QString& text, const QString& kind) { messages << kind + ": " + text; });
            // No provider is contacted: a key containing "bad" is refused and any other is
            // accepted.
            deps.testKey = [](LLMProvider, QString key) { return acceptUnlessBad(key); };
            deps.discoverModels = [](LLMProvider provider) { return builtIn(provider); };
            deps.recalculateTagUsage = [this] { return database->recalculateAllTagUsageCounts(); };
            deps.dataTransfer = transfer;
            wireStylesClipboardAndLinks(deps);
        });
    }
    // The key is taken by value because a coroutine keeps such parameters in its own frame; a
    // reference could outlive the lambda's argument.
    static QCoro::Task<bool> acceptUnlessBad(QString key) { co_return !key.contains("bad"); }
    static QCoro::Task<QList<LLMModel>> builtIn(LLMProvider provider) { co_return LLMModels::forProvider(provider); }

    // Items the page keeps outside the drawn tree too.
    QQuickItem* lookup(const QString& name) override {
        if (QQuickItem* found = SettingsPageFixture::lookup(name)) return found;
        return page->item(name);
    }
    // Clicks the field, waits until it has the keyboard, then types.
    void typeInto(const QString& field, const QString& text) {
        click(field);
        QQuickItem* target = item(field);
        // Key events go to the window and from there to the focused item, so typing too early
        // would lose characters. The loop waits for about a second at most (100 times 10 ms) and
        // ends at once if the field was not found.
        for (int i = 0; i < 100 && target && !target->hasActiveFocus(); ++i) QTest::qWait(10);
        ASSERT_TRUE(target && target->hasActiveFocus()) << field.toStdString();
        type(text);
    }
    void type(const QString& text) {
        // toLatin1() turns a character outside Latin-1 into 0, so texts typed here have to stay
        // within it.
        for (const QChar c : text) QTest::keyClick(&page->view(), c.toLatin1());
        QTest::qWait(20);
    }
    void execute(const QString& sql) {
        // The statement is copied into the task, and awaitTask returns only once it has run, so a
        // click that follows meets the changed data.
        awaitTask(database->run([sql](const SqlConnection& c) { return c.execute(sql); }));
    }
    QString noteTitle(const QString& file, const QString& id) {
        // A connection of its own reads what the file holds, not what the page shows, and serves
        // for a backup as well as for the live database. A missing row falls back to a default
        // value instead of dereferencing an empty optional.
        SqlConnection db = SqlConnection::open(file);
        return fromSql<QString>(db.scalar("SELECT title FROM notes WHERE id = ?", {toSql(id)}).value_or(SqlValue{}));
    }

    // The initialisers below dereference `database`, so the base constructor must have made it
    // already; SetUp would be too late. Order matters too: `notes` takes the vault, and `exporter`
    // takes `notes` and `projects`.
    FakeVaultService vault;
    QTemporaryDir work;
    QTemporaryDir temp;
    NotesRepository notes{*database, vault, [this] { return QStringList{work.path()}; }};
    ProjectsRepository projects{*database};
    ProjectExportService exporter{notes, projects, AppStorageDirectoryResolver::instance(),
                                  {.temporaryDirectory = [this] { return temp.path(); },
                                   .clock = {},
                                   .archiveLimits = {},
                                   .lockedArchiveStarting = {}}};
    QNetworkAccessManager network;
    RecordingShareSheet share;
    PickedFile picker;
    // Null until open() has run, so a test has to open the page before it asks for busy() or a
    // dialog.
    std::shared_ptr<DataTransferController> transfer;
    int exits = 0;
};

// Keys the item names are built from: "settingsGroup_" plus the key is the group, with "_header"
// and "_body" for its parts.
const QStringList kGroups{"display", "apiKeys", "transcription", "aiAssistant", "writingStyles",
                          "storage", "quickNotes", "advanced"};

}  // namespace

TEST_F(SettingsScreenTest, OpensWithOnlyTheRequestedSectionExpanded) {
    // The empty name matches no group, so without a requested section all eight bodies must be
    // closed. With `llm` only the body of "aiAssistant" may show.
    const QList<QPair<std::optional<SettingsSection>, QString>> cases{
        {std::nullopt, ""},
        {SettingsSection::apiKeys, "apiKeys"},
        {SettingsSection::transcription, "transcription"},
        {SettingsSection::llm, "aiAssistant"},
    };
    for (const auto& [section, expanded] : cases) {
        open(section);
        for (const QString& group : kGroups) {
            EXPECT_TRUE(shown("settingsGroup_" + group)) << group.toStdString();
            EXPECT_EQ(shown("settingsGroup_" + group + "_body"), group == expanded)
                << "opened at " << expanded.toStdString() << ": " << group.toStdString();
        }
    }
}

TEST_F(SettingsScreenTest, ATypedKeyMarksThePageAndIsAskedAboutBeforeLeaving) {
    open(SettingsSection::apiKeys);
    // The spy needs the screen that open() provides, and records only signals sent after this
    // line.
    QSignalSpy left(screen.get(), &SettingsScreenController::leaveApproved);
    EXPECT_FALSE(shown("settingsDirtyMarker"));
    EXPECT_FALSE(item("settingsSave")->isEnabled());

    typeInto("settingsKey_openai", "sk-typed-in-the-field");
    // The typed text reaches the controller's state at once, before any save; that is what marks
    // the page as changed.
    EXPECT_EQ(controller.state().openAIKey, "sk-typed-in-the-field");
    EXPECT_TRUE(shown("settingsDirtyMarker"));
    EXPECT_TRUE(item("settingsSave")->isEnabled());
    // 2 is Qt's TextInput.Password.
    EXPECT_EQ(item("settingsKey_openai")->property("echoMode").toInt(), 2) << "masked";

    click("pageHeaderBack");
    ASSERT_TRUE(waitShown("settingsLeaveSave"));
    picture("settings_leave_dialog_en");
    click("settingsLeaveStay");
    EXPECT_TRUE(waitShown("settingsLeaveSave", false));
    // Staying must neither approve the leave nor drop the typed key.
    EXPECT_EQ(left.size(), 0);
    EXPECT_EQ(controller.state().openAIKey, "sk-typed-in-the-field");

    QTest::keyClick(&page->view(), Qt::Key_Escape);  // the page's own back handling: asks again
    screen->requestLeave();
    ASSERT_TRUE(waitShown("settingsLeaveSave"));
    click("settingsLeaveSave");
    // The stored key is read only after the approval, which shows that the save was finished
    // before the page was allowed to go.
    ASSERT_TRUE(waitFor([&] { return left.size() == 1; }));
    EXPECT_EQ(awaitTask(settings->getOpenAIApiKey()), "sk-typed-in-the-field");
    EXPECT_TRUE(messages.contains("info: Settings saved"));
    EXPECT_EQ(item("settingsKey_openai")->property("text").toString(), "")
        << "after the save the stored key leaves the field";
}

TEST_F(SettingsScreenTest, DiscardLeavesTheStoredKeysAsTheyWere) {
    open(SettingsSection::apiKeys);
    QSignalSpy left(screen.get(), &SettingsScreenController::leaveApproved);
    typeInto("settingsKey_groq", "gsk_discarded");
    screen->requestLeave();
    ASSERT_TRUE(waitShown("settingsLeaveSave"));
    click("settingsLeaveDiscard");
    ASSERT_TRUE(waitFor([&] { return left.size() == 1; }));
    EXPECT_FALSE(controller.hasUnsavedChanges());
    // No value at all, not an empty string: the discarded key never reached the store.
    EXPECT_EQ(awaitTask(settings->getGroqApiKey()), std::nullopt);
}

TEST_F(SettingsScreenTest, TheKeyWizardWalksItsPagesAndHandsTheKeyToItsField) {
    open(SettingsSection::apiKeys);
    click("settingsGetKey_openai");
    ASSERT_TRUE(waitShown("apiWizardCounter"));
    EXPECT_FALSE(shown("apiWizardBack"));
    picture("settings_wizard_step1_en");
    click("apiWizardContinue");
    EXPECT_TRUE(shown("apiWizardOpenPage"));
    picture("settings_wizard_step2_en");
    // Page two can be left by this button or by Continue; the refused-key test below takes
    // Continue all three times.
    click("apiWizardHaveAccount");
    picture("settings_wizard_step3_en");
    click("apiWizardContinue");
    // The last page swaps Continue for the button that tests and saves.
    EXPECT_FALSE(shown("apiWizardContinue"));
    EXPECT_TRUE(shown("apiWizardSaveAndTest"));
    EXPECT_EQ(item("apiWizardCounter")->property("text").toString(), "4 / 4");

    // An empty field is not tested; the banner says what is missing.
    click("apiWizardSaveAndTest");
    ASSERT_TRUE(waitShown("apiWizardResult"));
    EXPECT_EQ(item("apiWizardResultText")->property("text").toString(), "Paste or type the API key first.");
    picture("settings_wizard_step4_missing_en");
    // The pasted text comes from the clipboard wired into the page by the fixture, so the
    // desktop's own clipboard plays no part.
    click("apiWizardPaste");
    EXPECT_EQ(item("apiWizardKeyField")->property("text").toString(), "sk-from-clipboard-0123456789");
    click("apiWizardSaveAndTest");
    ASSERT_TRUE(waitShown("apiWizardResult"));
    picture("settings_wizard_step4_valid_en");
    ASSERT_TRUE(waitShown("apiWizardCounter", false)) << "the sheet closes after the pause";
    // Tested and accepted: stored, and the page shows it as stored, with nothing left to save.
    ASSERT_TRUE(waitFor([&] { return controller.state().originalOpenAIKey == "sk-from-clipboard-0123456789"; }));
    EXPECT_FALSE(controller.hasUnsavedChanges());
    EXPECT_EQ(awaitTask(settings->getOpenAIApiKey()), "sk-from-clipboard-0123456789");
}

TEST_F(SettingsScreenTest, ARefusedKeyKeepsTheWizardOnItsLastPage) {
    open(SettingsSection::apiKeys);
    click("settingsGetKey_groq");
    ASSERT_TRUE(waitShown("apiWizardCounter"));
    for (int i = 0; i < 3; ++i) click("apiWizardContinue");
    // "bad" in the key is what makes acceptUnlessBad refuse it.
    typeInto("apiWizardKeyField", "gsk_bad_key");
    click("apiWizardSaveAndTest");
    ASSERT_TRUE(waitShown("apiWizardResult"));
    EXPECT_EQ(item("apiWizardResultText")->property("text").toString(),
              "Key is invalid. Check if you copied it correctly.");
    // An accepted key closes the sheet after a pause. Waiting 1.2 seconds gives such a close time
    // to happen, so the wizard still showing means that it stayed.
    QTest::qWait(1200);
    EXPECT_TRUE(shown("apiWizardCounter"));
    picture("settings_wizard_step4_invalid_en");
    EXPECT_FALSE(controller.hasUnsavedChanges());
}

// The title tells the states apart: it is exported as "Before the backup", changed, left alone by
// a refused download, and must read as exported again after the restore.
TEST_F(SettingsScreenTest, ABackupRestoredFromAFileBringsTheNoteBack) {
    execute("INSERT INTO notes (id, title) VALUES ('kept', 'Before the backup')");
    open();
    expand("advanced");
    // The save dialog answered with a place in the documents folder: the screen names it.
    share.savedTo = {QStringLiteral("/home/somebody/Documents/quillora_backup_2026-12-14T09-05-07.db")};
    click("settingsExportDatabase");
    // The file can be recorded while the transfer is still finishing, so both conditions are
    // awaited before the next step.
    ASSERT_TRUE(waitFor([&] { return share.files.size() == 1 && !transfer->busy(); }));
    ASSERT_TRUE(waitShown("dataTransferProgressText", false));
    EXPECT_TRUE(messages.contains("success: Saved to /home/somebody/Documents/quillora_backup_2026-12-14T09-05-07.db"))
        << messages.join(" | ").toStdString();
    QTest::qWait(200);
    // The message names the place given in savedTo, but the file that really exists is the one
    // handed to the share sheet; that one is opened and later restored.
    const QString backup = share.files.first();
    EXPECT_EQ(noteTitle(backup, "kept"), "Before the backup");

    // Without this change a restore that did nothing would pass as well.
    execute("UPDATE notes SET title = 'Changed afterwards' WHERE id = 'kept'");

    // A plain-http address of another machine is refused before anything is fetched.
    click("settingsImportFromUrl");
    typeInto("dataTransferUrlField", "http://example.org/backup.db");
    click("dataTransferUrlDownload");
    ASSERT_TRUE(waitShown("dataTransferUrlError"));
    EXPECT_TRUE(item("dataTransferUrlError")->property("text").toString().contains("https"))
        << item("dataTransferUrlError")->property("text").toString().toStdString();
    EXPECT_EQ(noteTitle(dbPath(), "kept"), "Changed afterwards") << "the database stays as it is";
    click("dataTransferUrlCancel");
    // The next transfer starts only when this one is idle and its dialog is gone, or the following
    // click could be ignored or land on the dialog.
    ASSERT_TRUE(waitFor([&] { return !transfer->busy(); }));
    ASSERT_TRUE(waitShown("dataTransferUrlCancel", false));

    picker.next = backup;
    click("settingsImportDatabase");
    ASSERT_TRUE(waitShown("confirmDialogConfirm"));
    picture("settings_restore_confirm_en");
    // What the dialog's bar and figure show each time the restore reports.
    QList<double> bar;
    QString lastPercent;
    // Samples the drawn bar rather than the controller's numbers. A hidden or indeterminate bar
    // has no figure to compare and is skipped.
    QObject::connect(transfer.get(), &DataTransferController::changed, transfer.get(), [&] {
        QQuickItem* progressBar = lookup("dataTransferProgressBar");
        if (!progressBar || !progressBar->isVisible() || progressBar->property("indeterminate").toBool()) return;
        bar << progressBar->property("value").toDouble();
        lastPercent = lookup("dataTransferProgressPercent")->property("text").toString();
    });
    click("confirmDialogConfirm");
    ASSERT_TRUE(waitShown("dataTransferRestartNow"));
    ASSERT_FALSE(bar.isEmpty()) << "the progress dialog never showed a figure";
    // Equal neighbours are allowed, since a report need not move the bar: 0.5, 0.5, 1.0 passes,
    // 0.6, 0.4 fails.
    for (qsizetype i = 1; i < bar.size(); ++i) EXPECT_GE(bar[i], bar[i - 1]) << "figure " << i;
    EXPECT_EQ(bar.last(), 1.0);
    EXPECT_EQ(lastPercent, "100%");
    picture("settings_restore_restart_en");
    EXPECT_EQ(noteTitle(dbPath(), "kept"), "Before the backup");
    click("dataTransferRestartNow");
    EXPECT_EQ(exits, 1);
}

// Adds only the parameter, a language code, to the fixture; TEST_P needs a class that derives from
// both.
class SettingsPictures : public SettingsScreenTest, public ::testing::WithParamInterface<const char*> {
protected:
};

// One long walk over a single page: every dialog has to be closed, and the transfer idle, before
// the next is opened.
TEST_P(SettingsPictures, EveryGroupWizardPageAndDialog) {
    const QString lang = QString::fromLatin1(GetParam());
    // Something in every list: keys stored and typed, a custom style, a project to import into.
    controller.setGroqKey("gsk_stored_key_for_the_picture_0123");
    // Saved before the page opens, so this key appears as a stored one; the OpenAI key typed
    // further down stays unsaved.
    TaskWaiter::wait(controller.saveApiKeys());
    awaitTask(styles.createCustomStyle("Meeting minutes", "Short bullet points with decisions and owners", "📝",
                                       std::nullopt, "de"));
    // The id is used again below, when this project is exported to get an archive for the import
    // dialog.
    execute("INSERT INTO projects (id, name, icon) VALUES ('p-ideas', 'Ideas', '💡')");
    open(std::nullopt, lang);

    picture("settings_collapsed_" + lang);
    for (const QString& group : kGroups) {
        expand(group);
        scrollTo("settingsGroup_" + group);
        picture("settings_group_" + group + "_" + lang);
        scrollTo("settingsGroup_" + group);
        // Closes the group again, so the next picture has only its own group open.
        click("settingsGroup_" + group + "_header");
    }

    expand("apiKeys");
    scrollTo("settingsGroup_apiKeys");
    typeInto("settingsKey_openai", "sk-unsaved");
    screen->requestLeave();
    ASSERT_TRUE(waitShown("settingsLeaveSave"));
    picture("settings_leave_dialog_" + lang);
    click("settingsLeaveStay");
    ASSERT_TRUE(waitShown("settingsLeaveStay", false));

    click("settingsGetKey_gemini");
    ASSERT_TRUE(waitShown("apiWizardCounter"));
    // Four pages but three clicks on Continue, as the fourth page no longer has that button.
    for (int step = 1; step <= 4; ++step) {
        picture(QStringLiteral("settings_wizard_step%1_").arg(step) + lang);
        if (step < 4) click("apiWizardContinue");
    }
    // Contains "bad", so the wizard shows its refusal and stays open until it is closed by its
    // button.
    typeInto("apiWizardKeyField", "AIza_bad");
    click("apiWizardSaveAndTest");
    ASSERT_TRUE(waitShown("apiWizardResult"));
    picture("settings_wizard_invalid_" + lang);
    click("apiWizardClose");
    ASSERT_TRUE(waitShown("apiWizardCounter", false));
    QTest::qWait(200);

    expand("advanced");
    scrollTo("settingsGroup_advanced");
    // `picker.next` is still empty here and the question appears all the same: the restore is
    // confirmed before a file is picked, so cancelling needs no file.
    click("settingsImportDatabase");
    ASSERT_TRUE(waitShown("confirmDialogConfirm"));
    picture("settings_dialog_restore_confirm_" + lang);
    click("confirmDialogCancel");
    ASSERT_TRUE(waitFor([&] { return !transfer->busy(); }));
    ASSERT_TRUE(waitShown("confirmDialogCancel", false));

    click("settingsImportFromUrl");
    ASSERT_TRUE(waitShown("dataTransferUrlField")) << transfer->dialog().toStdString() << " busy " << transfer->busy();
    picture("settings_dialog_url_" + lang);
    // Another scheme than the plain http of the restore test, refused with the same error line.
    typeInto("dataTransferUrlField", "ftp://example.org/backup.db");
    click("dataTransferUrlDownload");
    ASSERT_TRUE(waitShown("dataTransferUrlError"));
    picture("settings_dialog_url_error_" + lang);
    click("dataTransferUrlCancel");
    ASSERT_TRUE(waitFor([&] { return !transfer->busy(); }));
    ASSERT_TRUE(waitShown("dataTransferUrlCancel", false));

    // The import gets a real archive, made by the same exporter the page uses, so it can be read
    // far enough to ask for a target.
    const auto archive = awaitTask(exporter.exportProject(QStringLiteral("p-ideas"), false));
    ASSERT_TRUE(archive.success);
    picker.next = archive.filePath;
    click("settingsImportProject");
    ASSERT_TRUE(waitShown("dataTransferTargetImport"));
    picture("settings_dialog_import_target_" + lang);
    click("dataTransferTargetCancel");
    ASSERT_TRUE(waitFor([&] { return !transfer->busy(); }));

    // The progress dialog at a figure of each kind; a real restore here passes them too
    // fast to be pictured.
    const L10n& texts = page->l10n().current();
    const qint64 mib = 1 << 20;
    // One state for each look of the dialog: 17 of 40 MiB (42.5 %), 3.5 MiB of an unknown total,
    // given as 0, 5 of 12 counted items, and no figure at all.
    const struct {
        const char* name;
        QString text;
        bool cancellable;
        TransferProgress progress;
    } states[] = {
        {"restore", texts.importingDatabase(), false, {17 * mib, 40 * mib}},
        {"download", texts.downloadingDatabase(), true, {3 * mib + mib / 2, 0}},
        {"project", texts.importingProject(), false, {5, 12, TransferProgress::Unit::items}},
        {"backup", texts.preparingExport(), false, {}},
    };
    for (const auto& state : states) {
        // An empty function means that the dialog cannot be cancelled. The lambda is wrapped
        // because both branches of ?: need a common type.
        transfer->showCancellableLoading(state.text, state.cancellable ? std::function<void()>([] {}) : nullptr);
        // "backup" has nothing done, so its dialog is shown without ever receiving a figure.
        if (state.progress.done > 0) transfer->showProgress(state.progress);
        ASSERT_TRUE(waitShown("dataTransferProgressText"));
        picture(QStringLiteral("settings_dialog_progress_%1_").arg(state.name) + lang);
        // The bar may show a share only when a total is known, so "download" runs indeterminate
        // although bytes have arrived.
        EXPECT_EQ(item("dataTransferProgressBar")->property("indeterminate").toBool(), !state.progress.hasTotal())
            << state.name;
    }
    transfer->hideLoading();
    // Raised directly, as no restore has run in this test; the restart button is only pictured,
    // not clicked.
    transfer->showRestartDialog();
    ASSERT_TRUE(waitShown("dataTransferRestartNow"));
    picture("settings_dialog_restart_" + lang);
}

// Each code is a test run of its own with a fresh fixture, and it ends the picture names so that
// the languages do not overwrite each other.
INSTANTIATE_TEST_SUITE_P(InFourLanguages, SettingsPictures, ::testing::Values("en", "de", "fr", "hu"));

}  // namespace quillora::test
