// `cmake --install` into a fresh prefix, looked at as a desktop would: the desktop entry is
// valid and names the installed program, the icon is in the icon theme, and the installed
// program starts from there with its data folder, showing a window of the entry's class with
// an icon.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

namespace quillora::test {
namespace {

// A code of -1 means that the program gave no exit code of its own: it did not start, ran out of
// time or crashed.
struct Ran {
    int code = -1;
    QString output;
};

// Standard output and errors are read as one text, so a failure message can show both. Trimming
// removes the final line break, which lets callers compare the whole output with an exact string.
// After a timeout the process is killed when the QProcess object is destroyed.
Ran run(const QString& program, const QStringList& arguments, int timeoutMs = 120000) {
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, arguments);
    if (!process.waitForFinished(timeoutMs)) return {-1, QStringLiteral("did not finish")};
    return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
            QString::fromUtf8(process.readAll()).trimmed()};
}

QString entryValue(const QString& entry, const QString& key) {
    // The key must open the line and be followed directly by the equals sign, so Exec does not
    // match a TryExec line. For Icon=quillora the key has 4 characters and the value starts at
    // position 5. The first match in the file wins, whatever its group, and a missing key gives an
    // empty string.
    for (const QString& line : entry.split(QLatin1Char('\n')))
        if (line.startsWith(key + QLatin1Char('='))) return line.mid(key.size() + 1);
    return {};
}

class InstallTest : public ::testing::Test {
protected:
    // Installing once serves the whole suite, so the tests share one prefix and should leave it
    // unchanged. The outcome is only stored here; SetUp checks it before each test and shows the
    // output of cmake if it failed.
    static void SetUpTestSuite() {
        prefix = new QTemporaryDir(QDir::tempPath() + QStringLiteral("/quillora-prefix-XXXXXX"));
        installed = new Ran(run(QStringLiteral("cmake"), {QStringLiteral("--install"),
                                                          QDir::cleanPath(QStringLiteral(QUILLORA_BIN_DIR "/..")),
                                                          QStringLiteral("--prefix"), prefix->path()}));
    }
    static void TearDownTestSuite() {
        delete installed;
        // Deleting the QTemporaryDir also removes the installed tree from the disk.
        delete prefix;
    }
    void SetUp() override { ASSERT_EQ(installed->code, 0) << installed->output.toStdString(); }

    static QString at(const QString& relative) { return prefix->filePath(relative); }
    static QString entry() {
        QFile file(at(QStringLiteral("share/applications/quillora.desktop")));
        // An entry that cannot be read gives an empty text, so each value looked up in it is empty
        // and fails its comparison.
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }

    static inline QTemporaryDir* prefix = nullptr;
    static inline Ran* installed = nullptr;
};

TEST_F(InstallTest, TheProgramItsDataFolderAndItsIconAreInTheirPlaces) {
    const QFileInfo link(at(QStringLiteral("bin/quillora")));
    ASSERT_TRUE(link.exists());
    // bin/quillora may be a symbolic link, so the data folder is looked for beside the file it
    // resolves to, not beside the link.
    const QFileInfo program(link.canonicalFilePath());
    EXPECT_TRUE(program.isExecutable());
    // Both sides are canonical, because the temporary folder may itself be reached through a link.
    // A link leading out of the prefix, for example back into the build folder, fails here.
    EXPECT_TRUE(program.absolutePath().startsWith(QFileInfo(prefix->path()).canonicalFilePath()));
    const QDir data(program.absolutePath() + QStringLiteral("/data"));
    for (const char* file : {"libapp.so", "assets/desktop/icon_ready.ico", "assets/desktop/icon_recording.ico",
                             "assets/desktop/icon_processing.ico", "assets/desktop/notification.wav"})
        EXPECT_TRUE(QFileInfo(data.filePath(QString::fromLatin1(file))).isFile()) << file;
    EXPECT_GT(QFileInfo(data.filePath(QStringLiteral("libapp.so"))).size(), 0);
    for (const char* size : {"16x16", "32x32", "48x48", "64x64"})
        EXPECT_TRUE(QFileInfo(at(QStringLiteral("share/icons/hicolor/%1/apps/quillora.png").arg(QString::fromLatin1(size))))
                        .isFile())
            << size;
}

