#pragma once

#include <QMap>
#include <QString>
#include <QUrl>
#include <optional>

namespace quillora {

// Which addresses may carry keys, notes or code to and from this program: the secure
// scheme to any host, the plain one only to this machine, where nothing on the way can
// read or change what is sent.
class SecureAddress {
public:
    enum class Kind {
        web,        // https, or http to a loopback host
        webSocket,  // wss, or ws to a loopback host
    };

    // "localhost" or a loopback address (127.0.0.0/8, ::1).
    static bool isLoopbackHost(const QString& host);
    static bool isAllowed(const QUrl& url, Kind kind = Kind::web);
    // `text` as an absolute address that isAllowed, or none.
    static std::optional<QUrl> parse(const QString& text, Kind kind = Kind::web);
    // The address in the settings row `key`: none when the row is absent or empty, and
    // none with one log line naming the key (never the value) when it is not allowed.
    static std::optional<QUrl> fromSetting(const QMap<QString, QString>& rows, const QString& key,
                                           Kind kind = Kind::web);
};

}  // namespace quillora
