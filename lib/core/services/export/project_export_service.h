#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QHash>
#include <QJsonObject>
#include <QString>
#include <functional>
#include <optional>
#include <qcoro/qcorotask.h>

#include "core/services/backup/transfer_progress.h"
#include "core/services/export/project_export_metadata.h"
#include "l10n/l10n.h"
#include "core/services/export/project_export_result.h"
#include "core/services/export/project_import_result.h"
#include "core/services/export/project_text_export_result.h"
#include "core/services/export/zip_archive_reader.h"
#include "core/notes/models/project_model.h"
#include "core/notes/models/voice_note.h"

namespace quillora {

class AppStorageDirectoryResolver;
class NotesRepository;
class ProjectsRepository;

// Turns one project into a portable file and back: the project archive (a ZIP of
// "metadata.json", "project.json", "notes.json" and, on request, "audio/" members), its
// summary without importing it, the import into a new or an existing project, and a
// Markdown document of the project's notes. Failures come back as results with a text
// for the user in the interface's language; nothing is thrown. Keeps no state between calls.
class ProjectExportService {
public:
    struct Options {
        // Where export files are written (for the share sheet). Default: the system's.
        std::function<QString()> temporaryDirectory;
        // The local clock. Default: now.
        std::function<QDateTime()> clock;
        // What reading an archive may inflate.
        ZipArchiveReader::Limits archiveLimits;
        // Told the path of a locked project's archive before it is written: its texts are
        // sealed, its recordings are not, so it must be found again if it is never deleted.
        std::function<void(const QString& path)> lockedArchiveStarting;
        // How a failure the work raised is told, in the given language. Default: as the
        // failure words it (English).
        std::function<QString(const L10n& texts, std::exception_ptr failure)> failureText;
    };

    ProjectExportService(NotesRepository& notes, ProjectsRepository& projects,
                         const AppStorageDirectoryResolver& storage, Options options = {});

    // The catalogue of the interface's language when a failure is told (English until the
    // interface says which).
    void setTexts(std::function<L10n()> texts) { texts_ = std::move(texts); }

    QCoro::Task<ProjectExportResult> exportProject(QString projectId, bool includeAudio);
    QCoro::Task<ProjectTextExportResult> exportProjectAsText(QString projectId, QString contentType, L10n texts);
    QCoro::Task<std::optional<ProjectExportMetadata>> peekArchive(QString archivePath);
    // No target: a new project. `progress` counts the recordings unpacked and the notes
    // stored, of all the archive holds, once its documents are read.
    QCoro::Task<ProjectImportResult> importProject(QString archivePath, std::optional<QString> targetProjectId,
                                                   TransferProgressCallback progress = {});

    // "quillora_" + the name with < > : " / \ | ? * and blanks as "_" + "_" + msecs + ".zip".
    static QString archiveFileName(const QString& projectName, qint64 msecsSinceEpoch);

private:
    struct ImportedProject {
        QString name;
        std::optional<QString> description;
        QString color;
        QString icon;
        bool isLocked = false;
    };

    QCoro::Task<ProjectExportResult> _exportProject(QString projectId, bool includeAudio);
    QCoro::Task<ProjectImportResult> _importProject(QString archivePath, std::optional<QString> targetProjectId,
                                                    TransferProgressCallback progress);
    static QByteArray _projectToJson(const ProjectModel& project);
    static QByteArray _noteToJson(const VoiceNote& note);
    static ImportedProject _projectFromJson(const QJsonObject& json);
    // The audio path comes from `recordings` (last path component to written file).
    VoiceNote _noteFromJson(const QJsonObject& json, const QHash<QString, QString>& recordings,
                            const QString& projectId) const;

    QDateTime now() const;
    QString temporaryDirectory() const;
    L10n texts() const;
    QString told(const L10n& texts, std::exception_ptr failure) const;

    NotesRepository& notes_;
    ProjectsRepository& projects_;
    const AppStorageDirectoryResolver& storage_;
    Options options_;
    std::function<L10n()> texts_;
};

}  // namespace quillora
