/*
 * Exports a project as a zip archive or as text, and imports such archives. The public coroutines
 * wrap the private ones that do the work and turn exceptions into failure results, logging one
 * wording and showing the user another. File and zip work runs on workers through QtConcurrent,
 * while the repositories are awaited from the coroutine itself. An import validates all three
 * documents and the target before it unpacks recordings, then creates the project if needed, and
 * saves the notes last, since they need both the project's id and the paths of the recordings.
 */
#include "core/services/export/project_export_service.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QSaveFile>
#include <QUuid>
#include <QtConcurrent>
#include <atomic>
#include <qcoro/qcorofuture.h>

#include "core/services/backup/transfer_progress_reporter.h"
#include "core/services/export/archive_error_text.h"
#include "core/services/export/archive_json.h"
#include "core/services/export/project_archive_exception.h"
#include "core/services/export/project_markdown_writer.h"
#include "core/services/export/zip_archive_reader.h"
#include "core/services/export/zip_archive_writer.h"
#include "core/services/llm/ordered_json.h"
#include "core/storage/app_storage_directory_resolver.h"
#include "core/utils/logger.h"
#include "core/services/notes/notes_repository.h"
#include "core/notes/repositories/projects_repository.h"
#include "l10n/l10n_delegate.h"

namespace quillora {

namespace {

// Export, peek and import share these names. Changing one makes archives written earlier fail to
// import, as their members would no longer be found.
const QString metadataMember = QStringLiteral("metadata.json");
const QString projectMember = QStringLiteral("project.json");
const QString notesMember = QStringLiteral("notes.json");
const QString audioPrefix = QStringLiteral("audio/");

// Used for projects and notes alike, and as a prefix of unpacked recordings, which is why the
// braces are left off.
QString newId() { return QUuid::createUuid().toString(QUuid::WithoutBraces); }

QByteArray readWholeFile(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) throw ProjectArchiveException::unreadable(path, file.errorString());
    QByteArray bytes = file.readAll();
    // readAll has no way to report an error and returns what it got so far, so a read that broke
    // off shows only here.
    if (file.error() != QFileDevice::NoError) throw ProjectArchiveException::unreadable(path, file.errorString());
    return bytes;
}

// Written beside the target and renamed over it at the end, so a full disk leaves no
// half-written file behind.
void writeWholeFile(const QString& path, const QByteArray& bytes) {
    QSaveFile file(path);
    // A short write stops the chain before commit, so the file already at `path` stays as it was
    // and the temporary one is dropped with `file`.
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
        throw ProjectArchiveException::unwritable(path, file.errorString());
}

// Takes both separators, as a stored path may come from another platform: "C:\rec\a.m4a" gives
// "a.m4a". Without a separator both searches answer -1, so mid(0) returns the whole text.
QString lastPathComponent(const QString& path) {
    const qsizetype slash = std::max(path.lastIndexOf(QLatin1Char('/')), path.lastIndexOf(QLatin1Char('\\')));
    return path.mid(slash + 1);
}

// Pairs the name a recording gets inside the archive with the file on disk it is read from.
struct AudioSource {
    QString member;
    QString path;
};

// Reads the recordings and encodes the archive; runs on a worker.
QByteArray encodeArchive(QList<QPair<QString, QByteArray>> documents, QList<AudioSource> audio, QDateTime time) {
    // The arguments are taken by value, so the worker shares no references with the coroutine that
    // started it.
    ZipArchiveWriter writer(time);
    for (const auto& [name, bytes] : documents) writer.add(name, bytes);
    // A recording that vanished since the existence check fails the whole export.
    for (const AudioSource& source : audio) writer.add(source.member, readWholeFile(source.path));
    return writer.encode();
}

// The three documents, read on a worker; the recordings stay in the file.
QHash<QString, QByteArray> readDocuments(const QString& path, ZipArchiveReader::Limits limits) {
    // The same limits apply here as in the later pass that unpacks the recordings.
    return ZipArchiveReader::readMembers(path, {metadataMember, projectMember, notesMember}, limits);
}

// Tells an absent member from a malformed one: the first throws memberMissing here, the second is
// left to ArchiveJson::parse with its own causes.
QJsonValue requireMember(const QHash<QString, QByteArray>& documents, const QString& name, QJsonValue::Type type) {
    const auto it = documents.constFind(name);
    if (it == documents.constEnd())
        throw ProjectArchiveException(ProjectArchiveException::Cause::memberMissing,
                                      QStringLiteral("Invalid archive - %1 is missing").arg(name), {name});
    return ArchiveJson::parse(*it, name, type);
}

// Checks every element instead of skipping odd ones, so the number of objects equals the number of
// array elements. The index in the error counts from 0.
QList<QJsonObject> noteObjects(const QJsonArray& array) {
    QList<QJsonObject> objects;
    for (qsizetype i = 0; i < array.size(); ++i) {
        if (!array.at(i).isObject())
            throw ProjectArchiveException(ProjectArchiveException::Cause::wrongElement,
                                          QStringLiteral("%1 element %2 must be an object").arg(notesMember).arg(i),
                                          {notesMember, QString::number(i)});
        objects.append(array.at(i).toObject());
    }
    return objects;
}

}  // namespace

