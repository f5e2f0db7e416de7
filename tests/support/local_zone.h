#pragma once

#include <QByteArray>
#include <QtGlobal>
#include <time.h>

namespace quillora::test {

// The process's local time zone set for one test, and the previous one back after it.
class LocalZone {
public:
    explicit LocalZone(const char* zone) : previous_(qgetenv("TZ")) {
        qputenv("TZ", zone);
        tzset();
    }
    ~LocalZone() {
        if (previous_.isNull())
            qunsetenv("TZ");
        else
            qputenv("TZ", previous_);
        tzset();
    }
    LocalZone(const LocalZone&) = delete;
    LocalZone& operator=(const LocalZone&) = delete;

private:
    QByteArray previous_;
};

}  // namespace quillora::test
