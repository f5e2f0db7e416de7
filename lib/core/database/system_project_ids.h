#pragma once

#include <QString>

namespace quillora {

// The ids of the projects the store seeds for itself. Stored notes, backups and sync peers
// refer to these exact strings, so they never change.
struct SystemProjectIds {
    static inline const QString trash = QStringLiteral("system-trash-project");
    static inline const QString scratchpad = QStringLiteral("system-scratchpad-project");
    static inline const QString calls = QStringLiteral("system-calls-project");

    static bool contains(const QString& id) { return id == trash || id == scratchpad || id == calls; }
};

}  // namespace quillora
