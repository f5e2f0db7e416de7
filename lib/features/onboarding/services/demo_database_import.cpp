/*
 * Decides whether the sample database may be offered, fetches it to a temporary file and restores
 * it over the current store. download() must have finished with status 200 before install() is
 * called on the same folder, as the two share nothing but the path from target(). install()
 * reports failures of the restore in its Result instead of throwing them.
 */
#include "features/onboarding/services/demo_database_import.h"

#include <QDir>
#include <QFile>

#include "core/database/app_database.h"
#include "core/database/sql_value.h"
#include "core/database/sql_connection.h"
#include "app/providers/app_providers.h"
#include "core/providers/provider_container.h"
#include "app/providers/service_endpoints.h"
#include "core/services/backup/database_backup_exception.h"
#include "core/services/backup/database_backup_service.h"
#include "core/services/backup/sqlite_file_check.h"
#include "features/onboarding/services/onboarding_service.h"

namespace quillora {

namespace {
// EXISTS stops at the first row and gives 1 or 0, so a large table costs no more than a small one.
// No value at all counts as empty.
bool emptyNotesTable(const SqlConnection& c) {
    const auto value = c.scalar(QStringLiteral("SELECT EXISTS(SELECT 1 FROM notes)"), {});
    return !value || fromSql<qint64>(*value) == 0;
}
}  // namespace

// deps_ is declared before downloader_ and so is ready when the downloader takes the network from
// it; the network must not be null.
DemoDatabaseImport::DemoDatabaseImport(Dependencies dependencies)
    : deps_(std::move(dependencies)), downloader_(std::make_unique<BackupDownloader>(*deps_.network, deps_.limits)) {}

DemoDatabaseImport::~DemoDatabaseImport() = default;

DemoDatabaseImport::Dependencies DemoDatabaseImport::dependenciesFrom(ProviderContainer& container) {
    Dependencies deps;
    deps.network = &container.read(networkAccessManagerProvider);
    deps.database = &container.read(appDatabaseProvider);
    deps.address = container.read(serviceEndpointsProvider).demoDatabase;
    return deps;
}

QCoro::Task<bool> DemoDatabaseImport::hasNoNotes(AppDatabase& database) {
    auto asking = database.run(&emptyNotesTable);
    co_return co_await asking;
}

// The notes are queried only if the first check passes; either check failing withholds the offer.
QCoro::Task<bool> DemoDatabaseImport::isOffered(OnboardingService& onboarding, AppDatabase& database) {
    auto checkingSetUp = onboarding.isDatabaseEmpty();
    const bool nothingSetUp = co_await checkingSetUp;
    if (!nothingSetUp) co_return false;
    auto checkingNotes = hasNoNotes(database);
    co_return co_await checkingNotes;
}

// Evaluated anew by download() and install(), so a custom temporaryDirectory must return the same
// folder both times.
QString DemoDatabaseImport::target() const {
    const QString folder = deps_.temporaryDirectory ? deps_.temporaryDirectory() : QDir::tempPath();
    return QDir(folder).filePath(downloadFileName());
}

QCoro::Task<int> DemoDatabaseImport::download() {
    auto fetching = downloader_->download(deps_.address, target());
    co_return co_await fetching;
}

QCoro::Task<DemoDatabaseImport::Result> DemoDatabaseImport::install() {
    const QString file = target();
    Result result;
    // The header first: a page of HTML or an empty body is refused before anything else.
    if (!SqliteFileCheck::fileHasSqliteHeader(file)) {
        QFile::remove(file);
        result.outcome = Outcome::invalidFormat;
        co_return result;
    }
    try {
        DatabaseBackupService backup(*deps_.database);
        auto restoring = backup.restoreFrom(file);
        co_await restoring;
        result.outcome = Outcome::imported;
    } catch (const DatabaseBackupException& e) {
        result.outcome = e.reason() == DatabaseBackupException::Reason::invalidFile ? Outcome::invalidFormat : Outcome::failed;
        // The captured exception outlives this handler, so the caller can word it later.
        result.failure = std::current_exception();
    } catch (...) {
        result.outcome = Outcome::failed;
        result.failure = std::current_exception();
    }
    // Both handlers swallow their exception, so this removal runs after success and failure alike.
    QFile::remove(file);
    co_return result;
}

}  // namespace quillora
