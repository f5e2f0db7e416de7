/*
 * Supplies the colours, sizes and font families that the interface draws with, and holds no state
 * of its own. Static getters build each value on request, so C++ code such as the render thread's
 * font warm-up calls them without an instance. QML reads the same getters through constant
 * properties of a singleton, which exists for QML only after registerQmlType has run. Since the
 * properties have no change signal, a value must stay the same for the whole run.
 */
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
    // Colours that carry a meaning across screens.
    Q_PROPERTY(QColor success READ success CONSTANT)
    Q_PROPERTY(QColor warning READ warning CONSTANT)
    Q_PROPERTY(QColor rewrite READ rewrite CONSTANT)
    Q_PROPERTY(QColor recording READ recording CONSTANT)
    Q_PROPERTY(QColor card READ card CONSTANT)
    Q_PROPERTY(QColor sheet READ sheet CONSTANT)
    Q_PROPERTY(QColor field READ field CONSTANT)
    Q_PROPERTY(QColor textPrimary READ textPrimary CONSTANT)
    Q_PROPERTY(QColor textSecondary READ textSecondary CONSTANT)
    Q_PROPERTY(QColor textMuted READ textMuted CONSTANT)
    Q_PROPERTY(QColor divider READ divider CONSTANT)
    Q_PROPERTY(QColor scrim READ scrim CONSTANT)
    Q_PROPERTY(QColor transparent READ transparent CONSTANT)
    // The size scale the screens share where nothing more specific is asked for.
    Q_PROPERTY(int spacingXs READ spacingXs CONSTANT)
    Q_PROPERTY(int spacingS READ spacingS CONSTANT)
    Q_PROPERTY(int spacingM READ spacingM CONSTANT)
    Q_PROPERTY(int spacingL READ spacingL CONSTANT)
    Q_PROPERTY(int spacingXl READ spacingXl CONSTANT)
    Q_PROPERTY(int radiusCard READ radiusCard CONSTANT)
    Q_PROPERTY(int radiusField READ radiusField CONSTANT)
    Q_PROPERTY(int radiusSheet READ radiusSheet CONSTANT)
    Q_PROPERTY(int fontTitle READ fontTitle CONSTANT)
    Q_PROPERTY(int fontHeading READ fontHeading CONSTANT)
    Q_PROPERTY(int fontBody READ fontBody CONSTANT)
    Q_PROPERTY(int fontCaption READ fontCaption CONSTANT)
    Q_PROPERTY(int iconSize READ iconSize CONSTANT)
    Q_PROPERTY(int iconSizeDense READ iconSizeDense CONSTANT)
    // The height of the window's own title bar, which popups on the overlay keep clear of.
    Q_PROPERTY(int titleBarHeight READ titleBarHeight CONSTANT)
    Q_PROPERTY(QString iconFont READ iconFont CONSTANT)
    Q_PROPERTY(QString emojiFont READ emojiFont CONSTANT)

