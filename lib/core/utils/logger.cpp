#include "core/utils/logger.h"

#include <QDateTime>
#include <QMutex>
#include <QRegularExpression>
#include <cstdio>

namespace quillora {

namespace {

QMutex g_printerMutex;

void printToStderr(const QString& line) {
    const QByteArray bytes = line.toUtf8();
    std::fwrite(bytes.constData(), 1, static_cast<size_t>(bytes.size()), stderr);
    std::fputc('\n', stderr);
    std::fflush(stderr);
}

Logger::Printer& installedPrinter() {
    static Logger::Printer p = printToStderr;
    return p;
}

QChar levelLetter(LogLevel level) {
    switch (level) {
    case LogLevel::info: return QLatin1Char('I');
    case LogLevel::warning: return QLatin1Char('W');
    case LogLevel::error: return QLatin1Char('E');
    case LogLevel::debug: break;
    }
    return QLatin1Char('D');
}

}  // namespace

QString logLevelText(LogLevel level) {
    switch (level) {
    case LogLevel::debug: return QStringLiteral("LogLevel.debug");
    case LogLevel::info: return QStringLiteral("LogLevel.info");
    case LogLevel::warning: return QStringLiteral("LogLevel.warning");
    case LogLevel::error: return QStringLiteral("LogLevel.error");
    }
    return {};
}

void Logger::setPrinter(Printer p) {
    QMutexLocker lock(&g_printerMutex);
    installedPrinter() = std::move(p);
}

Logger::Printer Logger::printer() {
    QMutexLocker lock(&g_printerMutex);
    return installedPrinter();
}

void Logger::print(const QString& line) {
    // Copied out of the lock: a printer may itself print (a tap that chains to the one before).
    const Printer p = printer();
    p(line);
}

void Logger::resetPrinter() { setPrinter(printToStderr); }

QString Logger::formatLine(LogLevel level, const QString& message) const {
    const QString time = QTime::currentTime().toString(QStringLiteral("HH:mm:ss.zzz"));
    return QStringLiteral("[") + time + QStringLiteral("] ") + levelLetter(level) + QStringLiteral(" [") + tag_ +
           QStringLiteral("] ") + message;
}

void Logger::log(LogLevel level, const QString& message) const {
    if (static_cast<int>(level) < static_cast<int>(minLevel)) return;
    const QString line = formatLine(level, message);
    print(line);
}

QString Logger::truncate(const QString& text, int maxLength) {
    if (maxLength < text.size()) {
        return text.left(maxLength) + QStringLiteral("... (") + QString::number(text.size()) +
               QStringLiteral(" chars total)");
    }
    return text;
}

bool Logger::looksLikeApiKey(const QString& token) {
    static const QRegularExpression allowed(QStringLiteral("^[a-zA-Z0-9_-]+$"));
    if (token.startsWith(QStringLiteral("sk-")) || token.startsWith(QStringLiteral("api-")) ||
        token.startsWith(QStringLiteral("key-")))
        return true;
    if (token.size() < 32) return false;
    if (token.contains(QLatin1Char(' '))) return false;
    return allowed.match(token).hasMatch();
}

QString Logger::sanitize(const QString& text) {
    static const QRegularExpression pattern(QStringLiteral("\\b[a-zA-Z0-9_-]{32,}\\b"));
    QString result;
    qsizetype last = 0;
    auto it = pattern.globalMatch(text);
    while (it.hasNext()) {
        const auto m = it.next();
        result += QStringView(text).mid(last, m.capturedStart() - last);
        result += looksLikeApiKey(m.captured()) ? QStringLiteral("[REDACTED]") : m.captured();
        last = m.capturedEnd();
    }
    result += QStringView(text).mid(last);
    return result;
}

}  // namespace quillora
