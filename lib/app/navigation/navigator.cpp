/*
 * Keeps a list of open pages in step with a QML stack view. An entry holds a route, its checked
 * arguments, the page item and a scope object for what the route's recipe makes. `push` and
 * `replace` build an entry and record it only after the view has taken its page; `back` and
 * `popToRoot` let the view go first too, and `release` then takes the entry apart. Beside this the
 * class closes popups of covered pages and brings lost keyboard focus back to the view.
 */
#include "app/navigation/navigator.h"

#include <QJSEngine>
#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQmlProperty>
#include <QQuickWindow>

#include "core/utils/logger.h"
#include "core/widgets/snackbar_queue.h"

namespace quillora {

namespace {
void log(const QString& line) { Logger::print(QStringLiteral("[NAV] ") + line); }

// A value from QML arrives as the closest JavaScript type (a whole number may be a
// double, a list a QVariantList); it passes when it converts to the declared type
// without loss.
bool convertArgument(const QVariant& value, QMetaType::Type type, QVariant& converted) {
    if (value.metaType().id() == type) {
        converted = value;
        return true;
    }
    // A number is not turned into text on the quiet: where a string is declared, 5 is refused,
    // while "5" has already passed above.
    if (type == QMetaType::QString && value.metaType().id() != QMetaType::QString) return false;
    if (type == QMetaType::Int || type == QMetaType::LongLong) {
        bool ok = false;
        const double number = value.toDouble(&ok);
        if (!ok || value.metaType().id() == QMetaType::QString || number != static_cast<double>(static_cast<qint64>(number)))
            return false;
    }
    // A failed `convert` still changes its variant, so it works on a copy and `converted` is
    // written only on success.
    QVariant copy = value;
    if (!copy.convert(QMetaType(type))) return false;
    converted = copy;
    return true;
}

// Goes by class name, which also covers the types derived from it, such as menus and dialogs.
bool isPopup(const QObject* object) { return object->inherits("QQuickPopup"); }

// Closes `popup` without its exit animation, which would play over the page that covers it.
void closeAtOnce(QObject* popup) {
    // An empty value of the same type stands for no transition. The real one is put back after the
    // close, so that the popup fades out as usual the next time.
    const QVariant exit = popup->property("exit");
    if (exit.isValid()) popup->setProperty("exit", QVariant(exit.metaType()));
    QMetaObject::invokeMethod(popup, "close");
    if (exit.isValid()) popup->setProperty("exit", exit);
}
}  // namespace

// Starts without a view: until `attach` brings one, `makeEntry` refuses every route.
Navigator::Navigator(ProviderContainer& container, QList<RouteDefinition> routes, QObject* parent)
    : QObject(parent), container_(container), routes_(std::move(routes)), snackbars_(std::make_unique<SnackbarQueue>()) {}

Navigator::~Navigator() {
    // The pages' controllers hold services of the container, which may go right after
    // the navigator: they go now, not at the next turn of the event loop.
    while (!stack_.empty()) {
        // Off the stack before its scope dies: a controller that asks the navigator while being
        // destroyed no longer finds its page. The topmost goes first.
        std::unique_ptr<Entry> entry = std::move(stack_.back());
        stack_.pop_back();
        // Deleted on the spot, since `release` would only schedule it. `release` then finds no
        // scope left and sees to the page alone.
        entry->scope.reset();
        release(std::move(entry));
    }
}

QObject* Navigator::snackbarsObject() const { return snackbars_.get(); }

void Navigator::attach(QQuickItem* stackView, const QString& rootRoute) {
    stackView_ = stackView;
    if (stackView_) {
        // The view may not be in a window yet, which is why null is accepted there;
        // `windowChanged` brings the window later.
        keepKeysOnStack(stackView_->window());
        connect(stackView_, &QQuickItem::windowChanged, this, &Navigator::keepKeysOnStack);
    }
    // The root is pushed only on an empty stack, so a second `attach` does not open it again on
    // top of other pages.
    if (stackView_ && stack_.empty() && !rootRoute.isEmpty()) push(rootRoute);
}

void Navigator::keepKeysOnStack(QQuickWindow* window) {
    if (!window) return;
    // Qt Quick makes the window's popup layer when the first popup needs it.
    QQuickItem* content = window->contentItem();
    // Run once now, for a popup layer that already exists, and again whenever the content item's
    // children change.
    const auto findOverlay = [this, content] {
        for (QQuickItem* child : content->childItems())
            if (child->inherits("QQuickOverlay")) watchOverlay(child);
    };
    // Queued: the new child is told while it is still being made, before it is a layer.
    connect(content, &QQuickItem::childrenChanged, this, findOverlay, Qt::QueuedConnection);
    findOverlay();
    // A closing popup hands the focus to the window's bare content item, where Esc and
    // the back key would reach no page: the stack takes it back.
    connect(window, &QQuickWindow::activeFocusItemChanged, this, [this, window] {
        // Steps in only when the focus is nowhere or on the bare content item; a control that
        // holds it keeps it. A hidden stack view does not take it either.
        QQuickItem* focused = window->activeFocusItem();
        if (stackView_ && stackView_->isVisible() && (!focused || focused == window->contentItem()))
            stackView_->forceActiveFocus();
    });
}

void Navigator::watchOverlay(QQuickItem* overlay) {
    // The search reports the same layer again with every change of children. Without this test
    // each report would add another set of connections.
    if (watchedOverlay_ == overlay) return;
    watchedOverlay_ = overlay;
    // Each popup shows through an item of the overlay; its turning visible is the popup opening.
    const auto watchPopups = [this, overlay] {
        for (QQuickItem* item : overlay->childItems()) {
            // Each item is connected once. Its address leaves the set when it is destroyed, so a
            // later item at the same address is watched anew.
            if (watchedPopupItems_.contains(item)) continue;
            watchedPopupItems_.insert(item);
            // Queued, so that the popup is not closed in the middle of its own opening.
            connect(item, &QQuickItem::visibleChanged, this, [this, item] {
                if (item->isVisible())
                    QMetaObject::invokeMethod(this, &Navigator::closeCoveredPopups, Qt::QueuedConnection);
            });
            connect(item, &QObject::destroyed, this, [this, item] { watchedPopupItems_.remove(item); });
        }
    };
    connect(overlay, &QQuickItem::childrenChanged, this, watchPopups);
    watchPopups();
}

// `aboutToShow` comes before the popup is visible, and `closeCoveredPopups` passes over invisible
// ones: a direct call would miss the very popup that is opening.
void Navigator::onPopupShowing() { QMetaObject::invokeMethod(this, &Navigator::closeCoveredPopups, Qt::QueuedConnection); }

void Navigator::closeCoveredPopups() {
    // Leaves out the top page: of three pages, 0 and 1 are searched. Written with `i + 1` because
    // `size() - 1` would wrap around on an empty stack.
    for (size_t i = 0; i + 1 < stack_.size(); ++i) {
        QQuickItem* page = stack_[i]->page;
        if (!page) continue;
        // Searched among all objects, not just items: a popup is no `QQuickItem`.
        for (QObject* object : page->findChildren<QObject*>()) {
            if (!isPopup(object)) continue;
            // One that opens later, while its page is still covered, closes then.
            if (!hookedPopups_.contains(object)) {
                hookedPopups_.insert(object);
                // Connected by name, since the popup is known here only as a `QObject`;
                // `onPopupShowing` must therefore stay a slot of that name.
                connect(object, SIGNAL(aboutToShow()), this, SLOT(onPopupShowing()));
                connect(object, &QObject::destroyed, this, [this, object] { hookedPopups_.remove(object); });
            }
            if (!object->property("visible").toBool()) continue;
            log(QStringLiteral("closing a popup of the covered page ") + stack_[i]->route);
            closeAtOnce(object);
        }
    }
}

bool Navigator::contains(const QString& route) const {
    for (const auto& entry : stack_)
        if (entry->route == route) return true;
    return false;
}

// The scope identifies one page, where a route name may be open twice. Null is on top of nothing.
bool Navigator::isOnTop(const QObject* pageScope) const {
    return pageScope && !stack_.empty() && stack_.back()->scope.get() == pageScope;
}

bool Navigator::isOnStack(const QObject* pageScope) const {
    for (const auto& entry : stack_)
        if (pageScope && entry->scope.get() == pageScope) return true;
    return false;
}

// `arguments` count only when a page is opened: one that is already there keeps those it was made
// with.
bool Navigator::pushOnce(const QString& route, const QVariantMap& arguments) {
    if (!contains(route)) return push(route, arguments);
    log(route + QStringLiteral(" is already open: going back to it"));
    while (stack_.back()->route != route) {
        // `back` also answers true when a page kept the request for itself, so only the depth
        // tells whether a page has gone. Without the comparison this loop could run forever.
        const size_t before = stack_.size();
        back();
        if (stack_.size() == before) return false;  // a page above it kept the back request
    }
    return true;
}

// Points into the navigator's own route list; with two routes of one name the first is used.
const RouteDefinition* Navigator::find(const QString& route) const {
    for (const RouteDefinition& definition : routes_)
        if (definition.name == route) return &definition;
    return nullptr;
}

bool Navigator::hasRoute(const QString& route) const { return find(route) != nullptr; }

bool Navigator::checkArguments(const RouteDefinition& route, const QVariantMap& given, QVariantMap& checked) const {
    // Starts from everything given, so an argument the route does not declare is passed on
    // unchecked.
    checked = given;
    for (const RouteArgument& argument : route.arguments) {
        const auto it = given.constFind(argument.name);
        // A null or undefined value from QML counts as not given. For an optional argument the key
        // is removed too, so that the page sees it absent and not null.
        if (it == given.constEnd() || !it->isValid() || it->isNull()) {
            if (argument.required) {
                log(QStringLiteral("route ") + route.name + QStringLiteral(" refused: missing argument ") + argument.name);
                return false;
            }
            checked.remove(argument.name);
            continue;
        }
        QVariant converted;
        if (!convertArgument(*it, argument.type, converted)) {
            log(QStringLiteral("route ") + route.name + QStringLiteral(" refused: argument ") + argument.name +
                QStringLiteral(" is a ") + QString::fromLatin1(it->typeName()) + QStringLiteral(", not a ") +
                QString::fromLatin1(QMetaType(argument.type).name()));
            return false;
        }
        // The page gets the converted value: a double 3.0 for a declared `Int` arrives as the
        // integer 3.
        checked.insert(argument.name, converted);
    }
    return true;
}

// Null means that nothing may open: no view, or arguments the route refuses. An unknown route is
// different and still gives an entry, with an empty page.
std::unique_ptr<Navigator::Entry> Navigator::makeEntry(const QString& route, const QVariantMap& arguments) {
    if (!stackView_) {
        log(QStringLiteral("no stack view attached; cannot open ") + route);
        return nullptr;
    }
    auto entry = std::make_unique<Entry>();
    entry->route = route;
    // Made before the page, because the recipe run in `createPage` is handed this object.
    entry->scope = std::make_unique<QObject>();
    const RouteDefinition* definition = find(route);
    if (!definition) {
        log(QStringLiteral("unknown route ") + route + QStringLiteral(": showing an empty page"));
        entry->arguments = arguments;
    } else if (!checkArguments(*definition, arguments, entry->arguments)) {
        return nullptr;
    }
    entry->page = createPage(definition, *entry);
    return entry;
}

// Always comes back with an item: a route without a screen, one that fails to load and an unknown
// one all end in the empty page at the bottom.
QQuickItem* Navigator::createPage(const RouteDefinition* route, Entry& entry) {
    QQmlEngine* engine = qmlEngine(stackView_);
    QQuickItem* page = nullptr;
    if (route && route->url.isEmpty()) {
        log(QStringLiteral("route ") + route->name + QStringLiteral(" has no screen yet: showing an empty page"));
    } else if (route && engine) {
        QVariantMap properties{{QStringLiteral("navigator"), QVariant::fromValue<QObject*>(this)},
                               {QStringLiteral("routeArgs"), entry.arguments}};
        // A recipe that throws costs the page only the recipe's own properties; it is still loaded
        // with the two set above.
        try {
            if (route->properties) {
                RouteContext context{container_, *this, entry.arguments, entry.scope.get(), stackView_};
                const QVariantMap extra = route->properties(context);
                for (auto it = extra.constBegin(); it != extra.constEnd(); ++it) properties.insert(it.key(), it.value());
            }
        } catch (const std::exception& e) {
            log(QStringLiteral("route ") + route->name + QStringLiteral(" could not be prepared: ") +
                QString::fromUtf8(e.what()));
        }
        QQmlComponent component(engine, QUrl(route->url));
        QObject* object = component.isReady() ? component.beginCreate(qmlContext(stackView_)) : nullptr;
        if (object) {
            // Only the properties the page declares: a page needs not take them all.
            QVariantMap declared;
            for (auto it = properties.constBegin(); it != properties.constEnd(); ++it)
                if (object->metaObject()->indexOfProperty(it.key().toUtf8().constData()) >= 0) declared.insert(it.key(), it.value());
            // Set between `beginCreate` and `completeCreate`, so that the values are there before
            // the page's bindings are evaluated and its `Component.onCompleted` runs.
            component.setInitialProperties(object, declared);
            component.completeCreate();
        }
        page = qobject_cast<QQuickItem*>(object);
        if (!page) {
            // The root may have been created and still be no item, a window for example; it cannot
            // go on the stack and is deleted here. Deleting null is harmless when nothing was
            // made.
            delete object;
            log(QStringLiteral("route ") + route->name + QStringLiteral(" failed to load: ") + component.errorString().trimmed());
        }
    }
    if (!page) {
        page = new QQuickItem;
        page->setObjectName(QStringLiteral("navigatorEmptyPage"));
    }
    // The page is deleted by `release`. Without this the JavaScript engine, which is handed the
    // page in `callStack`, might claim it for its garbage collection.
    QQmlEngine::setObjectOwnership(page, QQmlEngine::CppOwnership);
    // The stack view's child, so that controls are found below the window's root.
    page->setParent(stackView_);
    return page;
}

// Goes through the JavaScript engine because the stack view's own methods take a variable list of
// arguments. False covers a missing engine, a missing method and an error thrown by the view;
// callers then leave `stack_` as it was.
bool Navigator::callStack(const char* method, const QVariantList& arguments) {
    QQmlEngine* engine = qmlEngine(stackView_);
    if (!engine) return false;
    QJSValue view = engine->newQObject(stackView_);
    QJSValue function = view.property(QString::fromLatin1(method));
    if (!function.isCallable()) return false;
    QJSValueList values;
    for (const QVariant& argument : arguments) values << engine->toScriptValue(argument);
    // Pages change at once: a desktop window has no room for slide-ins, and tests see
    // the page they asked for without waiting for a transition.
    const QMetaObject* meta = stackView_->metaObject();
    // Looked up by name in the view's meta-object; a view without this enumeration gets 0.
    const int operations = meta->indexOfEnumerator("Operation");
    const int immediate = operations >= 0 ? meta->enumerator(operations).keyToValue("Immediate") : 0;
    values << QJSValue(immediate);
    const QJSValue answer = function.callWithInstance(view, values);
    if (answer.isError()) {
        log(QStringLiteral("stack view ") + QString::fromLatin1(method) + QStringLiteral(" failed: ") + answer.toString());
        return false;
    }
    return true;
}

bool Navigator::push(const QString& route, const QVariantMap& arguments) {
    auto entry = makeEntry(route, arguments);
    if (!entry) return false;
    QQuickItem* page = entry->page;
    // The entry joins `stack_` only after the view has taken the page. On a refusal the page and
    // its scope are released and the former page stays on top.
    if (!callStack("push", {QVariant::fromValue<QObject*>(page)})) {
        release(std::move(entry));
        return false;
    }
    stack_.push_back(std::move(entry));
    log(QStringLiteral("push ") + route + QStringLiteral(" (depth ") + QString::number(stack_.size()) + ')');
    // After the entry is recorded: only now does the page below count as covered.
    closeCoveredPopups();
    emit stackChanged();
    return true;
}

bool Navigator::replace(const QString& route, const QVariantMap& arguments) {
    // With nothing to replace, this is an ordinary push.
    if (stack_.empty()) return push(route, arguments);
    auto entry = makeEntry(route, arguments);
    if (!entry) return false;
    if (!callStack("replace", {QVariant::fromValue<QObject*>(entry->page.data())})) {
        release(std::move(entry));
        return false;
    }
    // The old entry stays recorded until the view has made the change. Moving it out leaves an
    // empty slot, which the new one fills, so the depth is the same. `pageClosed` is not sent for
    // a replaced page.
    release(std::move(stack_.back()));
    stack_.back() = std::move(entry);
    log(QStringLiteral("replace with ") + route);
    emit stackChanged();
    return true;
}

bool Navigator::back(const QVariant& result) {
    if (stack_.empty()) return false;
    QQuickItem* page = stack_.back()->page;
    // The page is asked first, even the root. If its `handleBack` returns true it has used the
    // request itself, perhaps to close something of its own: the page stays, and the caller hears
    // that the request was dealt with.
    if (page && page->metaObject()->indexOfMethod("handleBack()") >= 0) {
        QVariant kept;
        QMetaObject::invokeMethod(page, "handleBack", Q_RETURN_ARG(QVariant, kept));
        if (kept.toBool()) return true;
    }
    // The root is not closed; false tells the caller that there is nowhere to go back to.
    if (stack_.size() < 2) return false;
    // The empty first argument means the top page alone and puts the operation that `callStack`
    // appends in second place.
    if (!callStack("pop", {QVariant()})) return false;
    auto entry = std::move(stack_.back());
    stack_.pop_back();
    // Copied out because the signal below still needs it after the entry is gone.
    const QString route = entry->route;
    release(std::move(entry));
    log(QStringLiteral("back from ") + route + QStringLiteral(" (depth ") + QString::number(stack_.size()) + ')');
    // Sent last, when `stack_` already ends with the page below: a receiver may ask for the
    // current page or push another.
    emit stackChanged();
    emit pageClosed(route, result);
    return true;
}

// Goes past `handleBack`, so no page can hold it up, and sends no `pageClosed` for the pages it
// closes. One `stackChanged` covers them all.
void Navigator::popToRoot() {
    while (stack_.size() > 1) {
        if (!callStack("pop", {QVariant()})) return;
        release(std::move(stack_.back()));
        stack_.pop_back();
    }
    emit stackChanged();
}

QString Navigator::currentRoute() const { return stack_.empty() ? QString() : stack_.back()->route; }

QQuickItem* Navigator::currentPage() const { return stack_.empty() ? nullptr : stack_.back()->page.data(); }

QVariantMap Navigator::currentArguments() const { return stack_.empty() ? QVariantMap() : stack_.back()->arguments; }

void Navigator::release(std::unique_ptr<Entry> entry) {
    if (!entry) return;
    // The page may still be in the middle of delivering the click that closed it.
    if (entry->page) {
        entry->page->setParentItem(nullptr);
        entry->page->setVisible(false);
        entry->page->deleteLater();
    }
    // Scheduled after the page, so the page goes first and its bindings do not outlive the
    // controllers they read. The scope gives up its pointer because the event loop deletes the
    // object now.
    if (entry->scope) entry->scope.release()->deleteLater();
}

}  // namespace quillora
