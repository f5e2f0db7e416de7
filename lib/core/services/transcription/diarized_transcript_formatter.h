#pragma once

#include <QJsonArray>
#include <QString>
#include <optional>

namespace quillora {

// Turns a speaker-attributed word list into blocks of text, each under a label such as
// "[Speaker 1]", numbered in the order the speakers first speak.
class DiarizedTranscriptFormatter {
public:
    static QString format(const QJsonArray& words, const QString& label);
    // The word for "speaker" in the interface language; English when absent or unknown.
    static QString speakerLabel(const std::optional<QString>& appLanguage);
};

}  // namespace quillora
