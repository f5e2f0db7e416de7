#pragma once

#include <QString>

namespace quillora {

// Tells the template values a build ships with from a real backend project. Plain
// case-sensitive substring tests: the templates say "REPLACE" or "your-project" /
// "your-anon" somewhere in them.
class SupabaseConfig {
public:
    static bool isPlaceholderUrl(const QString& url) {
        return url.isEmpty() || url.contains(QLatin1String("REPLACE")) || url.contains(QLatin1String("your-project"));
    }
    static bool isPlaceholderKey(const QString& key) {
        return key.isEmpty() || key.contains(QLatin1String("REPLACE")) || key.contains(QLatin1String("your-anon"));
    }
    static bool isConfigured(const QString& url, const QString& key) {
        return !isPlaceholderUrl(url) && !isPlaceholderKey(key);
    }
};

}  // namespace quillora
