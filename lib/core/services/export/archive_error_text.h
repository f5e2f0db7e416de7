#pragma once

#include <QString>
#include <exception>

namespace quillora {

// The text of a failure in archive work, also when it was raised on a worker thread and
// arrives wrapped by the future that carried it.
class ArchiveErrorText {
public:
    // As the failure words it, for the logs; the user is told by `shownErrorText`.
    static QString of(std::exception_ptr error);
};

}  // namespace quillora
