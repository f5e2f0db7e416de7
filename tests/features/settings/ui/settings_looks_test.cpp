// How the settings page's transcription, key and model rows look at the smallest window
// and a usual one, in English, German and French: the Groq model chips stand in their own
// row, the key fields keep their text off the edge, and hints are set in the interface's face.
#include <QQuickItem>
#include <QTest>

#include "l10n/l10n_delegate.h"
#include "core/theme/app_theme.h"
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

// The section opened with Groq already stored, the way a person opens it (the page at its
// top, then the section's header) and at the section itself: each model chip is its
// label's one line high and wide enough for it, and the chips' row ends above the offline
// engines.
TEST_P(SettingsLooks, TheGroqModelChipsStandInTheirRowAboveTheOfflineEngines) {
    awaitTask(controller.setTranscriptionProvider(TranscriptionProvider::groq));
    const struct {
        std::optional<SettingsSection> at;
        const char* name;
    } ways[] = {{std::nullopt, "by_header"}, {SettingsSection::transcription, "at_section"}};
    for (const auto& way : ways) {
        for (const WindowCase& w : kWindows) {
            SCOPED_TRACE(std::string(way.name) + " " + w.name);
            open(way.at, w.size);
            if (!way.at) expand("transcription");
            ASSERT_TRUE(waitShown("settingsGroqModels"));
            QQuickItem* models = item("settingsGroqModels");
            ASSERT_TRUE(models);
            QList<QRectF> offline;
            for (const char* engine : {"settingsProvider_whisperLocal", "settingsProvider_parakeetLocal"}) {
                QQuickItem* row = item(engine);
                ASSERT_TRUE(row) << engine;
                offline << sceneRect(row);
            }
            for (const char* id : {"whisper-large-v3-turbo", "whisper-large-v3"}) {
                QQuickItem* tap = item(QStringLiteral("settingsModelChip_") + id);
                ASSERT_TRUE(tap) << id;
                QQuickItem* chip = tap->parentItem();
                QQuickItem* label = nullptr;
                for (QQuickItem* child : chip->childItems())
                    if (child->property("lineCount").isValid()) label = child;
                ASSERT_TRUE(label) << id;
                const qreal padding = 2 * AppTheme::spacingS();
                EXPECT_EQ(label->property("lineCount").toInt(), 1) << id;
                EXPECT_FALSE(label->property("truncated").toBool()) << id;
                EXPECT_GE(chip->width(), label->implicitWidth() + padding - 0.5) << id << " is narrower than its label";
                EXPECT_LE(chip->height(), label->property("contentHeight").toReal() + padding + 0.5) << id << " is a tall box";
                const QRectF chipRect = sceneRect(chip);
                const QRectF row = sceneRect(chip->parentItem());
                EXPECT_TRUE(row.adjusted(-0.5, -0.5, 0.5, 0.5).contains(chipRect)) << id << " reaches out of its row";
                EXPECT_LE(row.bottom(), sceneRect(models).bottom() + 0.5) << id << "'s row reaches out of the models";
                for (const QRectF& engine : offline) {
                    EXPECT_FALSE(chipRect.intersects(engine)) << id << " lies over the offline engines";
                    EXPECT_LT(row.bottom(), engine.top()) << id << "'s row ends below an offline engine's top";
                }
            }
            scrollTo("settingsGroqModels");
            picture(shotName((std::string("groq_models_") + way.name).c_str(), w.name));
        }
    }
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
