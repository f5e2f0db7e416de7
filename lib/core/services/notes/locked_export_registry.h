#pragma once

#include <QString>
#include <QStringList>

namespace quillora {

// The export files that hold plain text of locked notes and are not deleted yet. A file
// is listed before its first byte is written and unlisted once it is gone, so the files
// a crash or a killed process left behind are found and deleted at the next start.
class LockedExportRegistry {
public:
    explicit LockedExportRegistry(QString registryPath) : path_(std::move(registryPath)) {}

    // The list in the application's data folder, shared by every kind of export.
    static LockedExportRegistry system();

    void remember(const QString& file) const;
    void forget(const QString& file) const;
    // Deletes `file` and unlists it; a file that cannot be deleted stays listed.
    void discard(const QString& file) const;
    // Deletes every listed file; those that cannot be deleted stay listed for next time.
    void purge() const;
    QStringList files() const;
    const QString& path() const { return path_; }

private:
    void write(const QStringList& files) const;

    QString path_;
};

}  // namespace quillora
