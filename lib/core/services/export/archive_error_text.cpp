#include "core/services/export/archive_error_text.h"

#include <QUnhandledException>

#include "core/helpers/share_exception.h"
#include "core/services/backup/database_backup_exception.h"
#include "core/services/export/project_archive_exception.h"
#include "l10n/l10n.h"
#include "l10n/shown_error_text.h"

namespace quillora {

namespace {

// `texts` is null for the logs' wording.
QString describe(std::exception_ptr error, const L10n* texts) {
    try {
        std::rethrow_exception(error);
    } catch (const QUnhandledException& wrapped) {
        if (wrapped.exception()) return describe(wrapped.exception(), texts);
    } catch (const ProjectArchiveException& e) {
        return texts ? e.text(*texts) : e.message();
    } catch (const DatabaseBackupException& e) {
        return texts ? e.text(*texts) : e.message();
    } catch (const ShareException& e) {
        return texts ? e.text(*texts) : e.message();
    } catch (const std::exception& e) {
        // Any other failure is still told by its kind, never by the words of its message.
        return texts ? shownErrorText(*texts, std::current_exception()) : QString::fromUtf8(e.what());
    } catch (...) {
        if (texts) return shownErrorText(*texts, std::current_exception());
    }
    return texts ? texts->unknownError() : QStringLiteral("unknown error");
}

}  // namespace

QString ArchiveErrorText::of(std::exception_ptr error) { return describe(std::move(error), nullptr); }

QString ArchiveErrorText::of(std::exception_ptr error, const L10n& texts) { return describe(std::move(error), &texts); }

}  // namespace quillora
