/*
 * Shares by placing content on the system clipboard: text as it is, files as a list of URLs with a
 * text form beside it. Both methods finish without suspending and ignore the subject, which a
 * clipboard has no place for.
 */
#include "core/helpers/clipboard_share_sheet.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QList>
#include <QMimeData>
#include <QUrl>
#include <stdexcept>

namespace quillora {

namespace {
// The cast gives null without an application object or with one that has no GUI, and
// QGuiApplication::clipboard() is then not called.
QClipboard& clipboard() {
    QClipboard* board = qobject_cast<QGuiApplication*>(QCoreApplication::instance()) ? QGuiApplication::clipboard()
                                                                                      : nullptr;
    if (!board) throw std::runtime_error("The clipboard is not available");
    return *board;
}
}  // namespace

QCoro::Task<void> ClipboardShareSheet::shareText(QString text, QString subject) {
    Q_UNUSED(subject);
    clipboard().setText(text);
    co_return;
}

QCoro::Task<void> ClipboardShareSheet::shareFiles(QStringList paths, QString subject) {
    Q_UNUSED(subject);
    auto* data = new QMimeData;
    QList<QUrl> urls;
    for (const QString& path : paths) urls.append(QUrl::fromLocalFile(path));
    data->setUrls(urls);
    data->setText(paths.join(QLatin1Char('\n')));
    // The clipboard takes ownership of data, so it must not be deleted here.
    clipboard().setMimeData(data);
    co_return;
}

}  // namespace quillora
