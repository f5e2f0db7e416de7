#pragma once

#include <QString>
#include <QUrl>
#include <chrono>
#include <memory>
#include <qcoro/qcorotask.h>

namespace quillora {

class LLMHttpTransport;

// What Groq said of a key. Only Groq's own refusal makes a key invalid: a service that
// cannot be reached, does not answer in time or answers with an error of its own says
// nothing about the key.
enum class GroqKeyVerdict { accepted, refused, unanswered };

// Asks Groq whether it accepts a key: the model list with the key as bearer token. A 200
// accepts it, a 401 or 403 refuses it; anything else (another status, a time-out, a failed
// request) leaves it unanswered. The lines it prints carry the key's length, never the key.
class GroqKeyValidator {
public:
    static constexpr std::chrono::milliseconds timeout{10000};
    static constexpr int loggedBodyChars = 200;

    struct Options {
        // Groq's API host (a setting, so tests can use a loopback server).
        QUrl host{QStringLiteral("https://api.groq.com")};
        // "[ONBOARD]" or "[GROQ_PICKER]".
        QString logPrefix = QStringLiteral("[ONBOARD]");
        // Whether the reply's start is printed too.
        bool logBody = true;
    };

    explicit GroqKeyValidator(Options options);
    ~GroqKeyValidator();

    QCoro::Task<GroqKeyVerdict> validate(QString key);
    // The verdict a reply with `status` stands for.
    static GroqKeyVerdict verdictOf(int status);

    // The reply as the diagnostic line shows it: the first 200 characters and "…".
    static QString shortBody(const QString& body);

private:
    void log(const QString& line) const;

    Options options_;
    std::unique_ptr<LLMHttpTransport> transport_;
};

}  // namespace quillora
