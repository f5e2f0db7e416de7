#pragma once

#include <QString>

namespace quillora {

// What differs between the operating systems the engine runs on: the server program's
// file name, the runtime archive of the pinned release and its known digest, and which
// unpacked files are the shared libraries the program loads.
struct ParakeetPlatform {
    static inline const QString runtimeRelease = QStringLiteral("v1.13.4");
    static inline const QString modelRelease = QStringLiteral("asr-models");
    static inline const QString modelArchive = QStringLiteral("sherpa-onnx-nemo-parakeet-tdt-0.6b-v3-int8.tar.bz2");

    QString os;            // "windows", "linux", ...
    QString architecture;  // as the system names it (may be empty)
    bool supported = false;
    QString serverProgram;
    QString runtimeArchive;  // empty where the release has no runtime for this system
    // Lower-case hex SHA-256 of `runtimeArchive`; empty when no digest is known yet, in
    // which case installation is refused until the setting provides one.
    QString runtimeSha256;
    // The environment variable that points the program at its libraries (empty: the
    // program's own folder is searched, as on Windows).
    QString libraryPathVariable;

    // The running system.
    static ParakeetPlatform current();
    // `processorArchitecture` is the value of PROCESSOR_ARCHITECTURE.
    static ParakeetPlatform windows(const QString& processorArchitecture);
    // `cpuArchitecture` as QSysInfo::currentCpuArchitecture() names it.
    static ParakeetPlatform linux(const QString& cpuArchitecture);

    // Throws ParakeetException naming the platform when the engine cannot run here.
    void check() const;
    // Whether an unpacked file of this name is a shared library the server needs.
    bool isLibrary(const QString& fileName) const;
};

}  // namespace quillora
