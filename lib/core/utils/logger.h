#pragma once

#include <QString>
#include <functional>

namespace quillora {

enum class LogLevel { debug, info, warning, error };

// "LogLevel." and the value's name.
QString logLevelText(LogLevel level);

// The tagged diagnostic logger of the services. Cheap to copy; loggers with the
// same tag are interchangeable. Lines below `minLevel` are dropped.
class Logger {
public:
    explicit Logger(QString tag) : tag_(std::move(tag)) {}

    static constexpr LogLevel minLevel = LogLevel::info;

    const QString& tag() const { return tag_; }

    void debug(const QString& message) const { log(LogLevel::debug, message); }
    void info(const QString& message) const { log(LogLevel::info, message); }
    void warning(const QString& message) const { log(LogLevel::warning, message); }
    void error(const QString& message) const { log(LogLevel::error, message); }

    // Shortens `text` past `maxLength` characters, naming the full length.
    static QString truncate(const QString& text, int maxLength = 150);
    // Replaces every key-like token (32 or more of [A-Za-z0-9_-]) by "[REDACTED]".
    static QString sanitize(const QString& text);

    // The line printer; stderr by default. Tests swap it to read the lines.
    using Printer = std::function<void(const QString& line)>;
    static void setPrinter(Printer printer);
    static void resetPrinter();
    // The printer now installed, so that a tap can chain in front of it.
    static Printer printer();
    // A plain diagnostic line ("[BOOTSTRAP] ...") through the same printer, whatever its level.
    static void print(const QString& line);

    // The formatted line for `level` and `message` at the current local time.
    QString formatLine(LogLevel level, const QString& message) const;

private:
    void log(LogLevel level, const QString& message) const;
    static bool looksLikeApiKey(const QString& token);

    QString tag_;
};

}  // namespace quillora
