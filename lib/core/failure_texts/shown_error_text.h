#pragma once

#include <QString>
#include <exception>

namespace quillora {

class L10n;

// The text a screen shows for a caught failure, in the language of `l10n`: chosen by the
// exception's type and cause, never by the words of its message, which stay English (or a
// service's own wording) for the logs. A failure of a kind not known here gets the
// catalogue's general error text, so no untranslated message reaches the user.
QString shownErrorText(const L10n& l10n, std::exception_ptr error);

// The same text, for a failure that has no log line of its own yet: the raw message goes
// to the log under `what` ("[Tag] what failed: message"), so nothing is lost for diagnosis.
QString loggedErrorText(const L10n& l10n, std::exception_ptr error, const QString& what);

}  // namespace quillora
