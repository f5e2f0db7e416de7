#pragma once

#include <QHash>
#include <QObject>
#include <QVariantList>
#include <functional>

namespace quillora {

class HomeController;
class L10n;

// The home screen's "more" menu: its entries for the current list (which show, which
// are highlighted, their texts and icons) and the dispatch of a chosen value.
class HomeOverflowMenu : public QObject {
    Q_OBJECT
    // Each: value ("" for a divider), text, icon, highlighted, hasSwitch, switchOn.
    Q_PROPERTY(QVariantList entries READ entries NOTIFY entriesChanged)
public:
    // What the entries are chosen by, read from the home state.
    struct Flags {
        bool isRealProject = false;
        bool hasSynthesis = false;
        bool hasNotes = false;
        bool hasContext = false;
        bool compactView = false;
        bool floatingBubble = false;
        // Whether this platform can draw the bubble at all; without it the menu has no
        // switch for it.
        bool bubbleAvailable = false;
    };

    // `actions`: what each value runs ("translator", "synthesis", "export", ...).
    HomeOverflowMenu(HomeController& home, std::function<const L10n&()> texts,
                     QHash<QString, std::function<void()>> actions, QObject* parent = nullptr);

    QVariantList entries() const;
    // Runs the entry's action; a value not in the menu does nothing.
    Q_INVOKABLE void choose(const QString& value);

    static Flags flagsOf(const HomeController& home);
    static QVariantList entriesFor(const Flags& flags, const L10n& texts);
    // A project id that is neither all notes, a pseudo list nor the Trash.
    static bool isRealProject(const std::optional<QString>& projectId);

signals:
    void entriesChanged();

private:
    HomeController& home_;
    std::function<const L10n&()> texts_;
    QHash<QString, std::function<void()>> actions_;
};

}  // namespace quillora
