#include "layer_table.h"

#include <algorithm>

namespace quillora::test {

namespace {

const QString kScreens = QStringLiteral("features/*");

}  // namespace

LayerTable::LayerTable(std::vector<Tier> tiers, std::vector<Pair> exceptions)
    : tiers_(std::move(tiers)), exceptions_(std::move(exceptions)) {}

const LayerTable& LayerTable::tree() {
    // Bottom to top.
    static const LayerTable table(
        {
            {{"l10n"}},
            {{"core/utils", "core/testing"}},
            {{"core/database", "core/storage", "core/media", "core/platform", "core/network", "core/theme",
              "core/providers"}},
            {{"core/notes"}},
            // The helpers (share sheet, file picker, permissions, connectivity) stand on the
            // services' files and settings stores, and services hand work to them.
            {{"core/services", "core/services/notes", "core/helpers"}, true},
            {{"core/failure_texts"}},
            {{"core/widgets"}},
            {{"features/notes"}},
            {{kScreens}},
            // The application and its composition root (app/providers), which builds every
            // service with the application's own pieces (dictation, start-up arguments).
            {{"app", "app/providers"}, true},
            {{"main"}},
        },
        {
            // The database file lies in the platform's data folder.
            {"core/database", "core/storage"},
            // A screen's factory reads its services from the container by the providers the
            // composition root declares (names and forward declarations only).
            {kScreens, "app/providers"},
            // The screens one shows inside another: the account pages hold the settings'
            // device list and sync group, the settings page the note page's writing-style
            // editor, and the first-run pages the settings' Whisper download dialogs; the
            // home list takes the note page's requests (HomeListHooks) and runs the first-run
            // checks and the speech provider picker at its start.
            {"features/auth", "features/settings"},
            {"features/settings", "features/note_detail"},
            {"features/onboarding", "features/settings"},
            {"features/home", "features/note_detail"},
            {"features/home", "features/onboarding"},
            // The work a user starts on a note page (NoteModelWork, NoteDetailController and
            // the results they hand the page) tells its outcome in the user's words, on the
            // window's message bar once the page has gone.
            {"core/services/notes", "core/failure_texts"},
            {"core/services/notes", "core/widgets"},
            // The program `quillora` links only the channel codec and the media writer, and
            // takes the trace marks' names from the library.
            {"runner", "core/utils"},
            {"runner", "core/platform"},
            {"runner", "core/media"},
        });
    return table;
}

QString LayerTable::layerOf(const QString& path) const {
    if (path.startsWith(QStringLiteral("runner/"))) return QStringLiteral("runner");
    if (!path.startsWith(QStringLiteral("lib/"))) return {};
    const QString below = path.mid(4);
    QString best;
    for (const Tier& tier : tiers_) {
        for (const QString& layer : tier.layers) {
            if (layer == kScreens) continue;
            if (below.startsWith(layer + '/') && layer.size() > best.size()) best = layer;
        }
    }
    if (!best.isEmpty()) return best;
    if (below.startsWith(QStringLiteral("features/"))) {
        const QStringList parts = below.split('/');
        if (parts.size() > 2) return QStringLiteral("features/") + parts.at(1);
    }
    return {};
}

int LayerTable::tierOf(const QString& layer) const {
    for (int i = 0; i < int(tiers_.size()); ++i) {
        if (tiers_[i].layers.contains(layer)) return i;
    }
    if (layer != kScreens && layer.startsWith(QStringLiteral("features/"))) {
        for (int i = 0; i < int(tiers_.size()); ++i) {
            if (tiers_[i].layers.contains(kScreens)) return i;
        }
    }
    return -1;
}

bool LayerTable::matches(const Pair& pair, const QString& from, const QString& to) const {
    const bool screen = from.startsWith(QStringLiteral("features/")) && tierOf(from) == tierOf(kScreens);
    return (pair.from == from || (screen && pair.from == kScreens)) && pair.to == to;
}

bool LayerTable::isException(const QString& from, const QString& to) const {
    return std::any_of(exceptions_.begin(), exceptions_.end(),
                       [&](const Pair& p) { return matches(p, from, to); });
}

bool LayerTable::allows(const QString& from, const QString& to) const {
    if (from == to || isException(from, to)) return true;
    const int a = tierOf(from);
    const int b = tierOf(to);
    if (a < 0 || b < 0) return false;
    return b < a || (a == b && tiers_[a].membersMeet);
}

}  // namespace quillora::test
