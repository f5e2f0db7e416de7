// The shared dialogs and the bottom sheet as a person at a keyboard meets them, with real
// key events on the window: the first field takes the typing when it opens, Tab moves the
// typing to the next field, Enter answers, and Esc closes the topmost popup only, after
// which the page below has the keyboard again.
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickStyle>
#include <QQuickView>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

#include "core/widgets/shared_widgets.h"
#include "l10n/l10n_scope.h"

namespace quillora::test {
namespace {

const bool kMaterialStyle = [] {
    QQuickStyle::setStyle(QStringLiteral("Material"));
    return true;
}();

// The page stands for a navigator's stack: Esc that reaches it would go back.
const char* const kPage = R"(
import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Quillora

Rectangle {
    id: page
    property int backs: 0
    color: AppTheme.screenBackground
    Material.theme: Material.Dark
    Item {
        objectName: "stack"
        anchors.fill: parent
        focus: true
        Keys.onEscapePressed: event => { page.backs += 1; event.accepted = true }
    }
    VaultPasswordDialog { objectName: "vault" }
    TextInputDialog { objectName: "textInput"; title: "Name" }
    ConfirmDialog { objectName: "confirm"; title: "Sure?" }
    BottomSheet {
        objectName: "sheet"
        title: "Sheet"
        TextField { objectName: "sheetFirst"; Layout.fillWidth: true }
        TextField { objectName: "sheetSecond"; Layout.fillWidth: true }
    }
}
)";

class DialogKeyboardTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_FALSE(qEnvironmentVariableIsEmpty("DISPLAY")) << "needs the X server of scripts/test";
        SharedWidgets::registerQmlTypes();
        scope_.attachTo(view_.engine());
        view_.setResizeMode(QQuickView::SizeRootObjectToView);
        view_.resize(900, 700);
        QQmlComponent component(view_.engine());
        component.setData(kPage, QUrl(QStringLiteral("qrc:/dialog_keyboard_test.qml")));
        QObject* object = component.create();
        ASSERT_TRUE(object) << component.errorString().toStdString();
        view_.setContent(QUrl(), &component, object);
        view_.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&view_));
        view_.requestActivate();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&view_));
        find<QQuickItem>("stack")->forceActiveFocus();
    }
    template <class T = QObject>
    T* find(const char* name) { return view_.rootObject()->findChild<T*>(QString::fromLatin1(name)); }
    int backs() { return view_.rootObject()->property("backs").toInt(); }
    bool opened(QObject* popup) { return QTest::qWaitFor([&] { return popup->property("opened").toBool(); }, 3000); }
    bool closed(QObject* popup) { return QTest::qWaitFor([&] { return !popup->property("visible").toBool(); }, 3000); }
    void key(Qt::Key k) {
        QTest::keyClick(&view_, k);
        QTest::qWait(50);
    }
    // QTest::keyClicks takes widgets only; a window gets one key at a time.
    void type(const QString& text) {
        for (const QChar c : text) QTest::keyClick(&view_, c.toLatin1(), Qt::NoModifier, 5);
        QTest::qWait(50);
    }

    L10nScope scope_{QStringLiteral("en")};
    QQuickView view_;
};

