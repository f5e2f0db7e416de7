#pragma once

#include <QByteArray>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace quillora::test {

// CTest may run the cases of a program as parallel processes on one X server; key presses
// of two cases at once would mix, so each case holds this lock of the display.
class KeyboardLock {
public:
    KeyboardLock() {
        const QByteArray path = "/tmp/quillora-keyboard-test" + qgetenv("DISPLAY").replace(':', '-') + ".lock";
        fd_ = ::open(path.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        if (fd_ >= 0) ::flock(fd_, LOCK_EX);
    }
    ~KeyboardLock() {
        if (fd_ >= 0) ::close(fd_);
    }
    KeyboardLock(const KeyboardLock&) = delete;
    KeyboardLock& operator=(const KeyboardLock&) = delete;

private:
    int fd_ = -1;
};

}  // namespace quillora::test
