/*
 * Runs the program as a child process and turns its two output streams into one list of lines,
 * each stamped with the time it was read. Searches and waits work on that list, which grows as Qt
 * signals new output, so waitForLine() keeps the event loop turning meanwhile.
 */
#include "support/dictation/quillora_process.h"

#include <QTest>

namespace quillora::test {

QuilloraProcess::QuilloraProcess(QProcessEnvironment environment) {
    // The runner needs the X server; the offscreen platform of logic tests must not leak in.
    environment.remove(QStringLiteral("QT_QPA_PLATFORM"));
    process_.setProcessEnvironment(environment);
    QObject::connect(&process_, &QProcess::readyReadStandardOutput, this,
                     [this] { readFrom(QProcess::StandardOutput); });
    QObject::connect(&process_, &QProcess::readyReadStandardError, this,
                     [this] { readFrom(QProcess::StandardError); });
}

QuilloraProcess::~QuilloraProcess() { stop(); }

bool QuilloraProcess::start(const QStringList& arguments) {
    process_.start(QStringLiteral(QUILLORA_BIN_DIR "/quillora"), arguments);
    return process_.waitForStarted(10000);
}

void QuilloraProcess::readFrom(QProcess::ProcessChannel channel) {
    process_.setReadChannel(channel);
    // Each stream keeps its own unfinished line, so half a line of one is not joined to text of
    // the other.
    QByteArray& partial = partial_[channel == QProcess::StandardOutput ? 0 : 1];
    partial += process_.readAll();
    const auto now = Clock::now();
    qsizetype end;
    // A read can end mid-line: "one\ntw" adds "one" and keeps "tw", and a following "o\n"
    // completes "two". Decoding whole lines keeps split UTF-8 characters intact.
    while ((end = partial.indexOf('\n')) >= 0) {
        lines_.append({now, QString::fromUtf8(partial.left(end))});
        partial.remove(0, end + 1);
    }
}

std::optional<QuilloraProcess::Line> QuilloraProcess::firstLine(const QString& text) const {
    for (const Line& line : lines_)
        if (line.text.contains(text)) return line;
    return std::nullopt;
}

int QuilloraProcess::countLines(const QString& text) const {
    int n = 0;
    for (const Line& line : lines_) n += line.text.contains(text) ? 1 : 0;
    return n;
}

std::optional<QuilloraProcess::Line> QuilloraProcess::waitForLine(const QString& text, int timeoutMs) {
    // A line already collected ends the wait at once, and so does the program's exit; the search
    // after it tells the two apart.
    if (!QTest::qWaitFor([&] { return firstLine(text).has_value() || !isRunning(); }, timeoutMs)) return std::nullopt;
    return firstLine(text);
}

// Gives the exit code only for a normal exit within 5 seconds of the terminate request; a program
// not running, crashed or killed gives none.
std::optional<int> QuilloraProcess::stop() {
    if (process_.state() == QProcess::NotRunning) return std::nullopt;
    process_.terminate();
    if (process_.waitForFinished(5000) && process_.exitStatus() == QProcess::NormalExit) return process_.exitCode();
    process_.kill();
    process_.waitForFinished(5000);
    return std::nullopt;
}

void QuilloraProcess::kill() {
    if (process_.state() == QProcess::NotRunning) return;
    process_.kill();
    process_.waitForFinished(5000);
}

QString QuilloraProcess::output() const {
    QStringList texts;
    for (const Line& line : lines_) texts << line.text;
    return texts.join(QLatin1Char('\n'));
}

}  // namespace quillora::test