// Each dialog of the same shape: opened, typed into field by field with Tab between, then
// answered with Enter (or, with nothing to answer, closed with Esc).
TEST_F(DialogKeyboardTest, TheTypingFollowsTheFocusFromTheFirstFieldAndEnterAnswers) {
    struct Case {
        const char* popup;
        const char* open;
        QVariant argument;
        QStringList fields;  // in Tab order
        QStringList typed;   // into each field
        const char* answer;  // the signal Enter gives, or none: Esc closes it
    };
    const Case cases[] = {
        {"vault", "ask", 0, {"vaultPassword", "vaultPasswordConfirm"}, {"secret1", "secret1"}, SIGNAL(finished(QString))},
        {"vault", "ask", 1, {"vaultPassword"}, {"secret1"}, SIGNAL(finished(QString))},
        {"vault", "ask", 2, {"vaultCurrentPassword", "vaultPassword", "vaultPasswordConfirm"},
         {"old", "secret2", "secret2"}, SIGNAL(finished(QString))},
        {"textInput", "ask", QString(), {"textInputDialogField"}, {"name"}, SIGNAL(submitted(QString))},
        {"confirm", "ask", QVariant(), {}, {}, SIGNAL(answered(bool))},
        {"sheet", "open", QVariant(), {"sheetFirst", "sheetSecond"}, {"one", "two"}, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.popup) + " " + c.argument.toString().toStdString());
        QObject* popup = find(c.popup);
        ASSERT_TRUE(popup);
        std::unique_ptr<QSignalSpy> answered(c.answer ? new QSignalSpy(popup, c.answer) : nullptr);
        if (c.argument.isValid()) QMetaObject::invokeMethod(popup, c.open, Q_ARG(QVariant, c.argument));
        else QMetaObject::invokeMethod(popup, c.open);
        ASSERT_TRUE(opened(popup));
        for (int i = 0; i < c.fields.size(); ++i) {
            auto* field = find<QQuickItem>(c.fields[i].toLatin1().constData());
            ASSERT_TRUE(field);
            EXPECT_TRUE(field->hasActiveFocus()) << "field " << i << " " << c.fields[i].toStdString();
            type(c.typed[i]);
            if (i + 1 < c.fields.size()) key(Qt::Key_Tab);
        }
        for (int i = 0; i < c.fields.size(); ++i)
            EXPECT_EQ(find(c.fields[i].toLatin1().constData())->property("text").toString().toStdString(), c.typed[i].toStdString()) << c.fields[i].toStdString();
        key(answered ? Qt::Key_Return : Qt::Key_Escape);
        ASSERT_TRUE(closed(popup));
        if (answered) { EXPECT_EQ(answered->count(), 1); }
        EXPECT_EQ(backs(), 0) << "the key went through to the page";
        // The page has the keyboard again.
        key(Qt::Key_Escape);
        EXPECT_EQ(backs(), 1);
        view_.rootObject()->setProperty("backs", 0);
    }
}

// A dialog over a sheet: Esc closes the dialog, the next Esc the sheet, and only the
// third reaches the page.
TEST_F(DialogKeyboardTest, EscClosesOnlyTheTopmostPopup) {
    QObject* sheet = find("sheet");
    QObject* dialog = find("textInput");
    QMetaObject::invokeMethod(sheet, "open");
    ASSERT_TRUE(opened(sheet));
    type("kept");
    QMetaObject::invokeMethod(dialog, "ask", Q_ARG(QVariant, QString()));
    ASSERT_TRUE(opened(dialog));
    key(Qt::Key_Escape);
    ASSERT_TRUE(closed(dialog));
    EXPECT_TRUE(sheet->property("visible").toBool());
    // The typing goes back to where it was in the sheet.
    type("!");
    EXPECT_EQ(find("sheetFirst")->property("text").toString().toStdString(), "kept!");
    key(Qt::Key_Escape);
    ASSERT_TRUE(closed(sheet));
    EXPECT_EQ(backs(), 0);
    key(Qt::Key_Escape);
    EXPECT_EQ(backs(), 1);
}

// Enter means the button that has the keyboard: Tab to "Cancel", Enter cancels.
TEST_F(DialogKeyboardTest, EnterOnAButtonWithTheKeyboardPressesThatButton) {
    QObject* dialog = find("confirm");
    QSignalSpy answered(dialog, SIGNAL(answered(bool)));
    QMetaObject::invokeMethod(dialog, "ask");
    ASSERT_TRUE(opened(dialog));
    key(Qt::Key_Tab);
    ASSERT_TRUE(find<QQuickItem>("confirmDialogCancel")->hasActiveFocus());
    key(Qt::Key_Return);
    ASSERT_TRUE(closed(dialog));
    ASSERT_EQ(answered.count(), 1);
    EXPECT_FALSE(answered[0][0].toBool());
}

}  // namespace
}  // namespace quillora::test