ProjectExportService::ProjectExportService(NotesRepository& notes, ProjectsRepository& projects,
                                           const AppStorageDirectoryResolver& storage, Options options)
    : notes_(notes), projects_(projects), storage_(storage), options_(std::move(options)) {}

// Falls back to English when no source of texts has been set.
L10n ProjectExportService::texts() const { return texts_ ? texts_() : lookupL10n(QStringLiteral("en")); }

// The wording for the user. Without a failureText option it is the same English text that goes to
// the log.
QString ProjectExportService::told(const L10n& texts, std::exception_ptr failure) const {
    return options_.failureText ? options_.failureText(texts, failure) : ArchiveErrorText::of(failure);
}

// The clock can be replaced through the options; it stamps exports and also dates imported notes
// that carry no creation time.
QDateTime ProjectExportService::now() const {
    return options_.clock ? options_.clock() : QDateTime::currentDateTime();
}

QString ProjectExportService::temporaryDirectory() const {
    return options_.temporaryDirectory ? options_.temporaryDirectory() : QDir::tempPath();
}

// Replaces characters that file systems reserve, then blanks: "Plan: Q1/Q2" at 1700000000000 gives
// "quillora_Plan__Q1_Q2_1700000000000.zip". The colon and the blank after it each become an
// underscore, hence the double one.
QString ProjectExportService::archiveFileName(const QString& projectName, qint64 msecsSinceEpoch) {
    QString safe = projectName;
    for (const QChar c : QStringLiteral("<>:\"/\\|?*")) safe.replace(c, QLatin1Char('_'));
    safe.replace(QLatin1Char(' '), QLatin1Char('_'));
    return QStringLiteral("quillora_%1_%2.zip").arg(safe).arg(msecsSinceEpoch);
}

// The id and the times are written for the record; an import gives the project a new id and does
// not take these values over.
QByteArray ProjectExportService::_projectToJson(const ProjectModel& p) {
    OrderedJson::Members members{
        {QStringLiteral("id"), OrderedJson::string(p.id)},
        {QStringLiteral("name"), OrderedJson::string(p.name)},
        {QStringLiteral("description"), ArchiveJson::string(p.description)},
        {QStringLiteral("color"), OrderedJson::string(p.color)},
        {QStringLiteral("icon"), OrderedJson::string(p.icon)},
        {QStringLiteral("sortOrder"), OrderedJson::number(p.sortOrder)},
        {QStringLiteral("isArchived"), ArchiveJson::boolean(p.isArchived)},
        {QStringLiteral("createdAt"), ArchiveJson::dateTime(p.createdAt)},
        {QStringLiteral("updatedAt"), ArchiveJson::dateTime(p.updatedAt)},
        {QStringLiteral("synthesisText"), ArchiveJson::string(p.synthesisText)},
        {QStringLiteral("synthesizedAt"), ArchiveJson::dateTime(p.synthesizedAt)},
    };
    // Only a locked project says so: the archives of all others keep their form, and
    // the import makes the project locked again, its sealed texts with it.
    if (p.isLocked) members.append({QStringLiteral("isLocked"), ArchiveJson::boolean(true)});
    return OrderedJson::object(members);
}

