// The real credential store path. Each test runs this program again as a child: once
// inside a private D-Bus session with an unlocked gnome-keyring, once with a session
// bus that does not exist. The developer's own keyring is never touched.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include "core/services/security/device_secret_store.h"
#include "core/services/security/keychain_secure_storage.h"
#include "fakes/in_memory_preferences_store.h"
#include "support/await_task.h"

namespace quillora::test {

namespace {

// Environment variable that tells a run which role it has. It is not set in a normal run, so each
// test first takes the parent branch and starts itself again.
const char* childMode = "QUILLORA_KEYCHAIN_CHILD";
const QString service = QStringLiteral("com.quillora.test");

bool inChild(const char* mode) { return qEnvironmentVariable(childMode) == QLatin1String(mode); }

// Runs `testName` of this program as a child and reports its outcome here.
void runChild(const QString& testName, const char* mode, bool withKeyring) {
    QProcess child;
    // The child starts from the full environment, so PATH and library settings still work, and
    // only the entries below differ.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QString::fromLatin1(childMode), QString::fromLatin1(mode));
    const QString self = QCoreApplication::applicationFilePath();
    // The full test name selects exactly one test, which the check for one passed test at the end
    // relies on.
    const QString filter = QStringLiteral("--gtest_filter=") + testName;
    if (withKeyring) {
        for (const char* tool : {"dbus-run-session", "gnome-keyring-daemon"}) {
            if (QStandardPaths::findExecutable(QString::fromLatin1(tool)).isEmpty())
                GTEST_SKIP() << tool << " is not installed; the real keyring path is not exercised";
        }
        child.setProgram(QStringLiteral("dbus-run-session"));
        // After "sh -c script" the next arguments become $0 and $1, here the program path and the
        // filter, so neither needs quoting inside the script. The daemon reads the password from
        // its input and prints variables that eval takes over; exec then replaces the shell with
        // the test program.
        child.setArguments({QStringLiteral("--"), QStringLiteral("sh"), QStringLiteral("-c"),
                            QStringLiteral("eval $(printf pw | gnome-keyring-daemon --unlock --components=secrets) "
                                           "&& exec \"$0\" \"$1\""),
                            self, filter});
    } else {
        // An address without a listener keeps the child from reaching the session bus of the
        // desktop it was started from.
        env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), QStringLiteral("unix:path=/nonexistent/quillora-bus"));
        child.setProgram(self);
        child.setArguments({filter});
    }
    child.setProcessEnvironment(env);
    // Joins standard error to standard output, so the failure texts below show the child's
    // complete output.
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start();
    // The fatal checks and GTEST_SKIP leave only this function, which therefore has to return
    // void; the calling tests return right after it.
    ASSERT_TRUE(child.waitForStarted(10000)) << child.errorString().toStdString();
    ASSERT_TRUE(child.waitForFinished(120000)) << "the child did not finish";
    const QString output = QString::fromUtf8(child.readAll());
    // This comes before the other checks because a skipped test also exits with 0 but is not
    // counted as passed.
    if (output.contains(QStringLiteral("[  SKIPPED ]")))
        GTEST_SKIP() << "skipped in the child:\n" << output.toStdString();
    EXPECT_EQ(child.exitCode(), 0) << output.toStdString();
    // The exit code alone is not enough: a filter that matches no test normally ends with 0 as
    // well. A test renamed without its string in runChild is caught here.
    EXPECT_TRUE(output.contains(QStringLiteral("[  PASSED  ] 1 test."))) << output.toStdString();
}

}  // namespace

TEST(KeychainSecureStorage, KeepsSecretsInAPrivateKeyring) {
    if (!inChild("keyring")) {
        runChild(QStringLiteral("KeychainSecureStorage.KeepsSecretsInAPrivateKeyring"), "keyring", true);
        return;
    }
    KeychainSecureStorage storage(service);
    try {
        // Doubles as a probe: a working keyring answers that the entry is missing, while an error
        // means there is no usable keyring and the test is skipped.
        EXPECT_EQ(awaitTask(storage.read(QStringLiteral("missing"))), std::nullopt);
    } catch (const SecureStorageError& e) {
        GTEST_SKIP() << "the private keyring did not answer: " << e.what();
    }
    awaitTask(storage.write(QStringLiteral("entry"), QStringLiteral("first")));
    // Writing an existing name replaces its value instead of failing or adding a second entry.
    awaitTask(storage.write(QStringLiteral("entry"), QStringLiteral("second")));
    EXPECT_EQ(awaitTask(storage.read(QStringLiteral("entry"))), QStringLiteral("second"));
    awaitTask(storage.remove(QStringLiteral("entry")));
    // The second removal finds nothing and still must not throw.
    awaitTask(storage.remove(QStringLiteral("entry")));
    EXPECT_EQ(awaitTask(storage.read(QStringLiteral("entry"))), std::nullopt);

    // The device secret lands in the keyring, never in a file, and is found again.
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("device_secret"));
    auto preferences = std::make_shared<InMemoryPreferencesStore>();
    auto real = std::make_shared<KeychainSecureStorage>(service);
    const QString secret = awaitTask(DeviceSecretStore(real, preferences, file).loadOrCreate());
    // A new store object holds no secret yet, so an equal result has to come out of the keyring.
    EXPECT_EQ(awaitTask(DeviceSecretStore(real, preferences, file).loadOrCreate()), secret);
    EXPECT_EQ(awaitTask(real->read(DeviceSecretStore::secretKey)), secret);
    EXPECT_FALSE(QFile::exists(file));
}

TEST(KeychainSecureStorage, WithoutASecretServiceItReportsUnavailableAndTheFileIsUsed) {
    if (!inChild("nobus")) {
        runChild(QStringLiteral("KeychainSecureStorage.WithoutASecretServiceItReportsUnavailableAndTheFileIsUsed"),
                 "nobus", false);
        return;
    }
    KeychainSecureStorage storage(service);
    try {
        awaitTask(storage.read(QStringLiteral("entry")));
        FAIL() << "a read without a secret service succeeded";
    } catch (const SecureStorageError& e) {
        // It is not enough that an error is thrown: unavailable() separates a missing service from
        // a refused operation, and the fallback to the file is meant for the first only.
        EXPECT_TRUE(e.unavailable()) << e.what();
    }
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("device_secret"));
    // With empty preferences and no service, the store has to generate a secret and put it in the
    // file.
    const QString secret = awaitTask(DeviceSecretStore(std::make_shared<KeychainSecureStorage>(service),
                                                       std::make_shared<InMemoryPreferencesStore>(), file)
                                         .loadOrCreate());
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(QString::fromUtf8(f.readAll()), secret);
}

}  // namespace quillora::test
