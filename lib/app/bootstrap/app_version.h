#pragma once

#include <QString>

namespace quillora {

// The application's version text: the version, "+" and the build number.
class AppVersion {
public:
    // The release's built-in text until `loadAppVersion` has run.
    static constexpr const char* builtInDefault = "1.0.34+44";

    static QString current();
    // Replaces the text from the package information; empty or failing information keeps it.
    static void loadAppVersion();
    // The rule of `loadAppVersion`: the version alone without a build number, else "v+b".
    static void applyPackageInfo(const QString& version, const QString& buildNumber);
    // The part before the "+", for the help screen.
    static QString versionWithoutBuild();
};

}  // namespace quillora