QByteArray ProjectExportService::_noteToJson(const VoiceNote& n) {
    std::optional<QString> audioFileName;
    // Only the file name leaves the device, not the folder. It is written even when recordings are
    // not exported; an import that finds no matching recording then leaves the note without audio.
    if (n.audioPath) audioFileName = lastPathComponent(*n.audioPath);
    return OrderedJson::object({
        {QStringLiteral("id"), OrderedJson::string(n.id)},
        {QStringLiteral("title"), ArchiveJson::string(n.title)},
        {QStringLiteral("transcript"), ArchiveJson::string(n.transcript)},
        {QStringLiteral("audioFileName"), ArchiveJson::string(audioFileName)},
        {QStringLiteral("durationMs"), OrderedJson::number(n.duration.count())},
        {QStringLiteral("createdAt"), ArchiveJson::dateTime(n.createdAt)},
        {QStringLiteral("isTranscribed"), ArchiveJson::boolean(n.isTranscribed)},
        {QStringLiteral("isPinned"), ArchiveJson::boolean(n.isPinned)},
        {QStringLiteral("isArchived"), ArchiveJson::boolean(n.isArchived)},
        {QStringLiteral("keepAudioForever"), ArchiveJson::boolean(n.keepAudioForever)},
        {QStringLiteral("transcriptionProvider"), ArchiveJson::string(n.transcriptionProvider)},
        {QStringLiteral("transcriptionLanguage"), ArchiveJson::string(n.transcriptionLanguage)},
        {QStringLiteral("summary"), ArchiveJson::string(n.summary)},
        {QStringLiteral("summaryStatus"), ArchiveJson::string(n.summaryStatus)},
    });
}

// The parameters are taken by value because the coroutine may resume after the caller's own
// strings are gone.
QCoro::Task<ProjectExportResult> ProjectExportService::exportProject(QString projectId, bool includeAudio) {
    try {
        co_return co_await _exportProject(projectId, includeAudio);
    } catch (...) {
        // The log gets the failure's own words, while the result carries the text from `told` in
        // the interface's language.
        const std::exception_ptr failure = std::current_exception();
        Logger::print(QStringLiteral("[PROJECT_EXPORT] Chyba pri exporte: ") + ArchiveErrorText::of(failure));
        co_return ProjectExportResult::failure(told(texts(), failure));
    }
}

QCoro::Task<ProjectExportResult> ProjectExportService::_exportProject(QString projectId, bool includeAudio) {
    const auto project = co_await projects_.getProjectById(projectId);
    if (!project) co_return ProjectExportResult::failure(texts().projectNotFound());
    // A locked project's texts leave as they are stored: sealed, never opened for the copy.
    ProjectModel described = *project;
    QList<VoiceNote> notes;
    // The two branches differ in the source of the notes: a locked project takes them as stored,
    // any other through the ordinary read.
    if (project->isLocked) {
        notes = co_await notes_.getStoredNotesByProject(projectId);
        // Works on the copy in `described`, so `project` keeps what the repository returned.
        bool sealed = notes_.sealForCopy(described.synthesisText);
        // The call stands left of && so that it runs for every text, even after one has failed. A
        // single failure is enough to refuse the export, and this happens before any file is
        // written.
        for (VoiceNote& note : notes)
            for (std::optional<QString>* text : {&note.title, &note.transcript, &note.summary})
                sealed = notes_.sealForCopy(*text) && sealed;
        if (!sealed) co_return ProjectExportResult::failure(texts().vaultProjectLocked());
    } else {
        notes = co_await notes_.getNotesByProject(projectId);
    }

    // Read once, so that the metadata, the zip writer and the file name all carry the same moment.
    const QDateTime time = now();
    ProjectExportMetadata metadata;
    metadata.exportedAt = time;
    metadata.projectId = project->id;
    metadata.projectName = project->name;
    metadata.notesCount = notes.size();
    // Records what was asked for, not what was found: it stays true when no recording exists on
    // disk.
    metadata.includesAudio = includeAudio;

    QList<QByteArray> noteDocuments;
    QList<AudioSource> audio;
    // A note whose recording is gone from disk is still exported, only without the audio member.
    for (const VoiceNote& note : notes) {
        noteDocuments.append(_noteToJson(note));
        // Only the stored path counts: other recording folders are not searched.
        if (includeAudio && note.hasAudio() && QFileInfo(*note.audioPath).isFile())
            audio.append({audioPrefix + lastPathComponent(*note.audioPath), *note.audioPath});
    }
    QList<QPair<QString, QByteArray>> documents{{metadataMember, metadata.toJson()},
                                                {projectMember, _projectToJson(described)},
                                                {notesMember, OrderedJson::array(noteDocuments)}};

    // An exception on the worker comes out of the co_await below; one that is no QException
    // arrives wrapped in QUnhandledException, which ArchiveErrorText opens.
    auto encoding = QtConcurrent::run(encodeArchive, documents, audio, time);
    const QByteArray archive = co_await encoding;
    // Empty bytes are taken as a failed encoding, so no empty file is written.
    if (archive.isEmpty()) co_return ProjectExportResult::failure(texts().projectArchiveCreateFailed());

    const QString path = QDir(temporaryDirectory()).filePath(archiveFileName(project->name, time.toMSecsSinceEpoch()));
    // Called before the write, so the receiver knows the path of a locked project's archive even
    // if writing it then fails.
    if (project->isLocked && options_.lockedArchiveStarting) options_.lockedArchiveStarting(path);
    auto writing = QtConcurrent::run(writeWholeFile, path, archive);
    co_await writing;
    co_return ProjectExportResult{true, path, std::nullopt, int(notes.size()), archive.size()};
}

