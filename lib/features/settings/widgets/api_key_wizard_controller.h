#pragma once

#include "core/utils/life_guard.h"
#include <QObject>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <chrono>
#include <functional>
#include <qcoro/qcorotask.h>

namespace quillora {

class L10nScope;

// The four pages of the guided key set-up: what a key is, the provider's key page, the
// clicks to make there, and the pasted key, which is tested (where a tester is given)
// before it is handed over. It knows no provider: the settings screen gives it all.
class ApiKeyWizardController : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString title READ title NOTIFY textsChanged)
    Q_PROPERTY(int currentStep READ currentStep NOTIFY stepChanged)
    Q_PROPERTY(int stepCount READ stepCount CONSTANT)
    Q_PROPERTY(QString counterText READ counterText NOTIFY stepChanged)
    Q_PROPERTY(bool canGoBack READ canGoBack NOTIFY stepChanged)
    Q_PROPERTY(bool isLastStep READ isLastStep NOTIFY stepChanged)
    Q_PROPERTY(QString keyHint READ keyHint CONSTANT)
    Q_PROPERTY(QStringList instructions READ instructions NOTIFY textsChanged)
    Q_PROPERTY(QString openPageLabel READ openPageLabel NOTIFY textsChanged)
    Q_PROPERTY(QString keyText READ keyText WRITE setKeyText NOTIFY keyTextChanged)
    Q_PROPERTY(bool testing READ testing NOTIFY testChanged)
    // "none", "valid", "invalid" or "missing" (nothing to test): the banner of the last
    // "Save and test".
    Q_PROPERTY(QString result READ resultName NOTIFY testChanged)
    // The banner's words in the interface language; empty while there is none.
    Q_PROPERTY(QString resultText READ resultText NOTIFY testChanged)
    Q_PROPERTY(bool isOpen READ isOpen NOTIFY closed)

public:
    enum class Result { none, valid, invalid, missing };
    static constexpr int steps = 4;

    // Answers whether the provider accepts the key; must not throw.
    using KeyTester = std::function<QCoro::Task<bool>(QString key)>;
    struct Options {
        QString providerName;
        QString keyPageUrl;
        QString keyHint;
        // A function, so that the texts follow the interface language.
        std::function<QStringList()> instructions;
        KeyTester tester;  // none: every key is accepted
        std::function<void(const QString& key)> keySaved;
        std::function<QString()> readClipboard;  // default: the system clipboard
        // Opens the address when it can; false when nothing can open it.
        std::function<bool(const QUrl&)> openUrl;  // default: the desktop's browser
        std::chrono::milliseconds acceptedDelay{1000};
    };

    ApiKeyWizardController(Options options, L10nScope& l10n, QObject* parent = nullptr);

    QString title() const;
    int currentStep() const { return step_; }
    int stepCount() const { return steps; }
    QString counterText() const;
    bool canGoBack() const { return step_ > 0; }
    bool isLastStep() const { return step_ == steps - 1; }
    QString keyHint() const { return options_.keyHint; }
    QStringList instructions() const;
    // "Open " and the key page's host.
    QString openPageLabel() const;
    // The key page address without "https://", up to the first "/".
    static QString hostPart(const QString& keyPageUrl);
    QString keyText() const { return keyText_; }
    void setKeyText(const QString& text);
    bool testing() const { return testing_; }
    Result result() const { return result_; }
    QString resultName() const;
    QString resultText() const;
    bool isOpen() const { return open_; }

    Q_INVOKABLE void next();
    Q_INVOKABLE void back();
    // Opens the provider's key page, when the desktop can.
    Q_INVOKABLE void openKeyPage();
    // The clipboard's text, trimmed, replaces the key; an empty clipboard changes nothing.
    Q_INVOKABLE void paste();
    Q_INVOKABLE void clearKey() { setKeyText(QString()); }
    // Tests the trimmed key (a blank one is answered "missing"); an accepted key is handed over and
    // the wizard closes after the short pause in which the valid banner shows.
    Q_INVOKABLE void saveAndTest();
    // Closed by the X or dismissed: nothing is handed over, a running test is dropped.
    Q_INVOKABLE void close();

    QCoro::Task<void> runSaveAndTest();

signals:
    void textsChanged();
    void stepChanged();
    void keyTextChanged();
    void testChanged();
    // The sheet is done: the accepted key, or empty when it was closed without one.
    void closed(const QString& acceptedKey);

private:
    void finish(const QString& key);

    Options options_;
    L10nScope& l10n_;
    int step_ = 0;
    QString keyText_;
    bool testing_ = false;
    Result result_ = Result::none;
    bool open_ = true;
    // Last: ends the tokens of work still under way before the other members go.
    LifeGuard guard_;
};

}  // namespace quillora
