/*
 * Keeps one current language and serves its texts, dates and parameterised messages to QML. A
 * requested tag is first reduced to a supported code, or the system's preferences decide; `apply`
 * then swaps the table, Qt's own translators and the text map before it retranslates the attached
 * engines. Bindings that read the `tr` function property follow `languageChanged`, which
 * `setLocale` emits only after that swap. `attachTo` stores the scope on an engine, and `find`
 * reads it back from there.
 */
#include "l10n/l10n_scope.h"

#include "l10n/l10n_catalogue.h"
#include "l10n/l10n_delegate.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQmlPropertyMap>
#include <QTranslator>

namespace quillora {
namespace {

const char* const kContextProperty = "l10n";
const char* const kEngineProperty = "_quilloraL10nScope";

// Returns the table's own locale name rather than the tag as given, so `setLocale` can compare it
// with the current one. A blank or unsupported tag yields an empty string.
QString supportedOrEmpty(const QString& localeTag) {
    if (localeTag.trimmed().isEmpty() || !L10nDelegate::isSupported(localeTag)) return QString();
    return lookupL10n(localeTag).localeName();
}

}  // namespace

L10nScope::L10nScope(const QString& localeTag, QObject* parent) : QObject(parent) {
    // Must exist before `apply`, which fills it.
    texts_ = new QQmlPropertyMap(this);
    QString code = supportedOrEmpty(localeTag);
    if (code.isEmpty()) code = resolveDeviceLocale(systemLocales());
    apply(code);
}

L10nScope::~L10nScope() {
    // The application holds plain pointers to the translators and does not own them.
    for (auto& translator : translators_) QCoreApplication::removeTranslator(translator.get());
}

QStringList L10nScope::supportedLocales() const { return L10nDelegate::supportedLocales(); }

QObject* L10nScope::texts() const { return texts_; }

void L10nScope::setLocale(const QString& localeTag) {
    QString code = supportedOrEmpty(localeTag);
    // A blank tag means "follow the system" and gives no warning; an unsupported one takes the
    // same route with a warning.
    if (code.isEmpty()) {
        if (!localeTag.trimmed().isEmpty())
            qWarning("[L10N] unsupported language \"%s\", using the system's", qPrintable(localeTag));
        code = resolveDeviceLocale(systemLocales());
    }
    // The same language again causes no retranslation and no signal.
    if (code == localeName()) return;
    apply(code);
    emit languageChanged();
}

// The user's order outranks the supported list's order, and only the language part is compared.
// With "de-AT", "fr-FR" preferred and just "en" and "fr" supported, the result is "fr". An empty
// list gives "en".
QString L10nScope::resolveDeviceLocale(const QStringList& preferredLocales) {
    for (const QString& preferred : preferredLocales) {
        const QString language = L10nLocale::parse(preferred).language;
        for (const QString& supported : L10nDelegate::supportedLocales())
            if (supported == language) return supported;
    }
    return QStringLiteral("en");
}

QStringList L10nScope::systemLocales() { return QLocale::system().uiLanguages(); }

void L10nScope::apply(const QString& code) {
    // Replaced first, because `fillTexts` and the bindings re-evaluated by `retranslate` read from
    // it.
    current_ = std::make_unique<L10n>(L10nCatalogue::builtIn().table(code));
    qInfo("[L10N] language=%s", qPrintable(code));
    installQtTranslations(code);
    fillTexts();
    for (const auto& engine : std::as_const(engines_))
        if (engine) engine->retranslate();
}

void L10nScope::fillTexts() {
    // Messages with parameters are read through `tr`; the map holds the plain texts. One
    // insert of them all: the map rebuilds its type for every new key inserted one by one,
    // which cost a second of start-up for the catalogue's 700 keys.
    QVariantHash texts;
    for (const L10n::Signature& signature : L10n::signatures())
        if (signature.params.isEmpty()) texts.insert(signature.key, current_->text(signature.key));
    texts_->insert(texts);
}

void L10nScope::installQtTranslations(const QString& code) {
    // Done before the English return below, so that switching to English also drops the previous
    // language's translators.
    for (auto& translator : translators_) QCoreApplication::removeTranslator(translator.get());
    translators_.clear();
    if (code == QLatin1String("en")) return;
    const QString directory = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
    // QLocale("zh") and QLocale("pt") lead to zh_CN and pt_BR, the files Qt ships.
    const QLocale locale(code);
    for (const char* catalogue : {"qtbase", "qtdeclarative", "qtmultimedia"}) {
        auto translator = std::make_unique<QTranslator>();
        // A catalogue that fails to load is skipped, and its translator is destroyed at the end of
        // the iteration.
        if (translator->load(locale, QString::fromLatin1(catalogue), QStringLiteral("_"), directory)) {
            QCoreApplication::installTranslator(translator.get());
            translators_.push_back(std::move(translator));
        }
    }
}

QString L10nScope::formatDate(const QDateTime& time) const {
    // Converted before the day is taken: 23:30 UTC is already the next date at UTC+2.
    return current_->formats().date(time.toLocalTime().date());
}

QString L10nScope::formatMonthYear(const QDateTime& time) const {
    return current_->formats().monthYear(time.toLocalTime().date());
}

QString L10nScope::format(const QString& key, const QVariant& given) const {
    // Arrays and objects from QML arrive as JS values.
    const QVariant args = given.metaType() == QMetaType::fromType<QJSValue>() ? given.value<QJSValue>().toVariant() : given;
    QVariantList list;
    const int type = args.metaType().id();
    if (type == QMetaType::QVariantMap) {
        const QVariantMap named = args.toMap();
        const auto& memberDefs = L10nCatalogue::builtIn().memberDefs();
        auto memberDef = memberDefs.constFind(key);
        // Named arguments become positional in the declared order. A missing name adds an invalid
        // QVariant, so later ones keep their place: parameters a, b with {b: 2} give [invalid, 2].
        if (memberDef != memberDefs.constEnd())
            for (const L10nMemberSpec::Param& param : memberDef->params) list << named.value(param.name);
    } else if (type == QMetaType::QVariantList || type == QMetaType::QStringList) {
        list = args.toList();
    } else if (args.isValid()) {
        list << args;  // a single argument given bare
    }
    return current_->format(key, list);
}

void L10nScope::attachTo(QQmlEngine* engine) {
    if (!engine) return;
    engine->rootContext()->setContextProperty(QString::fromLatin1(kContextProperty), this);
    engine->setProperty(kEngineProperty, QVariant::fromValue(static_cast<QObject*>(this)));
    // Set before `newQObject` below, which would otherwise let the JavaScript collector own a
    // parentless scope.
    QQmlEngine::setObjectOwnership(this, QQmlEngine::CppOwnership);
    engines_ << engine;
    // A property holding a function: reading `l10n.tr` ties a binding to languageChanged,
    // which a plain invokable call would not.
    const QJSValue factory = engine->evaluate(QStringLiteral(
        "(function (scope) { return function (key, args) { return scope.format(key, args); }; })"));
    trFunction_ = factory.call({engine->newQObject(this)});
}

L10nScope* L10nScope::find(const QObject* viewObject) {
    if (!viewObject) return nullptr;
    QQmlEngine* engine = qmlEngine(viewObject);
    // `qmlEngine` finds nothing for an object without a QML context; the object may be the engine
    // itself.
    if (!engine) engine = qobject_cast<QQmlEngine*>(const_cast<QObject*>(viewObject));
    if (!engine) return nullptr;
    return qobject_cast<L10nScope*>(engine->property(kEngineProperty).value<QObject*>());
}

}  // namespace quillora