// Uses the texts passed in for the document and for its errors, unlike the archive export, which
// asks `texts()`.
QCoro::Task<ProjectTextExportResult> ProjectExportService::exportProjectAsText(QString projectId, QString contentType,
                                                                               L10n texts) {
    try {
        const auto project = co_await projects_.getProjectById(projectId);
        if (!project) co_return ProjectTextExportResult::failure(texts.projectNotFound());
        const QList<VoiceNote> notes = co_await notes_.getNotesByProject(projectId);
        co_return ProjectMarkdownWriter::render(*project, notes, contentType, texts);
    } catch (...) {
        const std::exception_ptr failure = std::current_exception();
        Logger::print(QStringLiteral("[PROJECT_EXPORT] Chyba pri textovom exporte: ") + ArchiveErrorText::of(failure));
        co_return ProjectTextExportResult::failure(told(texts, failure));
    }
}

// Reads just the metadata, for a look before importing. A missing file, a missing member and a
// malformed one all answer nothing; only failures that throw are logged.
QCoro::Task<std::optional<ProjectExportMetadata>> ProjectExportService::peekArchive(QString archivePath) {
    if (!QFileInfo(archivePath).isFile()) co_return std::nullopt;
    try {
        auto reading = QtConcurrent::run(ZipArchiveReader::readMembers, archivePath, QSet<QString>{metadataMember},
                                         options_.archiveLimits);
        const QHash<QString, QByteArray> documents = co_await reading;
        if (!documents.contains(metadataMember)) co_return std::nullopt;
        co_return ProjectExportMetadata::fromJson(
            ArchiveJson::parse(documents.value(metadataMember), metadataMember, QJsonValue::Object).toObject());
    } catch (...) {
        Logger::print(QStringLiteral("[PROJECT_IMPORT] Chyba pri čítaní archívu: ") +
                      ArchiveErrorText::of(std::current_exception()));
        co_return std::nullopt;
    }
}

// Only the name is required. For color and icon, null and absent both take the default, but a
// value of the wrong type throws.
ProjectExportService::ImportedProject ProjectExportService::_projectFromJson(const QJsonObject& json) {
    ImportedProject p;
    p.name = ArchiveJson::requireString(json, QStringLiteral("name"));
    p.description = ArchiveJson::optionalString(json, QStringLiteral("description"));
    p.color = ArchiveJson::optionalString(json, QStringLiteral("color")).value_or(QStringLiteral("#6366F1"));
    p.icon = ArchiveJson::optionalString(json, QStringLiteral("icon")).value_or(QStringLiteral("📁"));
    // Read for their types only: a new project takes its order, flags and times from the store.
    ArchiveJson::optionalInteger(json, QStringLiteral("sortOrder"));
    ArchiveJson::optionalBool(json, QStringLiteral("isArchived"));
    ArchiveJson::optionalString(json, QStringLiteral("synthesisText"));
    ArchiveJson::optionalDateTime(json, QStringLiteral("synthesizedAt"));
    // Absent means unlocked, which matches the export: it writes this key for locked projects
    // only.
    p.isLocked = ArchiveJson::optionalBool(json, QStringLiteral("isLocked")).value_or(false);
    return p;
}

