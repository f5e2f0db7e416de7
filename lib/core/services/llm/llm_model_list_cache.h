#pragma once

#include <QDateTime>
#include <QHash>
#include <QList>
#include <optional>

#include "core/services/llm/llm_model.h"

namespace quillora {

// The providers' model lists, shared by all clients. One time stamp covers every
// provider: storing one list renews the others for another hour too.
class LLMModelListCache {
public:
    static constexpr qint64 maxAgeSeconds = 3600;

    // The provider's list while the cache is younger than an hour; none otherwise.
    static std::optional<QList<LLMModel>> fresh(LLMProvider provider, const QDateTime& now = QDateTime::currentDateTime());
    static void store(LLMProvider provider, const QList<LLMModel>& models,
                      const QDateTime& now = QDateTime::currentDateTime());
    // The model selectors clear it when the user reloads a list.
    static void clear();

private:
    struct State {
        QHash<int, QList<LLMModel>> lists;
        QDateTime storedAt;
    };
    static State& state();
};

}  // namespace quillora
