/*
 * Turns each storage call into one keychain job and waits for it as a coroutine. read, write and
 * remove build the job with makeJob, run it through runJob and then inspect its error themselves.
 * A timeout and certain keychain errors are marked unavailable, which lets a caller tell a missing
 * store from a failed entry.
 */
#include "core/services/security/keychain_secure_storage.h"
#include "core/utils/signal_wait.h"

#include <QTimer>
#include <qt6keychain/keychain.h>

#include <memory>

namespace quillora {

namespace {

// Errors that mean there is no usable credential store rather than a failed entry.
bool meansUnavailable(QKeychain::Error error) {
    // OtherError is the catch-all code and is counted here as well, so an unspecified failure is
    // reported as no store at all.
    return error == QKeychain::NoBackendAvailable || error == QKeychain::NotImplemented ||
           error == QKeychain::OtherError;
}

template <typename Job>
std::unique_ptr<Job> makeJob(const QString& service, const QString& key) {
    auto job = std::make_unique<Job>(service);
    // The unique_ptr owns the job. With auto-deletion on, the job would also delete itself after
    // finishing, while its error and text are still to be read.
    job->setAutoDelete(false);
    job->setInsecureFallback(false);
    job->setKey(key);
    return job;
}

// Runs the job and waits for it; a credential store that never answers counts as unavailable.
QCoro::Task<void> runJob(QKeychain::Job& job, std::chrono::milliseconds timeout, const QString& what) {
    job.start();
    const auto finished = co_await SignalWait(&job, &QKeychain::Job::finished, timeout);
    if (!finished) throw SecureStorageError(what + QStringLiteral(": the secure storage did not answer"), true);
    co_return;
}

SecureStorageError errorOf(const QKeychain::Job& job, const QString& what) {
    return SecureStorageError(what + QStringLiteral(": ") + job.errorString(), meansUnavailable(job.error()));
}

}  // namespace

KeychainSecureStorage::KeychainSecureStorage(QString service, std::chrono::milliseconds timeout)
    : service_(std::move(service)), timeout_(timeout) {}

QCoro::Task<std::optional<QString>> KeychainSecureStorage::read(const QString& key) {
    auto job = makeJob<QKeychain::ReadPasswordJob>(service_, key);
    const QString what = QStringLiteral("Reading secure entry \"%1\"").arg(key);
    co_await runJob(*job, timeout_, what);
    // Tested before the general error check, because a missing entry is a normal answer here.
    if (job->error() == QKeychain::EntryNotFound) co_return std::nullopt;
    if (job->error() != QKeychain::NoError) throw errorOf(*job, what);
    co_return job->textData();
}

QCoro::Task<void> KeychainSecureStorage::write(const QString& key, const QString& value) {
    auto job = makeJob<QKeychain::WritePasswordJob>(service_, key);
    job->setTextData(value);
    // Error messages are built from this text, which names the key and leaves the value out.
    const QString what = QStringLiteral("Writing secure entry \"%1\"").arg(key);
    co_await runJob(*job, timeout_, what);
    if (job->error() != QKeychain::NoError) throw errorOf(*job, what);
}

QCoro::Task<void> KeychainSecureStorage::remove(const QString& key) {
    auto job = makeJob<QKeychain::DeletePasswordJob>(service_, key);
    const QString what = QStringLiteral("Deleting secure entry \"%1\"").arg(key);
    co_await runJob(*job, timeout_, what);
    // An entry that is already gone counts as deleted.
    if (job->error() != QKeychain::NoError && job->error() != QKeychain::EntryNotFound) throw errorOf(*job, what);
}

}  // namespace quillora
