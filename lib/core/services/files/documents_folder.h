#pragma once

#include <QString>

namespace quillora {

// The user's documents folder, where files taken out of the application are offered to go
// and where files to bring in are first looked for.
class DocumentsFolder {
public:
    // Made when it does not exist yet; the home folder when it cannot be.
    static QString path();
};

}  // namespace quillora
