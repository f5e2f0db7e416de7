/*
 * Builds the rows of the home screen's overflow menu and runs the action behind a chosen one. The
 * home state is reduced to a set of flags, the flags and the texts give the rows, and a chosen
 * value is looked up among those same rows before its action runs. The rows are not cached but
 * computed at each read, so a change of the home state is merely passed on as a signal to read
 * them again.
 */
#include "features/home/screens/home_overflow_menu.h"

#include <QVariantMap>

#include "core/database/pseudo_view_ids.h"
#include "core/database/system_project_ids.h"
#include "core/platform/platform_features.h"
#include "features/home/screens/home_controller.h"
#include "l10n/l10n.h"

namespace quillora {

HomeOverflowMenu::HomeOverflowMenu(HomeController& home, std::function<const L10n&()> texts,
                                   QHash<QString, std::function<void()>> actions, QObject* parent)
    : QObject(parent), home_(home), texts_(std::move(texts)), actions_(std::move(actions)) {
    // Forwarded without comparing rows: a state change that leaves the menu as it was still makes
    // a bound view read the entries again.
    connect(&home_, &HomeController::stateChanged, this, &HomeOverflowMenu::entriesChanged);
}

// An absent id and an empty one both count as no project. The optional must be tested first, as
// the later checks dereference it.
bool HomeOverflowMenu::isRealProject(const std::optional<QString>& projectId) {
    return projectId && !projectId->isEmpty() && !PseudoViewIds::contains(*projectId) &&
           *projectId != SystemProjectIds::trash;
}

HomeOverflowMenu::Flags HomeOverflowMenu::flagsOf(const HomeController& home) {
    const HomeState& state = home.state();
    Flags flags;
    flags.isRealProject = isRealProject(state.currentProjectId);
    // A real id may be missing from the map. The synthesis and context flags then stay false, but
    // the project's rows still show, offering to synthesize rather than to view.
    if (flags.isRealProject && state.projectsMap.contains(*state.currentProjectId)) {
        const ProjectModel& project = state.projectsMap.value(*state.currentProjectId);
        flags.hasSynthesis = project.synthesisText && !project.synthesisText->isEmpty();
        flags.hasContext = project.context && !project.context->isEmpty();
    }
    flags.hasNotes = !state.notes.isEmpty();
    flags.compactView = state.isCompactView;
    flags.floatingBubble = state.isFloatingBubbleEnabled;
    flags.bubbleAvailable = PlatformFeatures::current().floatingBubble;
    return flags;
}

QVariantList HomeOverflowMenu::entriesFor(const Flags& f, const L10n& t) {
    QVariantList rows;
    const auto entry = [&rows](const QString& value, const QString& text, const QString& icon, bool highlighted,
                               bool hasSwitch = false, bool switchOn = false) {
        rows << QVariantMap{{"value", value},         {"text", text},           {"icon", icon},
                            {"highlighted", highlighted}, {"hasSwitch", hasSwitch}, {"switchOn", switchOn}};
    };
    // A divider is a row with an empty value, which is also why it cannot be chosen: choose()
    // turns an empty value away first.
    const auto divider = [&entry] { entry(QString(), QString(), QString(), false); };
    entry(QStringLiteral("translator"), t.translatorTitle(), QStringLiteral("translate"), true);
    divider();
    if (f.isRealProject)
        entry(QStringLiteral("synthesis"), f.hasSynthesis ? t.viewSynthesis() : t.synthesizeProject(),
              QStringLiteral("auto_awesome"), f.hasSynthesis);
    // A real project with an empty note list keeps its synthesis and context rows but gets no
    // export.
    if (f.isRealProject && f.hasNotes)
        entry(QStringLiteral("export"), t.exportProject(), QStringLiteral("share"), false);
    if (f.isRealProject)
        entry(QStringLiteral("edit_context"), t.editContext(), QStringLiteral("psychology"), f.hasContext);
    // The icon of the view the entry switches to.
    if (f.hasNotes)
        entry(QStringLiteral("view_mode"), f.compactView ? t.detailedView() : t.compactView(),
              f.compactView ? QStringLiteral("view_agenda") : QStringLiteral("view_headline"), false);
    entry(QStringLiteral("digest"), t.dailyDigest(), QStringLiteral("wb_sunny"), false);
    divider();
    entry(QStringLiteral("import"), t.importAudio(), QStringLiteral("audio_file"), false);
    entry(QStringLiteral("import_text"), t.importText(), QStringLiteral("text_fields"), false);
    // The bubble's flag is used twice, as the highlight and as the position of the switch.
    if (f.bubbleAvailable)
        entry(QStringLiteral("floating"), t.floatingBubble(), QStringLiteral("bubble_chart"), f.floatingBubble, true,
              f.floatingBubble);
    divider();
    entry(QStringLiteral("settings"), t.settings(), QStringLiteral("settings"), false);
    return rows;
}

QVariantList HomeOverflowMenu::entries() const { return entriesFor(flagsOf(home_), texts_()); }

void HomeOverflowMenu::choose(const QString& value) {
    if (value.isEmpty()) return;
    // The rows are built again here, so a value whose row has gone since the menu opened, such as
    // export after the list emptied, matches nothing and runs nothing.
    for (const QVariant& row : entries()) {
        if (row.toMap().value(QStringLiteral("value")).toString() != value) continue;
        // A row without a registered action yields an empty function here, and choosing it does
        // nothing.
        if (const auto action = actions_.value(value)) action();
        return;
    }
}

}  // namespace quillora
