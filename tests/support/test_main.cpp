// Test entry point shared by every test program: a private HOME and XDG folders per
// run, so no test reads or writes the developer's own settings, keyring or database,
// and a QApplication for the event loop that services and coroutines need.
#include <QApplication>
#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "support/test_environment.h"

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    quillora::test::TestEnvironment env;
    QApplication app(argc, argv);
    return RUN_ALL_TESTS();
}
