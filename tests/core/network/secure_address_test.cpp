// Which addresses may carry keys, notes or code: the secure scheme anywhere, the plain
// one only to this machine.
#include <gtest/gtest.h>

#include "core/network/secure_address.h"

namespace quillora {
namespace {

using Kind = SecureAddress::Kind;

// The kind decides which schemes count at all: `wss` is refused as a web address and `https` as a
// web socket, however secure they are.
TEST(SecureAddress, SecureAnywherePlainOnlyToThisMachine) {
    const QList<std::tuple<const char*, Kind, bool>> cases{
        {"https://api.example.com/v1", Kind::web, true},
        {"HTTPS://API.EXAMPLE.COM", Kind::web, true},
        {"http://api.example.com", Kind::web, false},
        {"http://10.0.0.5:8080", Kind::web, false},
        {"http://127.0.0.1:4001", Kind::web, true},
        {"http://127.8.9.10", Kind::web, true},
        {"http://localhost:4001/path", Kind::web, true},
        {"http://LocalHost", Kind::web, true},
        {"http://[::1]:4001", Kind::web, true},
        {"http://localhost.example.com", Kind::web, false},
        {"http://127.0.0.1.example.com", Kind::web, false},
        {"http://[::ffff:10.0.0.1]", Kind::web, false},
        {"wss://api.example.com", Kind::web, false},
        {"ftp://127.0.0.1", Kind::web, false},
        {"file:///etc/passwd", Kind::web, false},
        {"wss://api.example.com", Kind::webSocket, true},
        {"ws://api.example.com", Kind::webSocket, false},
        {"ws://127.0.0.1:9000", Kind::webSocket, true},
        {"ws://[::1]:9000", Kind::webSocket, true},
        {"https://api.example.com", Kind::webSocket, false},
        {"http://127.0.0.1", Kind::webSocket, false},
    };
    for (const auto& [text, kind, allowed] : cases)
        EXPECT_EQ(SecureAddress::isAllowed(QUrl(QString::fromLatin1(text)), kind), allowed) << text;
}

TEST(SecureAddress, TextThatIsNoAbsoluteAddressIsRefused) {
    for (const char* text : {"", "   ", "not a url", "127.0.0.1:8080", "https://", "http:///path", "//api.example.com",
                             "https://exa mple.com"})
        EXPECT_FALSE(SecureAddress::parse(QString::fromLatin1(text)).has_value()) << text;
    // White space around an address is dropped, while a space inside the host, as above, refuses
    // it.
    EXPECT_EQ(SecureAddress::parse(QStringLiteral("  https://api.example.com/v1 ")), QUrl("https://api.example.com/v1"));
}

}  // namespace
}  // namespace quillora
