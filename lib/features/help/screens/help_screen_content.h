#pragma once

#include <QObject>
#include <QString>
#include <QVariantList>

namespace quillora {

// What the help page lists: the sections of fixed entries, each a catalogue key pair
// (an entry's description is its title's key with "Desc" appended), and the version line.
class HelpScreenContent : public QObject {
    Q_OBJECT
    // [{icon, titleKey, items: [{titleKey, fixedTitle, descriptionKey}]}]; an entry whose
    // `fixedTitle` is set shows that title in every language.
    Q_PROPERTY(QVariantList sections READ sections CONSTANT)
    Q_PROPERTY(QString versionLabel READ versionLabel CONSTANT)

public:
    explicit HelpScreenContent(QString version, QObject* parent = nullptr);

    static QVariantList sections();
    QString versionLabel() const { return versionLabel(version_); }
    // "Quillora v" and the version up to its build number ("1.0.34+44" -> "Quillora v1.0.34").
    static QString versionLabel(const QString& version);

private:
    QString version_;
};

}  // namespace quillora
