#pragma once

#include <QByteArray>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace quillora::test {

// CTest runs the cases of a program as parallel processes on one X server; key presses of
// two cases at once would mix, so each case that types holds this lock of the display.
class XKeyboardLock {
public:
    XKeyboardLock() {
        const QByteArray path = "/tmp/quillora-keyboard-test" + qgetenv("DISPLAY").replace(':', '-') + ".lock";
        fd_ = ::open(path.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        if (fd_ >= 0) ::flock(fd_, LOCK_EX);
    }
    ~XKeyboardLock() {
        if (fd_ >= 0) ::close(fd_);
    }
    XKeyboardLock(const XKeyboardLock&) = delete;
    XKeyboardLock& operator=(const XKeyboardLock&) = delete;

private:
    int fd_ = -1;
};

}  // namespace quillora::test
