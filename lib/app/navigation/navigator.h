#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <QSet>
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
// A popup (dialog, sheet, menu) belongs to the page it was declared in: Qt Quick shows
// every popup above all pages, so a popup whose page is covered by another is closed
// (as Esc would close it), and one that opens while its page is covered closes at once.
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
    // Opens `route` unless a page of it is already on the stack; then goes back to the
    // topmost such page instead, so one screen is never stacked twice.
    Q_INVOKABLE bool pushOnce(const QString& route, const QVariantMap& arguments = {});
    // Whether a page of `route` is on the stack.
    Q_INVOKABLE bool contains(const QString& route) const;
    // Whether the page whose route recipe was given `pageScope` is the top page.
    bool isOnTop(const QObject* pageScope) const;
    bool isOnStack(const QObject* pageScope) const;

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

private slots:
    void onPopupShowing();

private:
    struct Entry {
        QString route;
        QVariantMap arguments;
        QPointer<QQuickItem> page;
        std::unique_ptr<QObject> scope;  // per-page objects of the route's recipe
    };

    QObject* snackbarsObject() const;
    void keepKeysOnStack(QQuickWindow* window);
    // Closes the open popups of every page but the top one.
    void closeCoveredPopups();
    // Follows the popups the window shows, so that one opening on a covered page closes.
    void watchOverlay(QQuickItem* overlay);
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
    QPointer<QQuickItem> watchedOverlay_;
    QSet<QQuickItem*> watchedPopupItems_;
    QSet<QObject*> hookedPopups_;
};

}  // namespace quillora
