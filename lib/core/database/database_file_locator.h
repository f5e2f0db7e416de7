#pragma once

#include <QString>
#include <functional>
#include <optional>

namespace quillora {

// Finds the database file to open. The file lives in the application-support directory;
// older versions kept it in the documents folder, from where the first start copies it
// (with its -wal and -shm companions) so that an interruption at any point leaves either
// no copy or a complete one. The old file is only read and stays as the recovery copy.
class DatabaseFileLocator {
public:
    struct Options {
        // Directories; empty text means the platform cannot give one. Default: PlatformDirectories.
        std::function<QString()> supportDirectory;
        std::function<QString()> documentsDirectory;
        // Called before each step of a copy with the step's name; tests throw from it
        // to make that step fail.
        std::function<void(const QString& step)> beforeCopyStep;
    };

    DatabaseFileLocator();
    explicit DatabaseFileLocator(Options options);

    // Blocking; raises FileSystemException with one of the user-facing messages.
    QString getQuilloraDatabaseFile() const;

    static QString databaseFileName() { return QStringLiteral("quillora.db"); }
    static QString migratedMarkerName() { return QStringLiteral(".quillora_db_migrated"); }
    static QString migratingMarkerName() { return QStringLiteral(".quillora_db_migrating"); }

private:
    void copyDatabaseFamily(const QString& source, const QString& target, const QString& migrating,
                            const QString& migrated, bool completedMarkerExists) const;
    void step(const QString& name) const;
    std::optional<QString> findLegacyDatabase(const QString& documents) const;
    // True only when the documents folder was searched and holds no legacy database.
    bool noLegacyDatabase() const;

    Options options_;
};

}  // namespace quillora
