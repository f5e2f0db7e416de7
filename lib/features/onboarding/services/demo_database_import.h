#pragma once

#include <QString>
#include <QUrl>
#include <exception>
#include <functional>
#include <memory>
#include <qcoro/qcorotask.h>

#include "core/services/backup/backup_downloader.h"

class QNetworkAccessManager;

namespace quillora {

class AppDatabase;
class OnboardingService;
class ProviderContainer;

// Puts the sample database in place of an empty store: one download (a secure address
// only, given up on when the server stops sending), then the same whole-file check, the
// same copy of the current store beside it and the same swap as a restore from a backup.
// After `install` the database is closed and the application must restart.
class DemoDatabaseImport {
public:
    enum class Outcome { imported, downloadFailed, invalidFormat, failed };
    struct Result {
        Outcome outcome = Outcome::failed;
        int status = 0;  // the HTTP status, for downloadFailed
        // What went wrong, for failed: the screen words it by its cause in the language
        // shown, and logs its English message.
        std::exception_ptr failure;
    };

    struct Dependencies {
        QNetworkAccessManager* network = nullptr;
        AppDatabase* database = nullptr;
        QUrl address;
        // Where the download is kept until it is checked. Default: the system's.
        std::function<QString()> temporaryDirectory;
        BackupDownloadLimits limits;
    };

    static QString downloadFileName() { return QStringLiteral("quillora_demo.db"); }
    // The container's network, database and the sample's configured address.
    static Dependencies dependenciesFrom(ProviderContainer& container);

    explicit DemoDatabaseImport(Dependencies dependencies);
    ~DemoDatabaseImport();

    // True when the store holds no note at all (trashed and archived ones count).
    static QCoro::Task<bool> hasNoNotes(AppDatabase& database);
    // The sample is offered only to an installation with nothing to transcribe with and
    // no note of its own, so that it can never replace the user's notes.
    static QCoro::Task<bool> isOffered(OnboardingService& onboarding, AppDatabase& database);

    // The HTTP status; the body of a 200 is kept for `install`. Throws for a refused
    // address, a stalled server or a failed write.
    QCoro::Task<int> download();
    // Checks the downloaded file and swaps it in; the download is removed either way.
    QCoro::Task<Result> install();

private:
    QString target() const;

    Dependencies deps_;
    std::unique_ptr<BackupDownloader> downloader_;
};

}  // namespace quillora
