/*
 * Follows an audio import through its three stages: choosing files, copying them into the
 * recordings folder and proposing a title. The service is built on a scripted picker instead of a
 * dialog, and real files in a sandbox let the existence checks and copies touch the disk. A test
 * sets the picker's answer first, then awaits the service, which reads the script at the time of
 * the call. Titles come from a static function that needs only a path and a language, so they are
 * tested without the fixture.
 */
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <gtest/gtest.h>
#include <stdexcept>
#include <utility>

#include "core/services/audio/audio_file_picker.h"
#include "core/services/audio/audio_import_service.h"
#include "core/storage/app_storage_directory_resolver.h"
#include "l10n/l10n_delegate.h"
#include "recordings_sandbox.h"
#include "support/await_task.h"

namespace quillora::test {
namespace {

class ScriptedPicker : public AudioFilePicker {
public:
    // An empty optional means that the dialog was cancelled; an empty list means that it was
    // accepted with nothing chosen.
    std::optional<QStringList> answer;
    bool fail = false;
    QStringList askedExtensions;

    // The extensions are noted before the scripted failure. Because this is a coroutine, the
    // exception is kept in the task and surfaces where the service awaits it, not at the call.
    QCoro::Task<std::optional<QStringList>> pickFiles(QStringList extensions) override {
        askedExtensions = extensions;
        if (fail) throw std::runtime_error("no display");
        // Returned as const, so the task gets a copy and the script stays intact for another pick.
        co_return std::as_const(answer);
    }
};

class AudioImportServiceTest : public ::testing::Test {
protected:
    RecordingsSandbox files;
    ScriptedPicker picker;
    // Declared after the picker it is given, so it is built later and destroyed earlier.
    AudioImportService service{AppStorageDirectoryResolver::instance(), picker};
};

TEST_F(AudioImportServiceTest, PickAnswersTheChosenFilesThatExist) {
    const QString a = files.makeFile(files.root.filePath(QStringLiteral("in/a.mp3")));
    const QString b = files.makeFile(files.root.filePath(QStringLiteral("in/b.ogg")));
    // The missing file sits between two real ones, which shows that it is dropped without ending
    // the list or changing the order.
    picker.answer = QStringList{a, files.root.filePath(QStringLiteral("in/gone.wav")), b};

    EXPECT_EQ(awaitTask(service.pickAudioFiles()), (QStringList{a, b}));
    EXPECT_EQ(picker.askedExtensions, (QStringList{"mp3", "wav", "ogg", "opus", "m4a", "aac", "flac", "wma", "amr",
                                                   "3gp", "mp4", "webm"}));
}

TEST_F(AudioImportServiceTest, PickAnswersNothingWhenCancelledEmptyMissingOrFailed) {
    struct Case {
        const char* name;
        std::optional<QStringList> answer;
        bool fail;
    };
    // Four different causes share one outcome, an empty optional, so a caller never has to handle
    // an empty list or a picker exception.
    const Case cases[] = {
        {"cancelled", std::nullopt, false},
        {"nothing chosen", QStringList{}, false},
        {"none exists", QStringList{files.root.filePath(QStringLiteral("nope.mp3"))}, false},
        {"dialog failed", QStringList{}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        picker.answer = c.answer;
        picker.fail = c.fail;
        EXPECT_FALSE(awaitTask(service.pickAudioFiles()).has_value());
    }
}

TEST_F(AudioImportServiceTest, CopiesIntoTheRecordingsFolderUnderANewUuidName) {
    // The upper-case .MP3 must come out as .mp3 in the copy's name, and the 321 bytes are compared
    // with the copy's size.
    const QString source = files.makeFile(files.root.filePath(QStringLiteral("in/Meeting Notes.MP3")), 0, 321);

    const QString copy = awaitTask(service.copyToAppDirectory(source));
    // A second copy of the same source must get a name of its own, so importing a file twice
    // cannot overwrite the first import.
    const QString again = awaitTask(service.copyToAppDirectory(source));

    EXPECT_EQ(QFileInfo(copy).absolutePath(), QFileInfo(files.recordings()).absoluteFilePath());
    // The fixed 4 and the [89ab] class are the version and variant digits of a random UUID; the
    // rest is lower-case hex.
    static const QRegularExpression uuidName(
        QStringLiteral("^[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}\\.mp3$"));
    EXPECT_TRUE(uuidName.match(QFileInfo(copy).fileName()).hasMatch()) << copy.toStdString();
    EXPECT_NE(copy, again);
    EXPECT_EQ(QFileInfo(copy).size(), 321);
    EXPECT_TRUE(QFileInfo::exists(source)) << "the picked file stays where it was";
}

TEST_F(AudioImportServiceTest, AFailedCopyReachesTheCaller) {
    // Unlike a failed pick, a failed copy is not turned into an empty answer.
    EXPECT_THROW(awaitTask(service.copyToAppDirectory(files.root.filePath(QStringLiteral("missing.m4a")))),
                 std::runtime_error);
}

// The title is written into the note, so it is in the language of the moment of the import.
TEST(AudioImportTitleTest, ProposesATitleFromThePickedName) {
    struct Case {
        const char* file;
        const char* english;
        const char* slovak;
        const char* japanese;
    };
    // Eight digits between the prefix and -WA become a date: 20240105 gives 05.01.2024.
    // PTT-2024-01-05 and AUD-WA0042 lack that run and get the generic title, as do voice_ and
    // audio_ names. Lower-case ptt- is not recognised and keeps its name, and talk.final.flac
    // loses only its last suffix.
    const Case cases[] = {
        {"/in/PTT-20240105-WA0001.opus", "Import 05.01.2024", "Import 05.01.2024", "インポート 05.01.2024"},
        {"/in/AUD-20231231-WA0042.m4a", "Import 31.12.2023", "Import 31.12.2023", "インポート 31.12.2023"},
        {"/in/AUD-WA0042.m4a", "Imported recording", "Importovaná nahrávka", "インポートした録音"},
        {"/in/PTT-2024-01-05.opus", "Imported recording", "Importovaná nahrávka", "インポートした録音"},
        {"/in/voice_123.m4a", "Imported recording", "Importovaná nahrávka", "インポートした録音"},
        {"/in/audio_note.wav", "Imported recording", "Importovaná nahrávka", "インポートした録音"},
        {"/in/Interview with Anna.mp3", "Interview with Anna", "Interview with Anna", "Interview with Anna"},
        {"/in/ptt-20240105.opus", "ptt-20240105", "ptt-20240105", "ptt-20240105"},
        {"/in/talk.final.flac", "talk.final", "talk.final", "talk.final"},
    };
    // Each name is tried in all three languages in one process, so the title must follow the L10n
    // passed in and not a global language.
    const L10n en = lookupL10n("en"), sk = lookupL10n("sk"), ja = lookupL10n("ja");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        const QString file = QString::fromUtf8(c.file);
        EXPECT_EQ(AudioImportService::getFileNameWithoutExtension(file, en), QString::fromUtf8(c.english));
        EXPECT_EQ(AudioImportService::getFileNameWithoutExtension(file, sk), QString::fromUtf8(c.slovak));
        EXPECT_EQ(AudioImportService::getFileNameWithoutExtension(file, ja), QString::fromUtf8(c.japanese));
    }
}

}  // namespace
}  // namespace quillora::test
