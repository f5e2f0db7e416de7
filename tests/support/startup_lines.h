#pragma once

#include <QStringList>

namespace quillora::test {

// The diagnostic lines of a clean start in a fresh store ("[BOOTSTRAP]" and
// "[CLOUD_AUTH]"), in their order.
inline QStringList expectedStartupLines() {
    return {"[BOOTSTRAP] Trash projekt: Trash (isSystem: true)",
            "[BOOTSTRAP] Scratchpad projekt: Rýchle poznámky (isSystem: true)",
            "[BOOTSTRAP] Writing styles initialized",
            "[BOOTSTRAP] Settings service inicializovaný s databázou",
            "[CLOUD_AUTH] Supabase not configured, skipping init",
            "[BOOTSTRAP] NotificationService inicializovaný (permission deferred)",
            "[BOOTSTRAP] Task reminders preplánované",
            "[BOOTSTRAP] Desktop service initialized",
            "[BOOTSTRAP] Aplikácia inicializovaná"};
}

}  // namespace quillora::test
