/*
 * Creates private folders under one temporary root and points the process environment at them. It
 * must be constructed before code that reads these variables, and home() is empty until then.
 */
#include "support/test_environment.h"

#include <QDir>
#include <QFile>
#include <cstdlib>

namespace quillora::test {

namespace {
QString g_home;

void setPath(const char* name, const QString& path) {
    QDir().mkpath(path);
    // Owner-only access, which the XDG specification demands of the runtime folder.
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    setenv(name, QFile::encodeName(path).constData(), 1);
}
}  // namespace

// The root is made while TMPDIR still has its outside value; only later temporary files land
// inside it.
TestEnvironment::TestEnvironment() : root_(QDir::tempPath() + QStringLiteral("/quillora-test-XXXXXX")) {
    const QString base = root_.path();
    g_home = base + QStringLiteral("/home");
    setPath("HOME", g_home);
    setPath("XDG_CONFIG_HOME", g_home + QStringLiteral("/.config"));
    setPath("XDG_DATA_HOME", g_home + QStringLiteral("/.local/share"));
    setPath("XDG_CACHE_HOME", g_home + QStringLiteral("/.cache"));
    setPath("XDG_STATE_HOME", g_home + QStringLiteral("/.local/state"));
    setPath("XDG_RUNTIME_DIR", base + QStringLiteral("/runtime"));
    setPath("TMPDIR", base + QStringLiteral("/tmp"));
}

TestEnvironment::~TestEnvironment() = default;

QString TestEnvironment::home() { return g_home; }

}  // namespace quillora::test
