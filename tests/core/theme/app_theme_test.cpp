/*
 * Checks the glow built from the primary colour, then reads theme colours and key strings through
 * an inline QML object and compares them with fixed values.
 */
#include "core/theme/app_theme.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <gtest/gtest.h>

#include "core/testing/app_keys.h"

using quillora::AppKeys;
using quillora::AppTheme;

namespace {

TEST(AppTheme, GlowIsTheColourAtFortyPercent) {
    const auto glow = AppTheme::glowShadow(AppTheme::primary(), 4);
    // QColor::rgb() gives an opaque value whatever the alpha, so this compares the colour channels
    // alone; the alpha is checked apart, with a tolerance because it is stored rounded.
    EXPECT_EQ(glow.color.rgb(), QColor::fromRgba(0xFF00D4FF).rgb());
    EXPECT_NEAR(glow.color.alphaF(), 0.4, 0.01);
    EXPECT_EQ(glow.blurRadius, 30.0);
    EXPECT_EQ(glow.spread, 4.0);
}

TEST(AppTheme, ThemeAndKeysReadTheSameInQml) {
    // Both registrations come before the QML is compiled, or its import of Quillora and the two
    // names would not resolve.
    AppTheme::registerQmlType();
    AppKeys::registerQmlType();
    QQmlEngine engine;
    QQmlComponent component(&engine);
    component.setData(R"(
        import QtQuick
        import Quillora
        QtObject {
            property color primary: AppTheme.primary
            property color surface: AppTheme.surface
            property color recordingEnd: AppTheme.recordingGradient[1]
            property string card: AppKeys.noteCard("abc")
            property string del: AppKeys.noteDeleteButton
        })", QUrl());
    std::unique_ptr<QObject> object(component.create());
    // create() gives null when the QML has errors, and every check below reads through the
    // pointer.
    ASSERT_TRUE(object) << component.errorString().toStdString();
    EXPECT_EQ(object->property("primary").value<QColor>().rgba(), 0xFF00D4FFu);
    EXPECT_EQ(object->property("surface").value<QColor>().rgba(), 0xFF1A1A2Eu);
    EXPECT_EQ(object->property("recordingEnd").value<QColor>().rgba(), 0xFF8B0000u);
    EXPECT_EQ(object->property("card").toString(), QStringLiteral("note_card_abc"));
    EXPECT_EQ(object->property("del").toString(), QStringLiteral("note_delete_button"));
}

}  // namespace
