/*
 * Brings the fixed projects and writing styles into the state the program expects, inserting what
 * is missing and correcting what is there. Each project has its own rule for how much of an
 * existing row is overwritten: the Trash gets only its flag back, Calls also its position, and the
 * Scratchpad its name and look as well. Writing styles follow the built-in list, including the
 * removal of built-in rows the list no longer has. The steps look up rows by fixed ids, so running
 * them again adds no duplicates.
 */
#include "core/database/daos/system_seed_dao.h"

#include <QSet>

#include "core/database/built_in_writing_styles.h"
#include "core/database/daos/settings_dao.h"
#include "core/database/daos/writing_styles_dao.h"
#include "core/database/database_schema.h"

namespace quillora {


namespace {

std::optional<Project> projectById(const SqlConnection& db, const QString& id) {
    return db.selectOne(DatabaseSchema::projects(), QStringLiteral("SELECT * FROM projects WHERE id = ? LIMIT 1"), {id});
}

// Sets the flag that the rest of the store goes by, such as the sync queries that skip system
// projects. The callers pass 999997 for Calls, 999998 for the Scratchpad and 999999 for the Trash,
// so an ascending sort puts them in that order, after projects with smaller numbers.
ProjectsCompanion systemProject(const QString& id, const QString& name, const QString& color, const QString& icon,
                                int sortOrder) {
    ProjectsCompanion c = ProjectsCompanion::insert(id, name);
    c.color = color;
    c.icon = icon;
    c.sortOrder = qint64(sortOrder);
    c.isSystem = true;
    return c;
}

ProjectsCompanion scratchpadProject() {
    return systemProject(SystemProjectIds::scratchpad, QString::fromUtf8("Rýchle poznámky"),
                         QStringLiteral("#F59E0B"), QString::fromUtf16(u"\u26A1"), 999998);
}

}  // namespace

bool SystemSeedDao::isSystemProjectId(const QString& id) {
    return SystemProjectIds::contains(id);
}

void SystemSeedDao::initSystemProjects(const SqlConnection& db) {
    ensureTrashProjectExists(db);
    ensureScratchpadProjectExists(db);
    ensureCallsProjectExists(db);
}

void SystemSeedDao::ensureTrashProjectExists(const SqlConnection& db) {
    const auto existing = projectById(db, SystemProjectIds::trash);
    if (!existing) {
        db.insert(DatabaseSchema::projects(), systemProject(SystemProjectIds::trash, QStringLiteral("Trash"),
                                                            QStringLiteral("#EF4444"),
                                                            QString::fromUtf16(u"\U0001F5D1\uFE0F"), 999999));
    } else if (!existing->isSystem) {
        // Only the flag is written; the name, color, icon and position of an existing row stay as
        // they are. A row that already has the flag is not touched at all.
        ProjectsCompanion update;
        update.isSystem = true;
        db.update(DatabaseSchema::projects(), update, QStringLiteral("id = ?"), {SystemProjectIds::trash});
    }
}

void SystemSeedDao::ensureScratchpadProjectExists(const SqlConnection& db) {
    ProjectsCompanion values = scratchpadProject();
    if (!projectById(db, SystemProjectIds::scratchpad)) {
        db.insert(DatabaseSchema::projects(), values);
        return;
    }
    // The fields are copied one by one into an empty companion so that the update carries just
    // these columns and leaves the others alone. A changed name, color or icon is therefore reset
    // on each call.
    ProjectsCompanion update;
    update.name = values.name;
    update.color = values.color;
    update.icon = values.icon;
    update.sortOrder = values.sortOrder;
    update.isSystem = true;
    db.update(DatabaseSchema::projects(), update, QStringLiteral("id = ?"), {SystemProjectIds::scratchpad});
}

void SystemSeedDao::ensureCallsProjectExists(const SqlConnection& db) {
    if (!projectById(db, SystemProjectIds::calls)) {
        db.insert(DatabaseSchema::projects(), systemProject(SystemProjectIds::calls, QString::fromUtf8("Hovory"),
                                                            QStringLiteral("#3B82F6"),
                                                            QString::fromUtf16(u"\U0001F4DE"), 999997));
        return;
    }
    // Unlike the Scratchpad, an existing Calls project keeps its name, color and icon; only its
    // position and flag are restored.
    ProjectsCompanion update;
    update.sortOrder = qint64(999997);
    update.isSystem = true;
    db.update(DatabaseSchema::projects(), update, QStringLiteral("id = ?"), {SystemProjectIds::calls});
}

void SystemSeedDao::initBuiltInWritingStyles(const SqlConnection& db) {
    const auto& table = DatabaseSchema::writingStyles();
    // Collects each id of the current list, so that the cleanup at the end can tell which stored
    // built-in styles have been dropped from it.
    QSet<QString> ids;
    // An order the user gave the built-in styles outlives the start.
    const bool orderMoved = SettingsDao::getSetting(db, WritingStylesDao::builtInOrderMovedKey()).has_value();
    for (const auto& style : BuiltInWritingStyles::all()) {
        ids.insert(style.id);
        const auto existing =
            db.selectOne(table, QStringLiteral("SELECT * FROM writing_styles WHERE id = ? LIMIT 1"), {style.id});
        if (!existing) {
            WritingStylesCompanion row = WritingStylesCompanion::insert(style.id, style.name, style.stylePrompt);
            row.icon = style.icon;
            row.sortOrder = qint64(style.sortOrder);
            row.type = QStringLiteral("preset");
            row.isBuiltIn = true;
            db.insert(table, row);
        } else if (existing->isBuiltIn) {
            // Text and icon follow the list on each call. A row with the same id that is not
            // marked built-in reaches neither branch and stays unchanged.
            WritingStylesCompanion update;
            update.name = style.name;
            update.stylePrompt = style.stylePrompt;
            update.icon = style.icon;
            if (!orderMoved) update.sortOrder = qint64(style.sortOrder);
            db.update(table, update, QStringLiteral("id = ?"), {style.id});
        }
    }
    // Runs after the loop, when ids is complete; run earlier, it would delete styles that are
    // still in the list. The is_built_in condition keeps the user's own styles out of the cleanup.
    const auto builtIns = db.select(table, QStringLiteral("SELECT * FROM writing_styles WHERE is_built_in = 1"));
    for (const auto& style : builtIns)
        if (!ids.contains(style.id)) db.execute(QStringLiteral("DELETE FROM writing_styles WHERE id = ?"), {style.id});
}

}  // namespace quillora
