/*
 * Holds one process-wide version text behind a mutex, so that a reader on another thread never
 * sees it half replaced. The text starts as the built-in default and changes only when a non-empty
 * version arrives.
 */
#include "app/bootstrap/app_version.h"

#include <QMutex>

#ifndef QUILLORA_VERSION_TEXT
#define QUILLORA_VERSION_TEXT ""
#endif

namespace quillora {

namespace {
QMutex g_mutex;
// Callers hold g_mutex for as long as they use the returned reference.
QString& text() {
    static QString t = QString::fromLatin1(AppVersion::builtInDefault);
    return t;
}
}  // namespace

QString AppVersion::current() {
    QMutexLocker lock(&g_mutex);
    return text();
}

void AppVersion::applyPackageInfo(const QString& version, const QString& buildNumber) {
    if (version.isEmpty()) return;
    QMutexLocker lock(&g_mutex);
    text() = buildNumber.isEmpty() ? version : version + QLatin1Char('+') + buildNumber;
}

void AppVersion::loadAppVersion() {
    // The build writes the package information as one "version+build" text.
    const QString package = QString::fromUtf8(QUILLORA_VERSION_TEXT);
    // Splits at the first plus: "2.1.0+57" gives "2.1.0" and "57", while "2.1.0" has no build
    // number.
    const qsizetype plus = package.indexOf(QLatin1Char('+'));
    applyPackageInfo(plus < 0 ? package : package.left(plus), plus < 0 ? QString() : package.mid(plus + 1));
}

QString AppVersion::versionWithoutBuild() { return current().section(QLatin1Char('+'), 0, 0); }

}  // namespace quillora
