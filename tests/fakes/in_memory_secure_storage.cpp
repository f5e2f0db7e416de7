/*
 * Each operation first waits one event-loop turn, then checks availability, then touches the map.
 * Because the flags are read after the wait, changing one while a call is pending still affects
 * that call.
 */
#include "fakes/in_memory_secure_storage.h"

#include <QTimer>
#include <qcoro/qcorotimer.h>

namespace quillora::test {

namespace {
// Answers on a later turn of the event loop, as a real credential store does.
QCoro::Task<void> nextTurn() {
    // Lives in the coroutine frame, so it survives the suspension below.
    QTimer timer;
    timer.setSingleShot(true);
    timer.start(0);
    co_await timer;
}
}  // namespace

void InMemorySecureStorage::throwIfUnavailable() const {
    if (unavailable_) throw SecureStorageError(QStringLiteral("No secure storage in this test"), true);
}

QCoro::Task<std::optional<QString>> InMemorySecureStorage::read(const QString& key) {
    co_await nextTurn();
    throwIfUnavailable();
    // Counts lookups of missing keys too.
    ++reads;
    if (!entries.contains(key)) co_return std::nullopt;
    co_return entries.value(key);
}

QCoro::Task<void> InMemorySecureStorage::write(const QString& key, const QString& value) {
    co_await nextTurn();
    throwIfUnavailable();
    // Fires once: cleared before the throw, so the following write succeeds. An unavailable store
    // throws earlier and leaves it set.
    if (failNextWrite_) {
        failNextWrite_ = false;
        throw SecureStorageError(QStringLiteral("Write refused in this test"), false);
    }
    ++writes;
    entries.insert(key, value);
}

QCoro::Task<void> InMemorySecureStorage::remove(const QString& key) {
    co_await nextTurn();
    throwIfUnavailable();
    entries.remove(key);
}

}  // namespace quillora::test
