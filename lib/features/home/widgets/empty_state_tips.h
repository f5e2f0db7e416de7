#pragma once

#include <QObject>
#include <QVariantList>

#include "core/platform/platform_features.h"

namespace quillora {

// The tips below the empty notes list, as catalogue keys: [{icon, headingKey, bodyKey}].
// The bubble and share tips appear only where the platform has those facilities. QML
// sees the rows of this build as the singleton `EmptyStateTips` of the module "Quillora".
class EmptyStateTips : public QObject {
    Q_OBJECT
    Q_PROPERTY(QVariantList rows READ rows CONSTANT)

public:
    static QVariantList rowsFor(const PlatformFeatures& features);
    QVariantList rows() const { return rowsFor(PlatformFeatures::current()); }

    static void registerQmlType();
};

}  // namespace quillora
