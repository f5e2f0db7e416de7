/*
 * Finds the log text of a failure by rethrowing it and catching the types it knows, from the most
 * specific to std::exception.
 */
#include "core/services/export/archive_error_text.h"

#include <QUnhandledException>

#include "core/helpers/share_exception.h"
#include "core/services/backup/database_backup_exception.h"
#include "core/services/export/project_archive_exception.h"

namespace quillora {

QString ArchiveErrorText::of(std::exception_ptr error) {
    try {
        // The pointer must not be null.
        std::rethrow_exception(error);
    } catch (const QUnhandledException& wrapped) {
        // Unwraps by calling itself; a wrapper holding nothing falls through to "unknown error".
        if (wrapped.exception()) return of(wrapped.exception());
    } catch (const ProjectArchiveException& e) {
        return e.message();
    } catch (const DatabaseBackupException& e) {
        return e.message();
    } catch (const ShareException& e) {
        return e.message();
    } catch (const std::exception& e) {
        return QString::fromUtf8(e.what());
    } catch (...) {
    }
    return QStringLiteral("unknown error");
}

}  // namespace quillora
