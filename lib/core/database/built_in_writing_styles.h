#pragma once

#include <QList>
#include <QString>

namespace quillora {

struct BuiltInWritingStyle {
    QString id;
    QString name;
    QString icon;
    int sortOrder;
    QString stylePrompt;
};

// The writing styles that ship with the application, in the order they are seeded.
class BuiltInWritingStyles {
public:
    static const QList<BuiltInWritingStyle>& all();
};

}  // namespace quillora
