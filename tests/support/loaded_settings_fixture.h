#pragma once

#include <QSignalSpy>
#include <QTest>

#include "core/services/settings/settings_test_fixture.h"
#include "features/settings/controllers/settings_controller.h"

namespace quillora::test {

// A settings controller over the test's store whose first load has finished, and the
// store's rows as the tests compare them.
class LoadedSettingsFixture : public SettingsTest {
protected:
    void SetUp() override {
        QSignalSpy loaded(&controller, &SettingsController::loadFinished);
        ASSERT_TRUE(loaded.wait(5000));
    }

    // A stored row's value, "<none>" when it is absent.
    QString row(const char* key) { return rawRow(QString::fromLatin1(key)).value_or(QStringLiteral("<none>")); }
    // Waits until a write in the background has stored `value`.
    void waitForRow(const char* key, const QString& value) {
        for (int i = 0; i < 200 && row(key) != value; ++i) QTest::qWait(10);
        EXPECT_EQ(row(key), value) << key;
    }

    SettingsController controller{*settings};
};

}  // namespace quillora::test
