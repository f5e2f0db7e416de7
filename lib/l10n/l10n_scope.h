#pragma once

#include "l10n/l10n.h"

#include <QJSValue>
#include <QDateTime>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <memory>
#include <vector>

class QQmlEngine;
class QQmlPropertyMap;
class QTranslator;

namespace quillora {

// Holds the catalogue of the active interface language for every view below it and
// switches it live: C++ reads `current()`, QML reads the context property `l10n`:
//   l10n.t.settings                        a plain text (same names as the C++ accessors)
//   l10n.tr("importComplete", [3, 1])      a message with its arguments (array or object)
//   l10n.localeName                        the active language
//   l10n.formatDate(d), l10n.formatMonthYear(d), l10n.formatDataSize(n), l10n.languageName(code)
//                                          as the active language writes them (LocaleFormat)
// Every binding that reads these re-evaluates when the language changes, so open pages
// change at once. The switch also loads Qt's own translations for its stock controls.
class L10nScope : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString localeName READ localeName NOTIFY languageChanged)
    Q_PROPERTY(QObject* t READ texts CONSTANT)
    Q_PROPERTY(QJSValue tr READ trFunction NOTIFY languageChanged)
    Q_PROPERTY(QStringList supportedLocales READ supportedLocales CONSTANT)

public:
    // Starts in `localeTag`'s language, or in the best match of the system's languages
    // when the tag is empty or names no supported language.
    explicit L10nScope(const QString& localeTag = QString(), QObject* parent = nullptr);
    ~L10nScope() override;

    const L10n& current() const { return *current_; }
    QString localeName() const { return current_->localeName(); }
    QStringList supportedLocales() const;
    QObject* texts() const;
    QJSValue trFunction() const { return trFunction_; }

    // Switches to `localeTag`'s language; an empty tag means the system's best match.
    void setLocale(const QString& localeTag);

    // The first supported language among the preferred ones (system order first, then
    // the catalogue's order); "en" when none matches.
    static QString resolveDeviceLocale(const QStringList& preferredLocales);
    // The system's preferred interface languages.
    static QStringList systemLocales();

    // Makes the scope the `l10n` of every view of `engine`.
    void attachTo(QQmlEngine* engine);
    // The scope of the engine that shows `viewObject`; null outside every scope.
    static L10nScope* find(const QObject* viewObject);

    Q_INVOKABLE QString text(const QString& key) const { return current_->text(key); }
    // `args` is an array in parameter order or an object keyed by parameter name.
    Q_INVOKABLE QString format(const QString& key, const QVariant& args = QVariant()) const;
    // The calendar day of `time` in local time.
    Q_INVOKABLE QString formatDate(const QDateTime& time) const;
    Q_INVOKABLE QString formatMonthYear(const QDateTime& time) const;
    Q_INVOKABLE QString formatDataSize(qint64 bytes) const { return current_->formats().dataSize(bytes); }
    Q_INVOKABLE QString languageName(const QString& code) const { return current_->formats().languageName(code); }

signals:
    void languageChanged();

private:
    void apply(const QString& code);
    void fillTexts();
    void installQtTranslations(const QString& code);

    std::unique_ptr<L10n> current_;
    QQmlPropertyMap* texts_ = nullptr;
    QJSValue trFunction_;
    QList<QPointer<QQmlEngine>> engines_;
    std::vector<std::unique_ptr<QTranslator>> translators_;
};

}  // namespace quillora
