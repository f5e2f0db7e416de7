#pragma once

#include <QString>
#include <exception>

namespace quillora {

// The user-facing text of a failure in archive work, also when it was raised on a
// worker thread and arrives wrapped by the future that carried it.
class ArchiveErrorText {
public:
    static QString of(std::exception_ptr error);
};

}  // namespace quillora
