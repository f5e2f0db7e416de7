// The rejected-model sheet over the home chain: its texts, icon colour and buttons.
#include <QCoreApplication>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

#include "core/services/llm/model_rejection_notifier.h"
#include "core/theme/app_theme.h"
#include "features/settings/widgets/model_rejected_listener_controller.h"
#include "support/qml_page_view.h"

namespace quillora::test {

namespace {

// Shows the sheet in a real window and sets it off as the app would: a rejection is published to
// the shared notifier, the controller hears of it, and the sheet opens. The tests then read the
// texts and colours and click the buttons. The controller is declared before the page, so it
// exists when the page receives its address and outlives the page that uses it.
class ModelRejectedSheetTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The controller is passed as a plain QObject pointer, the form in which QML can use its
        // properties and signals. A load error comes back as text and stops the test before it
        // looks for items.
        const QString error = page.show(QUrl(QStringLiteral("qrc:/features/settings/widgets/model_rejected_listener.qml")),
                                        {{"controller", QVariant::fromValue<QObject*>(&controller)}});
        ASSERT_TRUE(error.isEmpty()) << error.toStdString();
    }
    // Both texts are taken by value and moved on into the published rejection. An empty optional
    // means that no other model stepped in.
    void reject(std::optional<QString> replacement, QString message) {
        ModelRejectionNotifier::instance()->publish(
            ModelRejection{LLMProvider::groq, QStringLiteral("llama-old"), std::move(replacement), std::move(message)});
        // Lets queued signals reach the controller. The loop that follows waits at most 300 × 10
        // ms, three seconds, and does not fail by itself, so each test asserts sheetVisible()
        // afterwards.
        QCoreApplication::processEvents();
        // Fully open: the drawer has slid in and its buttons lie inside the window.
        for (int i = 0; i < 300 && !sheetVisible(); ++i) QTest::qWait(10);
    }
    // The body can be visible while the drawer is still sliding. Its position runs from 0, closed,
    // to 1, fully open, and a click made on the way could miss the button.
    bool sheetVisible() {
        QQuickItem* body = page.item("modelRejectedBody");
        QObject* sheet = page.view().rootObject()->findChild<QObject*>("modelRejectedSheet");
        return body && body->isVisible() && sheet && sheet->property("position").toDouble() >= 1.0;
    }
    // Maps the item's lower right corner to the scene and compares it with the window, here 600 by
    // 700. A button pushed out below or to the right could not be clicked.
    bool insideWindow(QQuickItem* item) {
        const QPointF bottom = item->mapToScene(QPointF(item->width(), item->height()));
        return item->isVisible() && bottom.y() <= page.view().height() && bottom.x() <= page.view().width();
    }
    // A missing item gives a text that no check expects, so the test fails with a readable message
    // instead of following a null pointer.
    QString text(const char* name) {
        QQuickItem* found = page.item(QString::fromLatin1(name));
        return found ? found->property("text").toString() : QStringLiteral("<missing>");
    }

    ModelRejectedListenerController controller;
    QmlPageView page{600, 700};
};

}  // namespace

TEST_F(ModelRejectedSheetTest, AFailedRequestShowsTheRedFailureSheetAndChooseModelLeadsToSettings) {
    // No replacement means the request itself failed, which is what selects the error colour and
    // the text about failures to come.
    reject(std::nullopt, QString());
    ASSERT_TRUE(sheetVisible());
    EXPECT_EQ(text("modelRejectedTitle"), "AI model was rejected");
    EXPECT_EQ(text("modelRejectedBody"),
              "Groq rejected the model \"llama-old\" — it no longer exists or your account has no access to it. "
              "Summaries, titles and rewrites will fail until you choose another model in Settings → AI.");
    EXPECT_EQ(page.item("modelRejectedIcon")->property("color").value<QColor>(), AppTheme::error());
    // The line for the provider's message exists even now; it is hidden and not left out.
    EXPECT_FALSE(page.item("modelRejectedMessage")->isVisible()) << "an empty message adds no line";

    // Has to exist before the click, or the signal would be missed.
    QSignalSpy settings(&controller, &ModelRejectedListenerController::openSettingsRequested);
    ASSERT_TRUE(insideWindow(page.item("modelRejectedChooseModel")));
    page.click(page.item("modelRejectedChooseModel"));
    ASSERT_EQ(settings.count(), 1);
    EXPECT_EQ(settings.first().first().toString(), "llm");
    // Asked for straight after the click: choosing a model ends the sheet's open state at once,
    // without waiting for the drawer.
    EXPECT_FALSE(controller.isSheetOpen());
}

TEST_F(ModelRejectedSheetTest, AReplacementShowsTheAmberSheetNamingBothModels) {
    // With a replacement the request still succeeded, so the sheet warns instead of reporting an
    // error, and the provider's own message is shown too.
    reject(QStringLiteral("llama-new"), QStringLiteral("The model `llama-old` has been decommissioned"));
    ASSERT_TRUE(sheetVisible());
    EXPECT_EQ(text("modelRejectedBody"),
              "Groq no longer accepts the model \"llama-old\". This time Quillora used \"llama-new\" instead. "
              "Choose a different model in Settings → AI so this doesn't happen again.");
    EXPECT_EQ(page.item("modelRejectedIcon")->property("color").value<QColor>(), AppTheme::warning());
    EXPECT_TRUE(page.item("modelRejectedMessage")->isVisible());
    // A long message from the provider is cut to three lines, so it cannot push the buttons out of
    // the window.
    EXPECT_EQ(page.item("modelRejectedMessage")->property("maximumLineCount").toInt(), 3);

    ASSERT_TRUE(insideWindow(page.item("modelRejectedClose")));
    page.click(page.item("modelRejectedClose"));
    // Closing takes a moment, so the state is polled for up to 200 × 10 ms, two seconds.
    for (int i = 0; i < 200 && controller.isSheetOpen(); ++i) QTest::qWait(10);
    EXPECT_FALSE(controller.isSheetOpen()) << "closing the sheet ends the wait";
}

}  // namespace quillora::test
