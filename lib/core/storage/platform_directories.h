#pragma once

#include <QString>

namespace quillora {

// The platform's per-user base directories that the application writes below.
// Paths may not exist yet; callers create what they need. Tests may point them
// elsewhere (an empty override restores the platform's directory).
class PlatformDirectories {
public:
    // Where the application keeps its own data (database, logs, models).
    static QString applicationSupport();
    // The user's documents folder (legacy database and recordings lived there).
    static QString documents();
    // The temporary directory.
    static QString temporary();

    static void overrideApplicationSupport(const QString& path);
    static void overrideDocuments(const QString& path);
};

}  // namespace quillora
