#pragma once

#include <QMetaType>
#include <QString>

namespace quillora {

// The signed-in backend user as the rest of the application sees it.
struct CloudUser {
    QString id;
    QString email;
    bool operator==(const CloudUser&) const = default;
};

}  // namespace quillora

Q_DECLARE_METATYPE(quillora::CloudUser)