// Serves two passes of the import: first with no recordings and no project, only to make bad
// fields throw, then with the real ones to build the note that is saved.
VoiceNote ProjectExportService::_noteFromJson(const QJsonObject& json, const QHash<QString, QString>& recordings,
                                              const QString& projectId) const {
    VoiceNote n;
    // The archive's id is not read, so importing the same archive twice adds new notes instead of
    // colliding with the first ones.
    n.id = newId();
    n.title = ArchiveJson::optionalString(json, QStringLiteral("title"));
    n.transcript = ArchiveJson::optionalString(json, QStringLiteral("transcript"));
    n.transcriptionProvider = ArchiveJson::optionalString(json, QStringLiteral("transcriptionProvider"));
    n.transcriptionLanguage = ArchiveJson::optionalString(json, QStringLiteral("transcriptionLanguage"));
    n.summary = ArchiveJson::optionalString(json, QStringLiteral("summary"));
    n.summaryStatus = ArchiveJson::optionalString(json, QStringLiteral("summaryStatus"));
    // The name must match an unpacked recording exactly; otherwise the note is imported without an
    // audio path.
    if (const auto audioName = ArchiveJson::optionalString(json, QStringLiteral("audioFileName")))
        if (recordings.contains(*audioName)) n.audioPath = recordings.value(*audioName);
    // 1500 becomes 1.5 seconds; a missing duration becomes 0.
    n.duration = std::chrono::milliseconds(ArchiveJson::optionalInteger(json, QStringLiteral("durationMs")).value_or(0));
    n.createdAt = ArchiveJson::optionalDateTime(json, QStringLiteral("createdAt")).value_or(now());
    n.isTranscribed = ArchiveJson::optionalBool(json, QStringLiteral("isTranscribed")).value_or(false);
    n.isPinned = ArchiveJson::optionalBool(json, QStringLiteral("isPinned")).value_or(false);
    n.isArchived = ArchiveJson::optionalBool(json, QStringLiteral("isArchived")).value_or(false);
    n.keepAudioForever = ArchiveJson::optionalBool(json, QStringLiteral("keepAudioForever")).value_or(false);
    n.projectId = projectId;
    // Set the same for every imported note, as the archive holds no sync state.
    n.syncStatus = QStringLiteral("local_only");
    return n;
}

// Turns whatever the import throws into a failure result, so callers need to look only at the
// result.
QCoro::Task<ProjectImportResult> ProjectExportService::importProject(QString archivePath,
                                                                     std::optional<QString> targetProjectId,
                                                                     TransferProgressCallback progress) {
    try {
        co_return co_await _importProject(archivePath, targetProjectId, std::move(progress));
    } catch (...) {
        const std::exception_ptr failure = std::current_exception();
        Logger::print(QStringLiteral("[PROJECT_IMPORT] Chyba pri importe: ") + ArchiveErrorText::of(failure));
        co_return ProjectImportResult::failure(told(texts(), failure));
    }
}

