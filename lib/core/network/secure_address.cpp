/*
 * Decides which addresses the program may connect to: encrypted ones to any host, plain ones only
 * to this machine. `fromSetting` reads a row and passes it to `parse`, which accepts only what
 * `isAllowed` lets through.
 */
#include "core/network/secure_address.h"

#include <QHostAddress>

#include "core/utils/logger.h"

namespace quillora {

bool SecureAddress::isLoopbackHost(const QString& host) {
    if (host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0) return true;
    const QHostAddress address(host);
    return !address.isNull() && address.isLoopback();
}

bool SecureAddress::isAllowed(const QUrl& url, Kind kind) {
    if (!url.isValid() || url.host().isEmpty()) return false;
    const QString scheme = url.scheme().toLower();
    const bool web = kind == Kind::web;
    // The kinds do not mix: an https address is refused for a socket, and wss for web.
    if (scheme == QLatin1String(web ? "https" : "wss")) return true;
    if (scheme != QLatin1String(web ? "http" : "ws")) return false;
    return isLoopbackHost(url.host());
}

std::optional<QUrl> SecureAddress::parse(const QString& text, Kind kind) {
    const QUrl url(text.trimmed(), QUrl::StrictMode);
    if (!isAllowed(url, kind)) return std::nullopt;
    return url;
}

std::optional<QUrl> SecureAddress::fromSetting(const QMap<QString, QString>& rows, const QString& key, Kind kind) {
    const QString text = rows.value(key).trimmed();
    // A missing or blank row counts as not set, so nothing is logged.
    if (text.isEmpty()) return std::nullopt;
    std::optional<QUrl> url = parse(text, kind);
    // The value is left out: a row can hold a key or a password in its address.
    if (!url)
        Logger::print(QStringLiteral("[ENDPOINTS] Setting ") + key +
                      QStringLiteral(" ignored: only a secure address, or a plain one to this machine, is used; "
                                     "the default host applies"));
    return url;
}

}  // namespace quillora
