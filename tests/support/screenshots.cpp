/*
 * Saves a grabbed window frame as a PNG in a folder beside the one for binaries.
 */
#include "support/screenshots.h"

#include <QDir>
#include <QImage>
#include <QQuickWindow>

namespace quillora::test {

QString screenshotPath(const QString& name) {
    QDir dir(QStringLiteral(QUILLORA_BIN_DIR));
    // A binary folder of build/bin leads to build/screenshots; mkpath also succeeds when the
    // folder already exists.
    dir.cdUp();
    dir.mkpath(QStringLiteral("screenshots"));
    return dir.filePath(QStringLiteral("screenshots/") + name + QStringLiteral(".png"));
}

bool saveScreenshot(QQuickWindow& window, const QString& name) {
    const QImage image = window.grabWindow();
    return !image.isNull() && image.save(screenshotPath(name));
}

}  // namespace quillora::test
