// The interpreter's history over a real database: order, titles, turn counts and times,
// and deletion with the reload that follows.
#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <gtest/gtest.h>

#include "core/database/daos/conversations_dao.h"
#include "features/translator/screens/conversation_history_controller.h"
#include "l10n/l10n_delegate.h"
#include "l10n/l10n_scope.h"
#include "l10n/locale_format.h"
#include "support/await_task.h"
#include "support/test_database.h"

namespace quillora::test {
namespace {

class ConversationHistory : public ::testing::Test {
protected:
    void SetUp() override {
        controller = std::make_unique<ConversationHistoryController>(dao(), [this]() -> const L10n& { return scope.current(); });
        tester = std::make_unique<QAbstractItemModelTester>(controller.get());
    }
    ConversationsDao& dao() { return db.db().conversationsDao(); }
    void add(const QString& id, const std::optional<QString>& title, int secondsAgo, int turns) {
        ConversationsCompanion c = ConversationsCompanion::insert(id, "en", "es");
        if (title) c.title = *title;
        c.createdAt = db.now().addSecs(-secondsAgo);
        awaitTask(dao().createConversation(c));
        for (int i = 0; i < turns; ++i)
            awaitTask(dao().addTurn(ConversationTurnsCompanion::insert(id + QString::number(i), id, "a")));
    }
    void load() {
        QSignalSpy done(controller.get(), &ConversationHistoryController::loadFinished);
        controller->load();
        ASSERT_TRUE(done.count() > 0 || done.wait(5000));
    }
    QStringList rows(int role) {
        QStringList out;
        for (int i = 0; i < controller->rowCount(); ++i) out << controller->index(i).data(role).toString();
        return out;
    }

    TestDatabase db;
    L10nScope scope{QStringLiteral("en")};
    std::unique_ptr<ConversationHistoryController> controller;
    std::unique_ptr<QAbstractItemModelTester> tester;
};

TEST_F(ConversationHistory, ListsNewestFirstWithTitlesCountsAndTimes) {
    EXPECT_TRUE(controller->loading());
    load();
    EXPECT_FALSE(controller->loading());
    EXPECT_EQ(controller->count(), 0);

    add("old", QString("SK ↔ DE"), 600, 2);
    add("new", std::nullopt, 10, 1);
    add("blank", QString(""), 300, 0);
    load();
    EXPECT_EQ(rows(ConversationHistoryController::IdRole), (QStringList{"new", "blank", "old"}));
    EXPECT_EQ(rows(ConversationHistoryController::TitleRole), (QStringList{"EN ↔ ES", "EN ↔ ES", "SK ↔ DE"}));
    const QString when = LocaleFormat("en").dateTime(db.now().addSecs(-10));
    EXPECT_EQ(rows(ConversationHistoryController::SubtitleRole).first(), "1 turn · " + when);
    EXPECT_TRUE(rows(ConversationHistoryController::SubtitleRole)[1].startsWith("0 turns · "));

    scope.setLocale("sk");
    controller->retranslate();
    EXPECT_TRUE(rows(ConversationHistoryController::SubtitleRole)[2].startsWith("2 "));
}

TEST_F(ConversationHistory, DeletingRemovesTheConversationWithItsTurnsAndReloads) {
    add("keep", std::nullopt, 20, 1);
    add("gone", std::nullopt, 10, 3);
    load();
    QSignalSpy reloaded(controller.get(), &ConversationHistoryController::loadFinished);
    controller->deleteConversation("gone");
    ASSERT_TRUE(reloaded.count() > 0 || reloaded.wait(5000));
    EXPECT_EQ(rows(ConversationHistoryController::IdRole), QStringList{"keep"});
    EXPECT_TRUE(awaitTask(dao().getTurns("gone")).isEmpty());
    EXPECT_EQ(awaitTask(dao().getTurns("keep")).size(), 1);
}

TEST(ConversationHistoryTexts, SubtitleWritesTheDayAndTimeAsTheInterfaceLanguageDoes) {
    const QDateTime local(QDate(2026, 3, 5), QTime(9, 7));
    const struct {
        const char* language;
        const char* text;
    } cases[] = {{"en", "3 turns · 3/5/2026, 9:07\u202fAM"},  // ICU sets a narrow no-break space before AM
                 {"fr", "3 interventions · 05/03/2026 09:07"},
                 {"ja", "3 件の発言 · 2026/3/5 9:07"},
                 {"de", "3 Beiträge · 5.3.2026, 09:07"}};
    for (const auto& c : cases)
        EXPECT_EQ(ConversationHistoryController::subtitleOf(3, local.toUTC(), lookupL10n(c.language)),
                  QString::fromUtf8(c.text)) << c.language;
}

}  // namespace
}  // namespace quillora::test
