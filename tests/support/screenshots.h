#pragma once

#include <QString>

class QQuickWindow;

namespace quillora::test {

// Where the pictures of the screens go: build/screenshots/<name>.png.
QString screenshotPath(const QString& name);

// Renders a frame of `window` and saves it as `name`; false when nothing was saved.
bool saveScreenshot(QQuickWindow& window, const QString& name);

}  // namespace quillora::test
