// How the settings page's transcription, key and model rows look at the smallest window
// and a usual one, in English, German and French: the Groq model chips stand in their own
// row, the key fields keep their text off the edge, and hints are set in the interface's face.
#include <QQuickItem>
#include <QTest>

#include "l10n/l10n_delegate.h"
#include "support/item_finder.h"
#include "support/screen_text_audit.h"
#include "support/settings_page_fixture.h"

namespace quillora::test {

namespace {

class SettingsLooks : public SettingsPageFixture, public ::testing::WithParamInterface<const char*> {
protected:
    QString lang() const { return QString::fromLatin1(GetParam()); }
    void open(std::optional<SettingsSection> section, QSize size) {
        openPage(section, lang(), [this](SettingsScreenController::Dependencies& deps) { wireStylesClipboardAndLinks(deps); });
        page->view().resize(size);
        QTest::qWait(250);
    }
    // The language-model selectors show only once a provider has a key.
    void useAModelKey() {
        controller.setAnthropicKey(QStringLiteral("sk-ant-for-the-picture-0123456789"));
        awaitTask(controller.saveApiKeys());
    }
    static QRectF sceneRect(const QQuickItem* i) { return i->mapRectToScene(QRectF(0, 0, i->width(), i->height())); }
    QString shotName(const char* what, const char* size) { return QStringLiteral("settings_looks_%1_%2_%3").arg(what, size, lang()); }
};

struct WindowCase {
    QSize size;
    const char* name;
};
const WindowCase kWindows[] = {{QSize(900, 700), "900x700"}, {QSize(600, 500), "600x500"}};

}  // namespace

// Opened with Groq already chosen, the model chips are one line high and end above the
// offline engines.
TEST_P(SettingsLooks, TheGroqModelChipsStandInTheirRowAboveTheOfflineEngines) {
    awaitTask(controller.setTranscriptionProvider(TranscriptionProvider::groq));
    for (const WindowCase& w : kWindows) {
        SCOPED_TRACE(w.name);
        open(SettingsSection::transcription, w.size);
        ASSERT_TRUE(waitShown("settingsGroqModels"));
        QQuickItem* models = item("settingsGroqModels");
        QQuickItem* whisper = item("settingsProvider_whisperLocal");
        ASSERT_TRUE(models && whisper);
        for (const char* id : {"whisper-large-v3-turbo", "whisper-large-v3"}) {
            QQuickItem* tap = item(QStringLiteral("settingsModelChip_") + id);
            ASSERT_TRUE(tap) << id;
            QQuickItem* chip = tap->parentItem();
            EXPECT_LT(chip->height(), 56) << id << " is a tall box";
            EXPECT_LE(sceneRect(chip).bottom(), sceneRect(models).bottom() + 0.5) << id << " reaches out of its row";
            EXPECT_FALSE(sceneRect(chip).intersects(sceneRect(whisper))) << id << " lies over the offline engines";
        }
        scrollTo("settingsGroqModels");
        picture(shotName("groq_models", w.name));
    }
}

// The key row of the chosen cloud engine stands after all three cloud rows, under the
// last of them whichever is chosen, and names the engine whose key it tells of.
TEST_P(SettingsLooks, TheKeyRowStandsAfterTheCloudRowsAndNamesItsEngine) {
    controller.setOpenAIKey(QStringLiteral("sk-openai-for-the-picture-0123456789"));
    awaitTask(controller.saveApiKeys());
    const L10n texts = lookupL10n(lang());
    struct Case {
        TranscriptionProvider provider;
        QString shown;
    };
    const Case cases[] = {{TranscriptionProvider::groq, "Groq — " + texts.apiKeyMissing()},
                          {TranscriptionProvider::openai, "OpenAI Whisper — " + texts.apiKeyConfigured()},
                          {TranscriptionProvider::elevenlabs, "ElevenLabs — " + texts.apiKeyMissing()}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shown.toStdString());
        awaitTask(controller.setTranscriptionProvider(c.provider));
        open(SettingsSection::transcription, QSize(900, 700));
        ASSERT_TRUE(waitShown("settingsTranscriptionKeyRow"));
        QQuickItem* row = item("settingsTranscriptionKeyRow");
        QQuickItem* last = item("settingsProvider_elevenlabs");
        ASSERT_TRUE(last);
        EXPECT_GE(sceneRect(row).top(), sceneRect(last).bottom() - 0.5) << "the key row stands above the last cloud row";
        QStringList shown;
        for (QQuickItem* label : ScreenTextAudit::textItems(row)) shown << label->property("text").toString();
        EXPECT_TRUE(shown.contains(c.shown)) << shown.join(" | ").toStdString();
    }
    scrollTo("settingsProviderCard");
    picture(shotName("key_row_elevenlabs", "900x700"));
}

// The typed key and the hint begin a field's padding away from its left edge.
TEST_P(SettingsLooks, TheKeyFieldsKeepTheirTextOffTheLeftEdge) {
    open(SettingsSection::apiKeys, QSize(600, 500));
    int fields = 0;
    for (const char* id : {"groq", "openai", "elevenLabs", "anthropic", "gemini", "firecrawl"}) {
        QQuickItem* field = item(QStringLiteral("settingsKey_") + id);
        ASSERT_TRUE(field) << id;
        ++fields;
        EXPECT_GE(field->property("leftPadding").toReal(), 8) << id;
    }
    EXPECT_EQ(fields, 6);
    scrollTo("settingsKey_groq");
    picture(shotName("key_fields", "600x500"));
}

// A model field's hint is drawn in the face of the page's other texts, not a serif one.
TEST_P(SettingsLooks, ModelHintsAreSetInTheInterfacesFace) {
    useAModelKey();
    open(SettingsSection::llm, QSize(900, 700));
    // The field that shows its hint: no model is chosen there, so it is not set in monospace.
    QQuickItem* hint = nullptr;
    for (const char* kind : {"rewrite", "strong", "main"}) {
        QQuickItem* label = lookup(QStringLiteral("settingsLlmModel_") + kind);
        if (!hint && label && label->isVisible() && label->property("font").value<QFont>().family() != "monospace") hint = label;
    }
    ASSERT_TRUE(hint) << "no model field shows its hint";
    const QFont face = hint->property("font").value<QFont>();
    const QStringList families = ScreenTextAudit::shape(hint->property("text").toString(), face).families;
    ASSERT_FALSE(families.isEmpty());
    for (const QString& family : families) EXPECT_FALSE(family.contains("Serif") && !family.contains("Sans")) << family.toStdString();
    EXPECT_FALSE(face.italic());
    scrollTo(hint->objectName());
    picture(shotName("model_hints", "900x700"));
}

INSTANTIATE_TEST_SUITE_P(Languages, SettingsLooks, ::testing::Values("en", "de", "fr"));

}  // namespace quillora::test
