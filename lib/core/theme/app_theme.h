#pragma once

#include <QColor>
#include <QObject>
#include <QQmlEngine>

namespace quillora {

// The application's one (dark) theme and the record button's colours. QML sees it as
// the singleton `AppTheme` of the module "Quillora".
class AppTheme : public QObject {
    Q_OBJECT
    Q_PROPERTY(QColor screenBackground READ screenBackground CONSTANT)
    Q_PROPERTY(QColor primary READ primary CONSTANT)
    Q_PROPERTY(QColor secondary READ secondary CONSTANT)
    Q_PROPERTY(QColor error READ error CONSTANT)
    Q_PROPERTY(QColor surface READ surface CONSTANT)
    Q_PROPERTY(QColor background READ background CONSTANT)
    Q_PROPERTY(QColor onPrimary READ onPrimary CONSTANT)
    Q_PROPERTY(QColor onSecondary READ onSecondary CONSTANT)
    Q_PROPERTY(QColor onError READ onError CONSTANT)
    Q_PROPERTY(QColor onSurface READ onSurface CONSTANT)
    Q_PROPERTY(QColor onBackground READ onBackground CONSTANT)
    Q_PROPERTY(QColor appBarBackground READ appBarBackground CONSTANT)
    Q_PROPERTY(QColor snackBarBackground READ snackBarBackground CONSTANT)
    Q_PROPERTY(QColor snackBarText READ snackBarText CONSTANT)
    Q_PROPERTY(QList<QColor> idleGradient READ idleGradient CONSTANT)
    Q_PROPERTY(QList<QColor> recordingGradient READ recordingGradient CONSTANT)

public:
    struct Shadow {
        QColor color;
        double blurRadius = 0;
        double spread = 0;
    };

    static QColor screenBackground() { return QColor::fromRgba(0xFF0A0A1A); }
    static QColor primary() { return QColor::fromRgba(0xFF00D4FF); }
    static QColor secondary() { return QColor::fromRgba(0xFFBF5AF2); }
    static QColor error() { return QColor::fromRgba(0xFFFF3B30); }
    static QColor surface() { return QColor::fromRgba(0xFF1A1A2E); }
    static QColor background() { return QColor::fromRgba(0xFF121212); }
    static QColor onPrimary() { return Qt::black; }
    static QColor onSecondary() { return Qt::black; }
    static QColor onError() { return Qt::black; }
    static QColor onSurface() { return Qt::white; }
    static QColor onBackground() { return Qt::white; }
    static QColor appBarBackground() { return QColor::fromRgba(0xFF0A0A1A); }
    static QColor snackBarBackground() { return QColor::fromRgba(0xFF00D4FF); }
    static QColor snackBarText() { return Qt::white; }
    static QList<QColor> idleGradient() { return {QColor::fromRgba(0xFF1A1A2E), QColor::fromRgba(0xFF0A0A1A)}; }
    static QList<QColor> recordingGradient() {
        return {QColor::fromRgba(0xFFFF3B30), QColor::fromRgba(0xFF8B0000)};
    }
    // The record button's glow: `color` at 40 % opacity, blur radius 30.
    static Shadow glowShadow(const QColor& color, double spread);
    Q_INVOKABLE QColor glowColor(const QColor& color) const { return glowShadow(color, 0).color; }

    // Registers the singleton for QML (idempotent).
    static void registerQmlType();
};

}  // namespace quillora
