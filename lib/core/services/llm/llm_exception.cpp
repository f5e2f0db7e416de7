#include "core/services/llm/llm_exception.h"

namespace quillora {

QString llmErrorTypeText(LLMErrorType type) {
    switch (type) {
    case LLMErrorType::timeout: return QStringLiteral("LLMErrorType.timeout");
    case LLMErrorType::unauthorized: return QStringLiteral("LLMErrorType.unauthorized");
    case LLMErrorType::rateLimited: return QStringLiteral("LLMErrorType.rateLimited");
    case LLMErrorType::serverError: return QStringLiteral("LLMErrorType.serverError");
    case LLMErrorType::clientError: return QStringLiteral("LLMErrorType.clientError");
    case LLMErrorType::networkError: return QStringLiteral("LLMErrorType.networkError");
    case LLMErrorType::unknown: return QStringLiteral("LLMErrorType.unknown");
    case LLMErrorType::modelUnavailable: return QStringLiteral("LLMErrorType.modelUnavailable");
    }
    return {};
}

LLMException::LLMException(LLMErrorType type, QString message, std::optional<int> maxTokensLimit)
    : type_(type), message_(std::move(message)), maxTokensLimit_(maxTokensLimit), what_(toString().toUtf8()) {}

QString LLMException::toString() const {
    return QStringLiteral("LLMException(") + llmErrorTypeText(type_) + QStringLiteral("): ") + message_;
}

QString LLMException::userMessage() const {
    switch (type_) {
    case LLMErrorType::timeout: return QStringLiteral("Požiadavka trvala príliš dlho. Skúste to znova.");
    case LLMErrorType::unauthorized: return QStringLiteral("Neplatný API kľúč. Skontrolujte nastavenia.");
    case LLMErrorType::rateLimited: return QStringLiteral("Príliš veľa požiadaviek. Počkajte chvíľu a skúste znova.");
    case LLMErrorType::serverError: return QStringLiteral("Chyba servera. Skúste to neskôr.");
    case LLMErrorType::clientError: return QStringLiteral("Chyba požiadavky: ") + message_;
    case LLMErrorType::networkError: return QStringLiteral("Chyba siete. Skontrolujte pripojenie.");
    case LLMErrorType::unknown: return QStringLiteral("Neočakávaná chyba: ") + message_;
    case LLMErrorType::modelUnavailable:
        return QStringLiteral(
                   "Model bol odmietnutý poskytovateľom (už neexistuje alebo k nemu nemáte prístup). "
                   "V Nastaveniach → AI model vyberte iný model. Detail: ") +
               message_;
    }
    return message_;
}

bool LLMException::isTransient() const {
    return type_ == LLMErrorType::timeout || type_ == LLMErrorType::rateLimited ||
           type_ == LLMErrorType::serverError || type_ == LLMErrorType::networkError;
}

}  // namespace quillora
