#pragma once

#include <QString>
#include <QStringList>

#include "core/services/transcription/parakeet/parakeet_platform.h"

namespace quillora {

// The file work of an installation. Each step may run on a worker thread and throws
// ParakeetException. New files are gathered in a staging folder and only moved under
// their final names once complete, so a failed or interrupted run leaves no half engine.
class ParakeetInstallSteps {
public:
    // Checks the archive's digest (deleting it on a mismatch), unpacks it into `unpackDir`
    // and gathers the server program and its libraries in `stagedDir`.
    static void stageRuntime(const ParakeetPlatform& platform, const QString& archive, const QString& expectedSha256,
                             const QString& unpackDir, const QString& stagedDir);
    // Unpacks the model archive into `unpackDir` and gathers `files` in `stagedDir`.
    static void stageModel(const QString& archive, const QStringList& files, const QString& unpackDir,
                           const QString& stagedDir);
    // Replaces `finalDir` by `stagedDir`.
    static void commit(const QString& stagedDir, const QString& finalDir);

    // Lower-case hex SHA-256 of a file's content.
    static QString sha256Of(const QString& path);
    // Deletes a folder with its content or a single file, when it exists; failures are ignored.
    static void removePath(const QString& path);

private:
    // The first file named `name` below `dir` (paths in sorted order), or empty.
    static QString findFile(const QString& dir, const QString& name);
    static void copyInto(const QString& source, const QString& dir);
};

}  // namespace quillora
