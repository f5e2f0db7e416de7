/*
 * Shows the warning, then lets the password dialog decide. A missing dialog or proof callback
 * refuses at once, and an exception from the dialog is shown as an error and refuses too.
 */
#include "core/services/notes/unencrypted_copy_consent.h"

#include "core/failure_texts/shown_error_text.h"

namespace quillora {

QCoro::Task<bool> UnencryptedCopyConsent::obtain(Ask ask, Prove prove, Say say, std::function<L10n()> texts) {
    if (!ask || !prove) co_return false;
    say(texts().lockedProjectCopyUnencrypted(), QStringLiteral("warning"));
    try {
        auto asking = ask(prove);
        co_return co_await asking;
    } catch (...) {
        say(shownErrorText(texts(), std::current_exception()), QStringLiteral("error"));
    }
    co_return false;
}

}  // namespace quillora