TEST_F(InstallTest, TheDesktopEntryIsValidAndNamesTheInstalledProgramAndIcon) {
    const Ran validated = run(QStringLiteral("desktop-file-validate"), {at(QStringLiteral("share/applications/quillora.desktop"))});
    EXPECT_EQ(validated.code, 0) << validated.output.toStdString();
    // The validator can print warnings and still exit with 0, so its output has to be empty too.
    EXPECT_TRUE(validated.output.isEmpty()) << validated.output.toStdString();

    const QString text = entry();
    // The command is the absolute path under the prefix chosen at install time, in double quotes,
    // which keep a path with spaces together as one argument.
    EXPECT_EQ(entryValue(text, QStringLiteral("Exec")), QLatin1Char('"') + at(QStringLiteral("bin/quillora")) + QLatin1Char('"'));
    EXPECT_EQ(entryValue(text, QStringLiteral("Icon")), QStringLiteral("quillora"));
    EXPECT_EQ(entryValue(text, QStringLiteral("StartupWMClass")), QStringLiteral("quillora"));
    EXPECT_EQ(entryValue(text, QStringLiteral("Type")), QStringLiteral("Application"));
}

TEST_F(InstallTest, TheInstalledProgramStartsWithAWindowOfTheEntrysClassAndAnIcon) {
    ASSERT_FALSE(qEnvironmentVariableIsEmpty("DISPLAY")) << "needs the X server of scripts/test";
    QTemporaryDir runtime(QDir::tempPath() + QStringLiteral("/runtime-XXXXXX"));
    // The XDG base directory specification requires the runtime folder to be accessible to its
    // owner only.
    QFile::setPermissions(runtime.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime.path());
    // An inherited platform such as offscreen would keep the window away from the X server, where
    // the tools below look for it.
    environment.remove(QStringLiteral("QT_QPA_PLATFORM"));
    // The start-up error screen: the window is the runner's own, filled by the installed library.
    environment.insert(QStringLiteral("QUILLORA_TEST_FAIL_BOOTSTRAP"), QStringLiteral("1"));
    QProcess program;
    program.setProcessEnvironment(environment);
    program.setProcessChannelMode(QProcess::MergedChannels);
    program.start(at(QStringLiteral("bin/quillora")), {});
    ASSERT_TRUE(program.waitForStarted(10000));

    QString window;
    // Each round takes the first window found and asks whether it is viewable, since a window can
    // exist before it is mapped. An ended program stops the wait as well, instead of using up the
    // 30 seconds; the two asserts that follow tell that case from a real window.
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            const Ran found = run(QStringLiteral("xdotool"), {QStringLiteral("search"), QStringLiteral("--pid"),
                                                              QString::number(program.processId()),
                                                              QStringLiteral("--name"), QStringLiteral("^quillora$")});
            window = found.output.section(QLatin1Char('\n'), 0, 0);
            return program.state() != QProcess::Running ||
                   (!window.isEmpty() && run(QStringLiteral("xwininfo"), {QStringLiteral("-id"), window})
                                             .output.contains(QStringLiteral("IsViewable")));
        },
        30000)) << "no window of the program became viewable";
    ASSERT_EQ(program.state(), QProcess::Running) << program.readAll().toStdString();
    ASSERT_FALSE(window.isEmpty()) << program.readAll().toStdString();

    const Ran wmClass = run(QStringLiteral("xprop"), {QStringLiteral("-id"), window, QStringLiteral("WM_CLASS")});
    // WM_CLASS holds an instance name and a class name, and both must be quillora for the desktop
    // to match the window with its entry.
    EXPECT_EQ(wmClass.output, QStringLiteral("WM_CLASS(STRING) = \"quillora\", \"quillora\"")) << "the entry's StartupWMClass";
    const Ran icon = run(QStringLiteral("xprop"), {QStringLiteral("-id"), window, QStringLiteral("_NET_WM_ICON")});
    // Only the beginning is compared, as the rest is image data; a window without the property
    // gives a different text. The failure message is cut to 200 characters for the same reason.
    EXPECT_TRUE(icon.output.startsWith(QStringLiteral("_NET_WM_ICON(CARDINAL) = "))) << icon.output.left(200).toStdString();
    program.kill();
    // Waits for the killed program to be gone before its runtime folder is removed at the end of
    // the test.
    program.waitForFinished(5000);
}

}  // namespace
}  // namespace quillora::test
