/*
 * Wraps a test's QML snippet in a small page file, loads it in a window and lets the test find,
 * click and picture what it shows. The constructor does all the loading and keeps a failure in
 * `error_`, so error() has to be checked before the other calls.
 */
#include "sheet_stage.h"

#include <QFile>
#include <QQuickStyle>
#include <QTest>

#include "support/item_finder.h"
#include "support/screen_text_audit.h"
#include "support/screenshots.h"

namespace quillora::test {

SheetStage::SheetStage(int width, int height, const QString& body, const QVariantMap& properties,
                       const QString& rootProperties) {
    // A local static runs once per process; Qt Quick Controls needs its style chosen before the
    // first QML that imports it is loaded.
    static const bool style = [] {
        QQuickStyle::setStyle(QStringLiteral("Material"));
        return true;
    }();
    Q_UNUSED(style);
    page_ = std::make_unique<QmlPageView>(width, height);
    const QString path = dir_.filePath(QStringLiteral("stage.qml"));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        error_ = QStringLiteral("cannot write the stage");
        return;
    }
    // The two-argument arg() fills both places in one pass, so a "%1" inside the body stays as
    // written.
    file.write(QStringLiteral("import QtQuick\nimport QtQuick.Controls\nimport Quillora\n"
                              "Rectangle { id: page; color: AppTheme.screenBackground\n%1\n%2\n}\n")
                   .arg(rootProperties, body)
                   .toUtf8());
    // Closed first, so that the buffered text is on disk when the view reads it.
    file.close();
    error_ = page_->show(QUrl::fromLocalFile(path), properties);
}

QQuickItem* SheetStage::find(const QString& objectName) const { return findItem(view().contentItem(), objectName); }

QObject* SheetStage::object(const QString& objectName) const {
    return root() ? root()->findChild<QObject*>(objectName) : nullptr;
}

void SheetStage::click(QQuickItem* item) { page_->click(item); }

QStringList SheetStage::picture(const QString& name) {
    QTest::qWait(250);  // the sheet's rise
    if (!saveScreenshot(view(), name)) return {QStringLiteral("no picture saved: ") + name};
    QStringList problems = ScreenTextAudit::missingGlyphs(view().contentItem());
    problems << ScreenTextAudit::clippedTexts(view().contentItem());
    return problems;
}

}  // namespace quillora::test
