// Notes moved from the home selection into a locked project while its vault is closed:
// the vault's dialog asks first, a wrong password is said in it while it stays open, and
// the notes move (sealed in the same write) only once it opened; cancelled, nothing moves
// and the user is told so. The stored rows are what a backup taken now would copy.
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

#include "core/utils/logger.h"
#include "support/home_page_parts_rig.h"
#include "support/scripted_password_dialog.h"

namespace quillora::test {
namespace {

class LockedMoveTest : public ::testing::Test {
protected:
    void SetUp() override {
        Logger::setPrinter([](const QString&) {});
        parts.parts();
    }
    void TearDown() override { Logger::resetPrinter(); }

    Note stored(const QString& id) { return *TaskWaiter::wait(rig.database.db().getNoteById(id)); }

    HomeTestRig rig;
    HomePagePartsRig parts{rig};
};

TEST_F(LockedMoveTest, TheVaultOpensBeforeTheMoveOrNothingMoves) {
    struct Case {
        const char* name;
        QStringList typed;
        bool moves;
        QString said;
    } cases[] = {
        {"cancelled", {""}, false, "info: The project is locked: nothing was moved"},
        {"a wrong password, then cancelled", {"wrong"}, false, "info: The project is locked: nothing was moved"},
        {"a wrong password, then the right one", {"wrong", "right-password"}, true, "info: Moved to Secret (2)"},
    };
    const ProjectModel secret = rig.addProject("Secret", QStringLiteral("🔒"), true);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        rig.vault.unlocked = false;
        rig.addNote("a", 3, QString("the door code is 4711"));
        rig.addNote("b", 2, QString("call the bank"));
        TaskWaiter::wait(rig.home().loadNotes());
        rig.home().clearSelection();
        rig.home().toggleSelection("a");
        rig.home().toggleSelection("b");
        ScriptedPasswordDialog dialog(parts.parts().navigation().passwordPrompt(), c.typed);

        TaskWaiter::wait(parts.parts().selection().moveSelectedAsync());
        auto moving = parts.parts().selection().moveToAsync(secret.id);
        TaskWaiter::wait(std::move(moving));

        EXPECT_EQ(dialog.opened, 1) << "the move did not ask for the vault";
        EXPECT_EQ(dialog.closed, 1);
        const QStringList wrong = c.typed.contains("wrong") ? QStringList{"vaultWrongPassword"} : QStringList();
        EXPECT_EQ(dialog.rejections, wrong);
        EXPECT_FALSE(dialog.openAtRejection.contains(false)) << "a wrong password closed the dialog";
        ASSERT_FALSE(rig.messages().isEmpty());
        EXPECT_EQ(rig.messages().last(), c.said);
        for (const QString& id : {QStringLiteral("a"), QStringLiteral("b")}) {
            const Note row = stored(id);
            EXPECT_EQ(row.projectId, c.moves ? std::optional<QString>(secret.id) : std::nullopt) << id.toStdString();
            // Moved: sealed in the same write; not moved: as it was, in clear, in the inbox.
            EXPECT_EQ(VaultCipher::isEncrypted(row.transcriptRaw), c.moves) << id.toStdString();
            EXPECT_EQ(VaultCipher::isEncrypted(row.title), c.moves && row.title.has_value());
        }
        TaskWaiter::wait(rig.notes.permanentlyDelete("a"));
        TaskWaiter::wait(rig.notes.permanentlyDelete("b"));
    }
}

// The vault open already, or a project that is not locked: nothing is asked.
TEST_F(LockedMoveTest, NoDialogWhenTheTargetIsOpenOrNotLocked) {
    const ProjectModel secret = rig.addProject("Secret", QStringLiteral("🔒"), true);
    const ProjectModel plain = rig.addProject("Plain");
    struct Case {
        const char* name;
        bool vaultOpen;
        QString target;
        bool sealed;
    } cases[] = {{"vault open", true, secret.id, true}, {"not locked", false, plain.id, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        rig.vault.unlocked = c.vaultOpen;
        rig.addNote("a", 3, QString("the door code is 4711"));
        TaskWaiter::wait(rig.home().loadNotes());
        rig.home().clearSelection();
        rig.home().toggleSelection("a");
        ScriptedPasswordDialog dialog(parts.parts().navigation().passwordPrompt(), {});
        TaskWaiter::wait(parts.parts().selection().moveSelectedAsync());
        auto moving = parts.parts().selection().moveToAsync(c.target);
        TaskWaiter::wait(std::move(moving));
        EXPECT_EQ(dialog.opened, 0);
        const Note row = stored("a");
        EXPECT_EQ(row.projectId, std::optional<QString>(c.target));
        EXPECT_EQ(VaultCipher::isEncrypted(row.transcriptRaw), c.sealed);
        TaskWaiter::wait(rig.notes.permanentlyDelete("a"));
    }
}

}  // namespace
}  // namespace quillora::test
