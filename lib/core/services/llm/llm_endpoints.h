#pragma once

#include <QString>
#include <QUrl>

#include "core/services/llm/llm_provider.h"

namespace quillora {

// The API hosts of the providers; tests point them at loopback servers.
struct LLMEndpoints {
    QUrl anthropic{QStringLiteral("https://api.anthropic.com")};
    QUrl openai{QStringLiteral("https://api.openai.com")};
    QUrl gemini{QStringLiteral("https://generativelanguage.googleapis.com")};
    QUrl groq{QStringLiteral("https://api.groq.com")};

    // The host's URL with `path` (and query) appended.
    QUrl url(LLMProvider provider, const QString& pathAndQuery) const {
        QUrl base;
        switch (provider) {
        case LLMProvider::anthropic: base = anthropic; break;
        case LLMProvider::openai: base = openai; break;
        case LLMProvider::gemini: base = gemini; break;
        case LLMProvider::groq: base = groq; break;
        }
        QString text = base.toString();
        while (text.endsWith(QLatin1Char('/'))) text.chop(1);
        return QUrl(text + pathAndQuery);
    }

    // Every provider at one host, as a test server stands in for all of them.
    static LLMEndpoints allAt(const QUrl& host) { return LLMEndpoints{host, host, host, host}; }
};

}  // namespace quillora
