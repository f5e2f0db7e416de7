// The language-model selectors: which providers are offered and in effect, which model
// each selector shows, what picking stores, and the model editor's list and save rules.
#include "features/settings/sections/llm_model_selectors_controller.h"

#include <QSignalSpy>
#include <QTest>
#include <qcoro/qcorotimer.h>

#include "core/services/llm/llm_model_list_cache.h"
#include "core/services/llm/llm_models.h"
#include "l10n/l10n_scope.h"
#include "support/loaded_settings_fixture.h"

namespace quillora::test {

namespace {

// Each test drives one selectors controller over the loaded settings, with a discovery function
// that replies from memory. That function captures just the fixture's address, so answer and
// asked, declared after selectors, are first read when a request is made and a test can fill
// answer beforehand.
class LlmSelectorsTest : public LoadedSettingsFixture {
protected:
    void SetUp() override {
        // The list cache is reached through static calls, so its content outlives a fixture
        // object. Without this clear, a list stored by one test could still be found by the next
        // one in the same process.
        LLMModelListCache::clear();
        LoadedSettingsFixture::SetUp();
    }

    // Discovery that answers `answer` for every provider after the event loop turns.
    ModelIdEditorController::Discover discovery() {
        // The provider's name is noted before the reply is prepared, so asked records the requests
        // in order, including those whose answer is dropped later, and its size is already 1 when
        // the first delay is chosen.
        return [this](LLMProvider provider) {
            asked << llmProviderName(provider);
            // The first request answers last, as a slow first reply would.
            const int delayMs = asked.size() == 1 ? 60 : 1;
            // The list is copied into the call here. A test may change answer while a request is
            // under way, and the pending reply keeps the models it started with.
            return answerAfter(answer, delayMs);
        };
    }
    // Both parameters are taken by value because the coroutine suspends before it uses models. A
    // reference could point at a list that was changed or gone by the time it resumes.
    static QCoro::Task<QList<LLMModel>> answerAfter(QList<LLMModel> models, int delayMs) {
        co_await QCoro::sleepFor(std::chrono::milliseconds(delayMs));
        co_return models;
    }

    // The order is Anthropic, OpenAI, Gemini, Groq, which is not the order in which providers are
    // offered. All four are written on each call, so an empty string takes away a key left by an
    // earlier call.
    void keys(const QString& anthropic, const QString& openai, const QString& gemini, const QString& groq) {
        controller.setAnthropicKey(anthropic);
        controller.setOpenAIKey(openai);
        controller.setGeminiKey(gemini);
        controller.setGroqKey(groq);
    }
    // Sets one setting by its field name, then runs the event loop for 20 ms so that work queued
    // by the change can finish. An invalid QVariant stands for a setting with nothing stored.
    void store(const char* field, const QVariant& value) {
        controller.changeSetting(QString::fromLatin1(field), value);
        QTest::qWait(20);
    }
    // Polls up to 200 times for 5 ms, about one second. It returns without a failure when the time
    // is up, so the expectations after it have to show that the list never came.
    void waitForList(ModelIdEditorController& editor) {
        for (int i = 0; i < 200 && editor.waiting(); ++i) QTest::qWait(5);
    }

