#pragma once

#include <QUrl>
#include <chrono>

namespace quillora {

// Where cloud speech is synthesised; tests point the hosts at loopback servers.
struct TtsEndpoints {
    QUrl openai{QStringLiteral("https://api.openai.com")};
    QUrl elevenLabs{QStringLiteral("https://api.elevenlabs.io")};
    // For the whole request, reply body included.
    std::chrono::milliseconds timeout = std::chrono::seconds(30);
};

}  // namespace quillora
