/*
 * Assembles the help page's sections as nested maps that carry catalogue keys instead of readable
 * text. The two lists that depend on the platform, recording and questions, are built first and
 * then placed among the fixed sections, whose order in the returned list is fixed. The version
 * line is made separately from the version string given at construction.
 */
#include "features/help/screens/help_screen_content.h"

namespace quillora {

namespace {

// The description key is derived, not passed: "helpClipboard" gives "helpClipboardDesc", so both
// keys have to be in the catalogue under exactly these names.
QVariantMap entry(const QString& titleKey) {
    return {{QStringLiteral("titleKey"), titleKey}, {QStringLiteral("descriptionKey"), titleKey + QStringLiteral("Desc")}};
}

QVariantMap section(const QString& icon, const QString& titleKey, const QVariantList& items) {
    return {{QStringLiteral("icon"), icon}, {QStringLiteral("titleKey"), titleKey}, {QStringLiteral("items"), items}};
}

}  // namespace

HelpScreenContent::HelpScreenContent(QString version, QObject* parent) : QObject(parent), version_(std::move(version)) {}

QVariantList HelpScreenContent::sections(const PlatformFeatures& features) {
    // The optional entries go between the two fixed ones: with both features the list has four
    // entries, with neither just the hotkey and the clipboard.
    QVariantList recording{entry(QStringLiteral("helpDesktopHotkey"))};
    // The bubble's own entry takes the feature's name; its description is keyed apart.
    if (features.floatingBubble)
        recording << QVariantMap{{QStringLiteral("titleKey"), QStringLiteral("helpFloatingBubble")},
                                 {QStringLiteral("descriptionKey"), QStringLiteral("helpFloatingBubbleDesc")}};
    if (features.shareIntoApp) recording << entry(QStringLiteral("helpImportFromWhatsApp"));
    recording << entry(QStringLiteral("helpClipboard"));

    QVariantList faq{entry(QStringLiteral("helpFaqNoTranscript"))};
    // Follows the same flag as the bubble's entry above, so the question about a missing bubble
    // appears only where the bubble is described.
    if (features.floatingBubble) faq << entry(QStringLiteral("helpFaqBubbleMissing"));
    faq << entry(QStringLiteral("helpFaqApiKeyError")) << entry(QStringLiteral("helpFaqWhereAreNotes"));

    return {
        section(QStringLiteral("play_circle"), QStringLiteral("helpGettingStarted"),
                {entry(QStringLiteral("helpFirstRecording")), entry(QStringLiteral("helpSettingUpTranscription")),
                 entry(QStringLiteral("helpAutoTranscribe"))}),
        section(QStringLiteral("mic"), QStringLiteral("helpRecording"), recording),
        section(QStringLiteral("smart_toy"), QStringLiteral("helpAiFeatures"),
                {entry(QStringLiteral("helpAiSummarization")), entry(QStringLiteral("helpSpeakerDetection")),
                 entry(QStringLiteral("helpTaskExtraction"))}),
        section(QStringLiteral("help_outline"), QStringLiteral("helpFaq"), faq),
    };
}

QString HelpScreenContent::versionLabel(const QString& version) {
    // Takes the part before the first plus sign; a version without one is kept whole, so "1.0.34"
    // gives "Quillora v1.0.34".
    return QStringLiteral("Quillora v") + version.section(QLatin1Char('+'), 0, 0);
}

}  // namespace quillora
