#pragma once

#include <QDateTime>
#include <QNetworkAccessManager>
#include <QTemporaryDir>
#include <functional>

#include "features/settings/utils/import_export_utils.h"
#include "core/services/export/project_export_service.h"
#include "fakes/fake_vault_service.h"
#include "fakes/recording_share_sheet.h"
#include "core/services/notes/notes_repository.h"
#include "core/notes/repositories/projects_repository.h"
#include "support/test_database.h"

namespace quillora::test {

// A live store holding one note "live", with the services a backup, restore or export
// reaches, for the tests of the data-transfer paths.
class BackupTestStore {
public:
    BackupTestStore();
    ~BackupTestStore();

    // What the import/export code needs, with the clock it names its files by.
    ImportExportUtils::Dependencies utilsDependencies(std::function<QDateTime()> now = {});
    // A restorable backup holding one note "restored".
    QString backupFile(const QString& name);
    // The ids of the notes a database file holds, joined by commas.
    static QString noteIds(const QString& file);

    TestDatabase t;
    FakeVaultService vault;
    QTemporaryDir work;
    QTemporaryDir temp;
    NotesRepository notes;
    ProjectsRepository projects;
    ProjectExportService exporter;
    QNetworkAccessManager network;
    RecordingShareSheet share;
};

}  // namespace quillora::test
