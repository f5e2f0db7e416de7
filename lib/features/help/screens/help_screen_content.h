#pragma once

#include <QObject>
#include <QString>
#include <QVariantList>

#include "core/platform/platform_features.h"

namespace quillora {

// What the help page lists: the sections of fixed entries, each a catalogue key pair
// (an entry's description is mostly its title's key with "Desc" appended), and the
// version line. Entries about the floating bubble and about sharing from another
// application are left out where the platform has neither.
class HelpScreenContent : public QObject {
    Q_OBJECT
    // [{icon, titleKey, items: [{titleKey, descriptionKey}]}]
    Q_PROPERTY(QVariantList sections READ sections CONSTANT)
    Q_PROPERTY(QString versionLabel READ versionLabel CONSTANT)

public:
    explicit HelpScreenContent(QString version, QObject* parent = nullptr);

    static QVariantList sections(const PlatformFeatures& features = PlatformFeatures::current());
    QString versionLabel() const { return versionLabel(version_); }
    // "Quillora v" and the version up to its build number ("1.0.34+44" -> "Quillora v1.0.34").
    static QString versionLabel(const QString& version);

private:
    QString version_;
};

}  // namespace quillora
