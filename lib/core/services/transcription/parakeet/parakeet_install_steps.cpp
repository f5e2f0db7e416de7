/*
 * Turns downloaded archives into folders that are ready to use. The two stage functions unpack an
 * archive, look up the wanted files by name wherever they lie, and copy them side by side into an
 * emptied staging folder; commit() then renames that folder to its final name. Problems surface as
 * ParakeetException, except in removePath(), which stays silent.
 */
#include "core/services/transcription/parakeet/parakeet_install_steps.h"

#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

#include "core/services/transcription/parakeet/parakeet_archive_extractor.h"
#include "core/services/transcription/parakeet_exception.h"

namespace quillora {
namespace {

QStringList filesBelow(const QString& dir) {
    QStringList files;
    // Links are neither listed nor followed. The iterator promises no order, so the sort below is
    // what makes findFile() and the choice between files of the same name repeatable.
    QDirIterator it(dir, QDir::Files | QDir::Hidden | QDir::NoSymLinks, QDirIterator::Subdirectories);
    while (it.hasNext()) files.append(it.next());
    files.sort();
    return files;
}

// Empties the folder by deleting and recreating it, so that files left by an interrupted run do
// not end up in the new installation.
void freshFolder(const QString& dir) {
    ParakeetInstallSteps::removePath(dir);
    if (!QDir().mkpath(dir)) throw ParakeetException(ParakeetException::Cause::writeFailed, QStringLiteral("Cannot create folder ") + dir, dir);
}

}  // namespace

QString ParakeetInstallSteps::sha256Of(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw ParakeetException(ParakeetException::Cause::readFailed,
                                QStringLiteral("Cannot read ") + path + QStringLiteral(": ") + file.errorString(), path);
    // Hashing from the open file reads it in blocks, so a large archive is not loaded into memory
    // as a whole.
    QCryptographicHash hash(QCryptographicHash::Sha256);
    if (!hash.addData(&file)) throw ParakeetException(ParakeetException::Cause::readFailed, QStringLiteral("Cannot read ") + path, path);
    return QString::fromLatin1(hash.result().toHex());
}

void ParakeetInstallSteps::removePath(const QString& path) {
    const QFileInfo info(path);
    // isDir() follows links, so a link to a folder is sorted out here and only the link itself is
    // deleted, not what it points to. The second test asks isSymLink() as well because exists() is
    // false for a link whose target is gone.
    if (info.isDir() && !info.isSymLink())
        QDir(path).removeRecursively();
    else if (info.exists() || info.isSymLink())
        QFile::remove(path);
}

QString ParakeetInstallSteps::findFile(const QString& dir, const QString& name) {
    for (const QString& file : filesBelow(dir))
        if (QFileInfo(file).fileName() == name) return file;
    return {};
}

void ParakeetInstallSteps::copyInto(const QString& source, const QString& dir) {
    const QString target = QDir(dir).filePath(QFileInfo(source).fileName());
    // QFile::copy() refuses to overwrite, so an earlier file of that name has to go first.
    QFile::remove(target);
    if (!QFile::copy(source, target))
        throw ParakeetException(ParakeetException::Cause::writeFailed,
                                QStringLiteral("Cannot copy ") + source + QStringLiteral(" to ") + dir, target);
}

void ParakeetInstallSteps::stageRuntime(const ParakeetPlatform& platform, const QString& archive,
                                        const QString& expectedSha256, const QString& unpackDir,
                                        const QString& stagedDir) {
    // Nothing of a runtime archive is unpacked, let alone started, unless it is the release we know.
    const QString actual = sha256Of(archive);
    // sha256Of() returns lower-case hex, so the expected digest is lowered too before the texts
    // are compared.
    if (actual != expectedSha256.toLower()) {
        removePath(archive);
        throw ParakeetException(ParakeetException::Cause::checksumMismatch,
                                QStringLiteral("Runtime archive checksum mismatch (expected ") + expectedSha256.toLower() +
                                    QStringLiteral(", got ") + actual + QLatin1Char(')'));
    }
    ParakeetArchiveExtractor::extract(archive, unpackDir);
    const QString program = findFile(unpackDir, platform.serverProgram);
    if (program.isEmpty())
        throw ParakeetException(ParakeetException::Cause::serverProgramMissing,
                                QStringLiteral("Runtime archive does not contain ") + platform.serverProgram);
    freshFolder(stagedDir);
    copyInto(program, stagedDir);
    // Keeps the mode of the unpacked file and adds read and execute for the owner, without which
    // the program could not be started on Linux.
    QFile::setPermissions(QDir(stagedDir).filePath(platform.serverProgram),
                          QFile::permissions(program) | QFileDevice::ExeOwner | QFileDevice::ReadOwner);
    // A later library of the same name replaces an earlier one.
    for (const QString& file : filesBelow(unpackDir))
        if (platform.isLibrary(QFileInfo(file).fileName())) copyInto(file, stagedDir);
}

void ParakeetInstallSteps::stageModel(const QString& archive, const QStringList& files, const QString& unpackDir,
                                      const QString& stagedDir) {
    ParakeetArchiveExtractor::extract(archive, unpackDir);
    // All names are looked up before the staging folder is touched, so a missing file ends the
    // step before anything is copied.
    QStringList found;
    for (const QString& name : files) {
        const QString file = findFile(unpackDir, name);
        if (file.isEmpty())
            throw ParakeetException(ParakeetException::Cause::modelFileMissing,
                                    QStringLiteral("Model archive does not contain required file: ") + name, name);
        found.append(file);
    }
    freshFolder(stagedDir);
    for (const QString& file : found) copyInto(file, stagedDir);
}

void ParakeetInstallSteps::commit(const QString& stagedDir, const QString& finalDir) {
    // The rename fails when the target exists, so the old folder goes first. A deletion that
    // failed silently therefore shows up as a failed rename. If the rename throws, the new files
    // are still in `stagedDir`.
    removePath(finalDir);
    if (!QDir().rename(stagedDir, finalDir))
        throw ParakeetException(ParakeetException::Cause::writeFailed,
                                QStringLiteral("Cannot move ") + stagedDir + QStringLiteral(" to ") + finalDir, finalDir);
}

}  // namespace quillora