public:
    // A glow described by its colour, blur and spread. glowShadow fills it by position, so the
    // order of the fields must stay colour, blur radius, spread.
    struct Shadow {
        QColor color;
        double blurRadius = 0;
        double spread = 0;
    };

    // The hex values here read as alpha, red, green, blue: 0xFF0A0A1A is opaque with red 10, green
    // 10 and blue 26. fromRgba is needed because fromRgb ignores the alpha byte, which would make
    // the translucent colours below opaque.
    static QColor screenBackground() { return QColor::fromRgba(0xFF0A0A1A); }
    static QColor primary() { return QColor::fromRgba(0xFF00D4FF); }
    static QColor secondary() { return QColor::fromRgba(0xFFBF5AF2); }
    static QColor error() { return QColor::fromRgba(0xFFFF3B30); }
    static QColor surface() { return QColor::fromRgba(0xFF1A1A2E); }
    static QColor background() { return QColor::fromRgba(0xFF121212); }
    // The "on" colours are for content drawn over the colour they are named after: black over the
    // bright ones, white over the dark surface and background.
    static QColor onPrimary() { return Qt::black; }
    static QColor onSecondary() { return Qt::black; }
    static QColor onError() { return Qt::black; }
    static QColor onSurface() { return Qt::white; }
    static QColor onBackground() { return Qt::white; }
    // Same value as screenBackground, but written out separately, so changing one leaves the other
    // as it is.
    static QColor appBarBackground() { return QColor::fromRgba(0xFF0A0A1A); }
    // Repeats the value of primary; a new primary has to be entered here too if the two are to
    // match.
    static QColor snackBarBackground() { return QColor::fromRgba(0xFF00D4FF); }
    static QColor snackBarText() { return Qt::white; }
    // Runs from the surface colour to the screen background colour, so an idle button blends into
    // the dark theme.
    static QList<QColor> idleGradient() { return {QColor::fromRgba(0xFF1A1A2E), QColor::fromRgba(0xFF0A0A1A)}; }
    static QList<QColor> recordingGradient() {
        // Starts at the same red as error and recording and darkens to a deep red.
        return {QColor::fromRgba(0xFFFF3B30), QColor::fromRgba(0xFF8B0000)};
    }
    static QColor success() { return QColor::fromRgba(0xFF30D158); }
    static QColor warning() { return QColor::fromRgba(0xFFFF9500); }
    // Equal to secondary today, yet a separate entry, so this meaning can be recoloured without
    // touching the other uses of secondary.
    static QColor rewrite() { return QColor::fromRgba(0xFFBF5AF2); }
    static QColor recording() { return QColor::fromRgba(0xFFFF3B30); }
    static QColor card() { return QColor::fromRgba(0xFF16162A); }
    static QColor sheet() { return QColor::fromRgba(0xFF1A1A2E); }
    static QColor field() { return QColor::fromRgba(0xFF24243A); }
    static QColor textPrimary() { return Qt::white; }
    // 0xB3 is 179 of 255, about 70 %. Being translucent white rather than a fixed grey, the text
    // takes on some of whatever lies behind it.
    static QColor textSecondary() { return QColor::fromRgba(0xB3FFFFFF); }  // 70 %
    static QColor textMuted() { return QColor::fromRgba(0x99FFFFFF); }      // 60 %
    // White at 0x1F, 31 of 255 or about 12 %, so the line stays faint on the card, sheet and field
    // colours alike.
    static QColor divider() { return QColor::fromRgba(0x1FFFFFFF); }
    // Black at 0x99, 153 of 255 or 60 %, which darkens what lies beneath without hiding it.
    static QColor scrim() { return QColor::fromRgba(0x99000000); }
    static QColor transparent() { return QColor::fromRgba(0x00000000); }

    static int spacingXs() { return 4; }
    static int spacingS() { return 8; }
    static int spacingM() { return 12; }
    static int spacingL() { return 16; }
    static int spacingXl() { return 24; }
    static int radiusCard() { return 12; }
    static int radiusField() { return 8; }
    static int radiusSheet() { return 20; }
    // RenderThreadFonts uses the font sizes as pixel sizes, not points, and reads them from here,
    // so a changed size is warmed up without an edit there. A size added to this scale has to be
    // added to its list as well.
    static int fontTitle() { return 22; }
    static int fontHeading() { return 16; }
    static int fontBody() { return 14; }
    static int fontCaption() { return 12; }
    static int iconSize() { return 24; }
    static int iconSizeDense() { return 20; }
    static int titleBarHeight() { return 40; }
    // A font family name, matched against the installed fonts; with no such family Qt substitutes
    // another, and icons would not show as intended. RenderThreadFonts loads this family ahead of
    // the first frame, but not the emoji one.
    static QString iconFont() { return QStringLiteral("Material Icons"); }
    static QString emojiFont() { return QStringLiteral("Noto Color Emoji"); }

    // `color` with its opacity replaced by `alpha` (0 to 1), for tints and faint borders.
    Q_INVOKABLE static QColor alpha(const QColor& color, double alpha);

    // The record button's glow: `color` at 40 % opacity, blur radius 30.
    static Shadow glowShadow(const QColor& color, double spread);
    // Shadow is a plain struct that QML cannot read, so only its colour is handed over. The spread
    // of 0 has no effect on that colour.
    Q_INVOKABLE QColor glowColor(const QColor& color) const { return glowShadow(color, 0).color; }

    // Registers the singleton for QML (idempotent).
    static void registerQmlType();
};

}  // namespace quillora
