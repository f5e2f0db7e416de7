#pragma once

#include <QObject>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStringList>
#include <chrono>
#include <memory>
#include <optional>

namespace quillora::test {

// The real program (build/bin/quillora) run as a child, with the environment it is given,
// every line it prints kept with the time it arrived.
class QuilloraProcess : public QObject {
public:
    using Clock = std::chrono::steady_clock;
    struct Line {
        Clock::time_point at;
        QString text;
    };

    explicit QuilloraProcess(QProcessEnvironment environment);
    ~QuilloraProcess() override;

    bool start(const QStringList& arguments = {});
    // Waits (running the event loop) for a line containing `text`; the first such line.
    std::optional<Line> waitForLine(const QString& text, int timeoutMs);
    std::optional<Line> firstLine(const QString& text) const;
    int countLines(const QString& text) const;
    bool isRunning() const { return process_.state() == QProcess::Running; }
    qint64 processId() const { return process_.processId(); }
    // Asks the program to end, then ends it; the exit code, or none when it had to be killed.
    std::optional<int> stop();
    // Ends the program at once with SIGKILL, as a crash or a power cut would.
    void kill();
    // Every line printed so far, in the order of arrival.
    const QList<Line>& lines() const { return lines_; }
    // Everything printed so far, for failure messages.
    QString output() const;

private:
    void readFrom(QProcess::ProcessChannel channel);

    QProcess process_;
    QByteArray partial_[2];
    QList<Line> lines_;
};

}  // namespace quillora::test
