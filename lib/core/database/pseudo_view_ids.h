#pragma once

#include <QString>

namespace quillora {

// The ids of the lists that are not projects of the store: the Trash and the Archive as
// the home filter shows them, and the Inbox (the notes of no project) as a move target and
// a search context. Screens, controllers and queries pass these strings to one another.
struct PseudoViewIds {
    static inline const QString trash = QStringLiteral("__trash__");
    static inline const QString archive = QStringLiteral("__archive__");
    static inline const QString inbox = QStringLiteral("__inbox__");

    // Every one begins so, and no project id does.
    static bool contains(const QString& id) { return id.startsWith(QLatin1String("__")); }
};

}  // namespace quillora