    L10nScope l10n{QStringLiteral("en")};
    // Takes controller from the base fixture and l10n from the line above. Members are built in
    // declaration order, so l10n has to stay in front of it.
    LlmModelSelectorsController selectors{controller, discovery(), l10n};
    QList<LLMModel> answer;
    QStringList asked;
};

}  // namespace

// With four empty keys there is nothing to select, and asking for the main editor must not
// announce one either.
TEST_F(LlmSelectorsTest, WithoutAnyKeyOnlyTheHintTileShows) {
    keys("", "", "", "");
    EXPECT_FALSE(selectors.configured());
    EXPECT_TRUE(selectors.providers().isEmpty());
    EXPECT_FALSE(selectors.anyKey());
    
    QSignalSpy opened(&selectors, &LlmModelSelectorsController::editorOpened);
    selectors.openEditor("main");
    EXPECT_EQ(opened.size(), 0);
}

// A stored provider counts only while it has a key. Otherwise the first provider with a key takes
// effect, and the main model shows the stored id or that provider's default.
TEST_F(LlmSelectorsTest, TheEffectiveProviderAndTheShownModels) {
    struct Case {
        const char* name;
        QStringList keys;  // anthropic, openai, gemini, groq
        QVariant storedProvider;
        QVariant storedModel;
        QString provider;
        QString label;
        QString mainModel;
        QString strongModel;
    };
    // In the first row Groq is stored but only OpenAI has a key, so the provider and main model
    // are OpenAI's, while the strong default still goes by the stored Groq id. The unknown id
    // "mistral" has no strong default, hence the empty text. With nothing stored, as in the last
    // row, the strong default follows the effective provider.
    const QList<Case> cases{
        {"only OpenAI, Groq stored", {"", "sk", "", ""}, "groq", QVariant(), "openai", "OpenAI", "gpt-4o-mini",
         "deepseek-r1-distill-llama-70b"},
        {"only OpenAI with a stored model", {"", "sk", "", ""}, "groq", "gpt-4.1", "openai", "OpenAI", "gpt-4.1",
         "deepseek-r1-distill-llama-70b"},
        {"Groq and Gemini, nothing stored", {"", "", "AIza", "gsk"}, QVariant(), QVariant(), "groq", "Groq (Free)",
         "openai/gpt-oss-120b", "deepseek-r1-distill-llama-70b"},
        {"an unknown stored id", {"a", "", "", ""}, "mistral", QVariant(), "anthropic", "Anthropic",
         "claude-haiku-4-5-20251001", ""},
        {"Gemini alone", {"", "", "AIza", ""}, QVariant(), QVariant(), "gemini", "Google Gemini", "gemini-2.5-flash",
         "gemini-2.5-pro"},
    };
    // The rows share one fixture, so each one writes all the keys and both settings. The invalid
    // QVariant in the third row, for example, removes the "gpt-4.1" left by the second.
    for (const Case& c : cases) {
        keys(c.keys[0], c.keys[1], c.keys[2], c.keys[3]);
        store("selectedLlmProvider", c.storedProvider);
        store("selectedLlmModel", c.storedModel);
        EXPECT_TRUE(selectors.configured()) << c.name;
        EXPECT_EQ(selectors.providerId(), c.provider) << c.name;
        EXPECT_EQ(selectors.providerLabel(), c.label) << c.name;
        EXPECT_EQ(selectors.mainModel(), c.mainModel) << c.name;
        EXPECT_EQ(selectors.strongModel(), c.strongModel) << c.name;
        // No row stores a rewrite model, and unlike the other two selectors this one shows no
        // default in its place.
        EXPECT_EQ(selectors.rewriteModel(), "") << c.name;
    }
}

// The keys are given in another order than the expected ids, so the list cannot simply echo them.
// Nothing is stored, which makes the first offered provider the current one.
TEST_F(LlmSelectorsTest, ProvidersAreOfferedInTheirFixedOrder) {
    keys("a", "b", "c", "d");
    QStringList ids;
    for (const QVariant& p : selectors.providers()) ids << p.toMap().value("id").toString();
    EXPECT_EQ(ids, (QStringList{"groq", "anthropic", "openai", "gemini"}));
    EXPECT_TRUE(selectors.providers().first().toMap().value("current").toBool());
}

TEST_F(LlmSelectorsTest, PickingAProviderStoresItWithItsDefaultModel) {
    keys("", "", "AIza", "gsk");
    // A Groq model is stored first, so the test can tell that picking Gemini replaces the model
    // too and does not leave one from the former provider.
    store("selectedLlmModel", "openai/gpt-oss-20b");
    selectors.pickProvider("gemini");
    // The pick reaches the rows some time after the call returns, so the model row is polled for
    // up to a second before both rows are compared.
    for (int i = 0; i < 100 && row("llm_model") != "gemini-2.5-flash"; ++i) QTest::qWait(10);
    EXPECT_EQ(row("llm_provider"), "gemini");
    EXPECT_EQ(row("llm_model"), "gemini-2.5-flash");
    EXPECT_EQ(selectors.providerLabel(), "Google Gemini");
}

// Provider and model disagree on purpose here: Groq is stored and has the key, but "gpt-4o"
// belongs to OpenAI's list.
TEST_F(LlmSelectorsTest, TheMainEditorListsTheStoredModelsProviderAndWarnsOfAnUnofferedModel) {
    keys("", "", "", "gsk");
    store("selectedLlmProvider", "groq");
    store("selectedLlmModel", "gpt-4o");
    // The reply has to be set before the editor opens, since the request copies it. It leaves out
    // "gpt-4o", which is what brings up the warning later.
    answer = {LLMModel::custom("gpt-4.1", LLMProvider::openai), LLMModel::custom("gpt-4o-mini", LLMProvider::openai)};
    QSignalSpy opened(&selectors, &LlmModelSelectorsController::editorOpened);
    selectors.openEditor("main");
    ASSERT_EQ(opened.size(), 1);
    // The signal carries the editor as a QObject pointer. The cast is asserted because the lines
    // below dereference the result.
    auto* editor = qobject_cast<ModelIdEditorController*>(opened.first().first().value<QObject*>());
    ASSERT_NE(editor, nullptr);
    // The first request takes 60 ms and the event loop has not run since the editor opened, so
    // this and the next two checks see the state before the answer.
    EXPECT_TRUE(editor->waiting());
    EXPECT_EQ(editor->header(), "Fallback (4):") << "the built-in OpenAI list's size while waiting";
    EXPECT_FALSE(editor->showNotOfferedWarning()) << "no warning before the answer";
    waitForList(*editor);
    EXPECT_EQ(asked, QStringList{"openai"}) << "a stored model decides which list is asked for";
    EXPECT_EQ(editor->header(), "From the API (2):");
    EXPECT_TRUE(editor->showNotOfferedWarning());
    EXPECT_EQ(editor->fieldText(), "gpt-4o");
    EXPECT_EQ(editor->title(), "Select AI Model");
    EXPECT_EQ(editor->fieldHint(), "e.g. gpt-4o, claude-3-opus-20240229");
}

// Neither "mistral" nor "my-own-model" leads to a known provider, so the editor has no list to
// request and no built-in one to show.
TEST_F(LlmSelectorsTest, AnUnknownModelAndProviderGiveAnEmptyFallback) {
    keys("", "", "", "gsk");
    store("selectedLlmProvider", "mistral");
    store("selectedLlmModelStrong", "my-own-model");
    QSignalSpy opened(&selectors, &LlmModelSelectorsController::editorOpened);
    selectors.openEditor("strong");
    auto* editor = qobject_cast<ModelIdEditorController*>(opened.first().first().value<QObject*>());
    ASSERT_NE(editor, nullptr);
    waitForList(*editor);
    EXPECT_TRUE(asked.isEmpty()) << "nothing to ask without a provider";
    EXPECT_EQ(editor->header(), "Fallback (0):");
    EXPECT_EQ(editor->models()->count(), 0);
    EXPECT_EQ(editor->fieldHint(), "") << "no strong default for an unknown provider";
}

// Saving an empty field means something different per kind: the main editor keeps its model, while
// the strong and rewrite editors clear theirs.
TEST_F(LlmSelectorsTest, SavingTheEditorsFollowsTheirOwnEmptyRules) {
    keys("", "sk", "", "");
    store("selectedLlmProvider", "openai");
    store("selectedLlmModel", "gpt-4o");
    store("selectedLlmModelStrong", "gpt-4.1");
    store("selectedLlmModelRewrite", "gpt-4o");
    const auto editor = [this](ModelIdEditorController::Kind kind) { return selectors.makeEditor(kind); };
    using Kind = ModelIdEditorController::Kind;

    ModelIdEditorController* main = editor(Kind::main);
    // Spaces alone count as empty, because the text is trimmed before it is judged.
    main->setFieldText("   ");
    main->save();
    QTest::qWait(30);
    EXPECT_EQ(row("llm_model"), "gpt-4o") << "an emptied main model keeps the model";

    ModelIdEditorController* strong = editor(Kind::strong);
    strong->submit("  ");
    EXPECT_TRUE(strong->isOpen()) << "Enter on a blank field does nothing";
    strong->setFieldText("");
    strong->save();
    QTest::qWait(30);
    // The row check is what proves the clearing. OpenAI's strong default is also "gpt-4.1", the
    // value stored at the start, so the shown model would look the same if the save had done
    // nothing.
    EXPECT_EQ(row("llm_model_strong"), "<none>");
    EXPECT_EQ(selectors.strongModel(), "gpt-4.1") << "the strong default shows again";

    ModelIdEditorController* rewrite = editor(Kind::rewrite);
    rewrite->setFieldText("");
    rewrite->save();
    QTest::qWait(30);
    EXPECT_EQ(row("llm_model_rewrite"), "<none>");
    EXPECT_EQ(selectors.rewriteModel(), "") << "the hint shows again";

    ModelIdEditorController* trimmed = editor(Kind::main);
    trimmed->setFieldText("  gpt-4.1-mini \t");
    trimmed->save();
    QTest::qWait(30);
    EXPECT_EQ(row("llm_model"), "gpt-4.1-mini");

    ModelIdEditorController* picked = editor(Kind::rewrite);
    QSignalSpy closed(picked, &ModelIdEditorController::closed);
    // Picking from the list stores the model and closes the editor in one step, without a call to
    // save().
    picked->pick("gpt-4o-mini");
    QTest::qWait(30);
    EXPECT_EQ(closed.size(), 1);
    EXPECT_EQ(row("llm_model_rewrite"), "gpt-4o-mini");
}

TEST_F(LlmSelectorsTest, ARefreshEmptiesTheCacheAndOnlyTheNewestAnswerShows) {
    keys("", "", "", "gsk");
    // An entry is put in the cache so that its absence after refresh() means something.
    LLMModelListCache::store(LLMProvider::groq, {LLMModel::custom("cached", LLMProvider::groq)});
    ModelIdEditorController* editor = selectors.makeEditor(ModelIdEditorController::Kind::main);
    answer = {LLMModel::custom("old-answer", LLMProvider::groq)};
    editor->load();
    // Changed between the two calls, so the lists can be told apart by size: one model from before
    // the refresh, two after it.
    answer = {LLMModel::custom("new-a", LLMProvider::groq), LLMModel::custom("new-b", LLMProvider::groq)};
    editor->refresh();
    // Checked before the event loop runs again, so the entry must be dropped by refresh() itself
    // and not when the new answer arrives.
    EXPECT_FALSE(LLMModelListCache::fresh(LLMProvider::groq).has_value());
    waitForList(*editor);
    QTest::qWait(100);  // past the first, slower answer
    EXPECT_EQ(editor->models()->count(), 2);
    EXPECT_EQ(editor->header(), "From the API (2):");
}

// Name and description are joined by a bullet. The second expectation is a bare name, with no
// bullet left dangling when there is nothing to add.
TEST_F(LlmSelectorsTest, ModelRowsShowNameAndDescription) {
    EXPECT_EQ(LlmModelListModel::subtitle(LLMModels::groq().first()), "GPT-OSS 120B • Best quality");
    EXPECT_EQ(LlmModelListModel::subtitle(LLMModels::openai().first()), "GPT-4o Mini");
}

}  // namespace quillora::test
