#pragma once

#include <QString>
#include <optional>

namespace quillora {

// The outcome of one interpreter turn: what was heard and its translation.
struct TranslationTurnResult {
    QString recognisedText;  // trimmed; empty when nothing was recognised
    QString translatedText;  // trimmed; empty when there is none
    std::optional<QString> error;
    std::optional<QString> detectedLanguage;  // set on success only

    bool isEmpty() const { return recognisedText.trimmed().isEmpty(); }
};

}  // namespace quillora
