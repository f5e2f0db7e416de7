/*
 * Describes the system the engine is to run on and decides whether it can. current() picks a
 * factory at compile time, while the factories take the architecture as an argument, so each
 * description can be built on either system. check() turns an unsuitable description into an
 * exception, and isLibrary() judges files by the rules of the described system, not the running
 * one.
 */
#include "core/services/transcription/parakeet/parakeet_platform.h"

#include <QSysInfo>
#include <QtGlobal>

#include "core/services/transcription/parakeet_exception.h"

namespace quillora {

ParakeetPlatform ParakeetPlatform::current() {
#if defined(Q_OS_WIN)
    return windows(qEnvironmentVariable("PROCESSOR_ARCHITECTURE"));
#elif defined(Q_OS_LINUX)
    return linux(QSysInfo::currentCpuArchitecture());
#else
    // On other systems `supported` stays false and the archive name empty, so check() throws,
    // naming the system.
    ParakeetPlatform platform;
    platform.os = QSysInfo::productType();
    platform.architecture = QSysInfo::currentCpuArchitecture();
    return platform;
#endif
}

ParakeetPlatform ParakeetPlatform::windows(const QString& processorArchitecture) {
    ParakeetPlatform platform;
    platform.os = QStringLiteral("windows");
    platform.architecture = processorArchitecture;
    // Windows reports "AMD64" in capitals, hence the lowering. An unset variable arrives as an
    // empty text and counts as unsupported.
    platform.supported = processorArchitecture.toLower().contains(QLatin1String("amd64"));
    platform.serverProgram = QStringLiteral("sherpa-onnx-offline-websocket-server.exe");
    platform.runtimeArchive = QStringLiteral("sherpa-onnx-v1.13.4-win-x64-shared-MD-Release.tar.bz2");
    return platform;
}

ParakeetPlatform ParakeetPlatform::linux(const QString& cpuArchitecture) {
    ParakeetPlatform platform;
    platform.os = QStringLiteral("linux");
    platform.architecture = cpuArchitecture;
    platform.supported = cpuArchitecture == QLatin1String("x86_64");
    platform.serverProgram = QStringLiteral("sherpa-onnx-offline-websocket-server");
    platform.runtimeArchive = QStringLiteral("sherpa-onnx-v1.13.4-linux-x64-shared.tar.bz2");
    platform.libraryPathVariable = QStringLiteral("LD_LIBRARY_PATH");
    return platform;
}

void ParakeetPlatform::check() const {
    // Both are needed: a suitable processor is of no use without an archive to install.
    if (supported && !runtimeArchive.isEmpty()) return;
    const QString where = os == QLatin1String("windows") ? QStringLiteral("Windows x64")
                                                         : QStringLiteral("Windows x64 and Linux x64");
    throw ParakeetException(ParakeetException::Cause::platformUnsupported,
                            QStringLiteral("ParakeetService is only supported on ") + where +
                                QStringLiteral(". Current platform: ") + os + QLatin1Char(' ') + architecture);
}

bool ParakeetPlatform::isLibrary(const QString& fileName) const {
    const QString lower = fileName.toLower();
    if (os == QLatin1String("windows")) return lower.endsWith(QLatin1String(".dll"));
    // Linux libraries often carry a version after the suffix: "libx.so" matches the first test,
    // "libx.so.1" the second.
    return lower.endsWith(QLatin1String(".so")) || lower.contains(QLatin1String(".so."));
}

}  // namespace quillora
