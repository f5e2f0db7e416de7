#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <QQuickItem>
#include <QVariant>
#include <memory>

#include "app/navigation/route_definition.h"

namespace quillora {

class ProviderContainer;
class SnackbarQueue;

// The window's one navigator: named routes with checked arguments and a back stack,
// shown in one StackView. Screens ask it to move; no screen opens another itself.
// An unknown route, or one whose screen is not built yet, shows an empty page and logs;
// arguments of the wrong type or a missing required one refuse the move and log.
class Navigator : public QObject {
    Q_OBJECT
    Q_PROPERTY(int depth READ depth NOTIFY stackChanged)
    Q_PROPERTY(QString currentRoute READ currentRoute NOTIFY stackChanged)
    Q_PROPERTY(bool canGoBack READ canGoBack NOTIFY stackChanged)
    Q_PROPERTY(QObject* snackbars READ snackbarsObject CONSTANT)

public:
    Navigator(ProviderContainer& container, QList<RouteDefinition> routes, QObject* parent = nullptr);
    ~Navigator() override;

    // The StackView the pages are shown in; once attached, `rootRoute` (when given and
    // the stack is empty) becomes the first page.
    Q_INVOKABLE void attach(QQuickItem* stackView, const QString& rootRoute = QString());

    // Opens `route` on top. False when the arguments are refused or nothing is attached.
    Q_INVOKABLE bool push(const QString& route, const QVariantMap& arguments = {});
    // Replaces the top page (walking from a note to its neighbour).
    Q_INVOKABLE bool replace(const QString& route, const QVariantMap& arguments = {});
    // Leaves the top page with `result` for its opener (`pageClosed`). The page may keep
    // the back request for itself (closing its selection mode, say) by declaring
    // `function handleBack()` that answers true. The first page is never left.
    Q_INVOKABLE bool back(const QVariant& result = QVariant());
    // Goes back to the first page.
    Q_INVOKABLE void popToRoot();

    int depth() const { return static_cast<int>(stack_.size()); }
    QString currentRoute() const;
    bool canGoBack() const { return stack_.size() > 1; }
    QQuickItem* currentPage() const;
    QVariantMap currentArguments() const;
    bool hasRoute(const QString& route) const;

    // The window's message bar.
    SnackbarQueue& snackbars() { return *snackbars_; }

signals:
    void stackChanged();
    // A page was left by `back`, with its result (invalid when it answered nothing).
    void pageClosed(const QString& route, const QVariant& result);

private:
    struct Entry {
        QString route;
        QVariantMap arguments;
        QPointer<QQuickItem> page;
        std::unique_ptr<QObject> scope;  // per-page objects of the route's recipe
    };

    QObject* snackbarsObject() const;
    void keepKeysOnStack(QQuickWindow* window);
    const RouteDefinition* find(const QString& route) const;
    bool checkArguments(const RouteDefinition& route, const QVariantMap& given, QVariantMap& checked) const;
    std::unique_ptr<Entry> makeEntry(const QString& route, const QVariantMap& arguments);
    QQuickItem* createPage(const RouteDefinition* route, Entry& entry);
    bool callStack(const char* method, const QVariantList& arguments);
    static void release(std::unique_ptr<Entry> entry);

    ProviderContainer& container_;
    QList<RouteDefinition> routes_;
    std::unique_ptr<SnackbarQueue> snackbars_;
    QPointer<QQuickItem> stackView_;
    std::vector<std::unique_ptr<Entry>> stack_;
};

}  // namespace quillora
