#pragma once

#include <QString>
#include <optional>

#include "core/platform/codec/method_response.h"

namespace quillora {

// How the hotkeys channel's answers read in the desktop layer's log lines and decisions.

inline const char* boolText(bool value) { return value ? "true" : "false"; }

inline QString responseText(const MethodResponse& response) {
    if (response.isNotImplemented()) return QStringLiteral("not implemented");
    return QString::fromStdString(response.errorCode()) + QStringLiteral(": ") +
           QString::fromStdString(response.errorMessage().value_or(""));
}

// The runner's answer as a bool, none for null or anything else.
inline std::optional<bool> boolReply(const MethodResponse& response) {
    if (!response.isSuccess()) return std::nullopt;
    if (const bool* value = response.value().getIf<bool>()) return *value;
    return std::nullopt;
}

}  // namespace quillora