QCoro::Task<ProjectImportResult> ProjectExportService::_importProject(QString archivePath,
                                                                      std::optional<QString> targetProjectId,
                                                                      TransferProgressCallback progress) {
    TransferProgressReporter reporter(std::move(progress), TransferProgress::Unit::items);
    // Answered separately, so the user reads that the file is missing instead of a general read
    // error.
    if (!QFileInfo(archivePath).isFile()) co_return ProjectImportResult::failure(texts().projectImportFileMissing());
    auto reading = QtConcurrent::run(readDocuments, archivePath, options_.archiveLimits);
    const QHash<QString, QByteArray> documents = co_await reading;

    // Required in full, although only `includesAudio` is used below: an archive with bad metadata
    // is refused.
    const auto metadata =
        ProjectExportMetadata::fromJson(requireMember(documents, metadataMember, QJsonValue::Object).toObject());
    const QJsonObject projectJson = requireMember(documents, projectMember, QJsonValue::Object).toObject();
    const QList<QJsonObject> noteJsons = noteObjects(requireMember(documents, notesMember, QJsonValue::Array).toArray());
    const ImportedProject imported = _projectFromJson(projectJson);
    // Every note is checked before anything is written, so a malformed archive leaves
    // the store and the recordings folder as they were.
    QSet<QString> referenced;
    for (const QJsonObject& json : noteJsons) {
        // The result is dropped on purpose; the call is there to throw on a wrong field.
        _noteFromJson(json, {}, {});
        // A name counts only if safeBaseName leaves it unchanged, so one that it alters is not
        // looked for. Being a set, `referenced` holds a recording once even when several notes
        // name it.
        if (const auto name = ArchiveJson::optionalString(json, QStringLiteral("audioFileName")))
            if (const QString base = ZipArchiveReader::safeBaseName(*name); base == *name) referenced.insert(base);
    }

    // When either part is false, the archive is not opened a second time.
    const bool unpacksAudio = metadata.includesAudio && !referenced.isEmpty();
    // One step for each note and each distinct recording: 3 notes that name 2 recordings make 5.
    const qint64 total = noteJsons.size() + (unpacksAudio ? referenced.size() : 0);
    reporter.report(0, total);

    // Looked up before unpacking, so a missing or locked target ends the import with no recordings
    // written.
    std::optional<ProjectModel> target;
    if (targetProjectId) {
        target = co_await projects_.getProjectById(*targetProjectId);
        if (!target) co_return ProjectImportResult::failure(texts().projectImportTargetMissing());
        // Its notes could not be sealed as they are written: none goes in, rather than
        // lie in clear in a locked project.
        if (target->isLocked && !notes_.canSeal())
            co_return ProjectImportResult::failure(texts().projectImportTargetLocked());
    }

    // Only recordings a note points at are written: an archive cannot fill the folder
    // with files nothing refers to.
    QHash<QString, QString> recordings;
    // Counted on the worker that unpacks; read here only after it has ended.
    std::atomic<qint64> unpacked = 0;
    if (unpacksAudio) {
        const QString folder = co_await storage_.audioDirectory();
        // Of two members with one file name, the first one counts.
        const ZipArchiveReader::FileTarget fileFor = [folder, wanted = referenced](const QString& member) mutable {
            // An empty answer marks a member that is not to be unpacked, such as the three
            // documents.
            if (!member.startsWith(audioPrefix)) return QString();
            const QString name = ZipArchiveReader::safeBaseName(member);
            // remove() is true only the first time a name is seen, which makes a second member
            // with that name drop out. It changes the lambda's own copy, so `referenced` stays
            // whole.
            if (name.isEmpty() || !wanted.remove(name)) return QString();
            // The new id keeps two imports of one recording from writing to the same file.
            return QDir(folder).filePath(newId() + QLatin1Char('_') + name);
        };
        // Runs on the worker and refers to locals of this coroutine; their frame must stay alive
        // until `extracting` has ended, so the co_await below must not be moved or dropped.
        const std::function<void()> fileWritten = [&reporter, &unpacked, total] { reporter.report(++unpacked, total); };
        auto extracting = QtConcurrent::run(ZipArchiveReader::extractMembers, archivePath, fileFor,
                                            options_.archiveLimits, fileWritten);
        const QHash<QString, QString> written = co_await extracting;
        // Keyed again by bare file name, because that is how notes refer to recordings:
        // "audio/a.m4a" is found under "a.m4a".
        for (auto it = written.constBegin(); it != written.constEnd(); ++it)
            recordings.insert(ZipArchiveReader::safeBaseName(it.key()), it.value());
    }

    QString projectId;
    QString projectName;
    // With a target given, the archive's name, color, icon and lock are not applied; the notes
    // simply join the existing project.
    if (target) {
        projectId = target->id;
        projectName = target->name;
    } else {
        // Chosen here and handed to the repository, so the lock and the notes below can refer to
        // the project.
        projectId = newId();
        co_await projects_.createProject(imported.name, imported.color, imported.icon, imported.description,
                                         projectId);
        // Locked before its first note is stored: each one is saved as a locked note.
        if (imported.isLocked) {
            // Only the lock is set in this update.
            ProjectUpdate lock;
            lock.isLocked = true;
            co_await projects_.updateProject(projectId, lock);
        }
        projectName = imported.name;
    }

    int count = 0;
    for (const QJsonObject& json : noteJsons) {
        // Saved one after another, each awaited, so `count` holds just the notes already stored.
        co_await notes_.saveNote(_noteFromJson(json, recordings, projectId));
        ++count;
        // Goes on from the recordings: after 2 unpacked files the first note reports 3 of 5.
        reporter.report(unpacked + count, total);
    }
    // Reached only when every note has been saved; the early failure returns above leave without
    // it.
    reporter.finish();
    co_return ProjectImportResult{true, std::nullopt, projectName, count};
}

}  // namespace quillora
