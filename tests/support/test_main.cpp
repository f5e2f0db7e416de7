// Test entry point shared by every test program: a private HOME and XDG folders per
// run, so no test reads or writes the developer's own settings, keyring or database,
// and a QApplication for the event loop that services and coroutines need.
#include <QApplication>
#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "support/postgres_backend.h"
#include "support/test_environment.h"

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    quillora::test::TestEnvironment env;
    // Run directly from a shell without an X server, a test still starts.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int result = RUN_ALL_TESTS();
    // The private PostgreSQL a test may have started goes with the program.
    quillora::test::PostgresBackend::stop();
    return result;
}
