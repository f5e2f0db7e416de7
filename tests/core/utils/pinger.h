#pragma once

#include <QObject>

namespace quillora::test {

// A sender for the signal waits' tests.
class Pinger : public QObject {
    Q_OBJECT
signals:
    void pinged(int value);
    void moved(int from, const QString& to);
};

}  // namespace quillora::test
