#pragma once

#include <QString>

namespace quillora {

// The built-in knowledge about chat model ids that the settings store needs.
class LLMModels {
public:
    // A retired id of a known provider becomes that provider's default; others stay.
    static QString replaceRetired(const QString& id);
    static bool isRetired(const QString& id);
};

}  // namespace quillora
