/*
 * Builds the tip rows from the platform's features and registers the type through which QML reads
 * them. The rows carry keys, so the view has to look up the texts itself.
 */
#include "features/home/widgets/empty_state_tips.h"

#include <QQmlEngine>
#include <QVariantMap>

namespace quillora {

namespace {
QVariantMap tip(const QString& icon, const QString& headingKey, const QString& bodyKey) {
    return {{QStringLiteral("icon"), icon}, {QStringLiteral("headingKey"), headingKey}, {QStringLiteral("bodyKey"), bodyKey}};
}
}  // namespace

QVariantList EmptyStateTips::rowsFor(const PlatformFeatures& features) {
    // The recording tip depends on no feature, so the result has one row at least and, with both
    // features, three.
    QVariantList rows{tip(QStringLiteral("lightbulb"), QStringLiteral("emptyStateTipRecord"),
                          QStringLiteral("emptyStateTipRecordDesc"))};
    if (features.floatingBubble)
        rows << tip(QStringLiteral("bubble_chart"), QStringLiteral("emptyStateTipBubble"),
                    QStringLiteral("emptyStateTipBubbleDesc"));
    if (features.shareIntoApp)
        rows << tip(QStringLiteral("share"), QStringLiteral("emptyStateTipImport"), QStringLiteral("emptyStateTipImportDesc"));
    return rows;
}

void EmptyStateTips::registerQmlType() {
    // A function-local static is initialised once, so repeated calls register the type a single
    // time.
    static const bool registered = [] {
        // The QML engine owns the object this factory returns.
        qmlRegisterSingletonType<EmptyStateTips>("Quillora", 1, 0, "EmptyStateTips",
                                                 [](QQmlEngine*, QJSEngine*) -> QObject* { return new EmptyStateTips; });
        return true;
    }();
    Q_UNUSED(registered);
}

}  // namespace quillora
