#pragma once

#include <QString>
#include <exception>

namespace quillora {

class L10n;

// The text of a failure in archive work, also when it was raised on a worker thread and
// arrives wrapped by the future that carried it.
class ArchiveErrorText {
public:
    // As the failure words it: for the logs.
    static QString of(std::exception_ptr error);
    // For the user, in the language of `texts`.
    static QString of(std::exception_ptr error, const L10n& texts);
};

}  // namespace quillora
