#pragma once

#include <QString>
#include <QTemporaryDir>

namespace quillora::test {

// Points HOME, XDG_* and TMPDIR into one temporary folder for the life of the object.
class TestEnvironment {
public:
    TestEnvironment();
    ~TestEnvironment();
    TestEnvironment(const TestEnvironment&) = delete;
    TestEnvironment& operator=(const TestEnvironment&) = delete;

    // The temporary home of this test program.
    static QString home();

private:
    QTemporaryDir root_;
};

}  // namespace quillora::test
