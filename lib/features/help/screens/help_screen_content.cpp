#include "features/help/screens/help_screen_content.h"

namespace quillora {

namespace {

QVariantMap entry(const QString& titleKey) {
    return {{QStringLiteral("titleKey"), titleKey},
            {QStringLiteral("fixedTitle"), QString()},
            {QStringLiteral("descriptionKey"), titleKey + QStringLiteral("Desc")}};
}

QVariantMap section(const QString& icon, const QString& titleKey, const QVariantList& items) {
    return {{QStringLiteral("icon"), icon}, {QStringLiteral("titleKey"), titleKey}, {QStringLiteral("items"), items}};
}

}  // namespace

HelpScreenContent::HelpScreenContent(QString version, QObject* parent) : QObject(parent), version_(std::move(version)) {}

QVariantList HelpScreenContent::sections() {
    // The bubble's name is the feature's own on every platform, so it is not translated.
    const QVariantMap bubble{{QStringLiteral("titleKey"), QString()},
                             {QStringLiteral("fixedTitle"), QStringLiteral("Floating bubble")},
                             {QStringLiteral("descriptionKey"), QStringLiteral("helpFloatingBubbleDesc")}};
    return {
        section(QStringLiteral("play_circle"), QStringLiteral("helpGettingStarted"),
                {entry(QStringLiteral("helpFirstRecording")), entry(QStringLiteral("helpSettingUpTranscription")),
                 entry(QStringLiteral("helpAutoTranscribe"))}),
        section(QStringLiteral("mic"), QStringLiteral("helpRecording"),
                {entry(QStringLiteral("helpDesktopHotkey")), bubble, entry(QStringLiteral("helpImportFromWhatsApp")),
                 entry(QStringLiteral("helpClipboard"))}),
        section(QStringLiteral("smart_toy"), QStringLiteral("helpAiFeatures"),
                {entry(QStringLiteral("helpAiSummarization")), entry(QStringLiteral("helpSpeakerDetection")),
                 entry(QStringLiteral("helpTaskExtraction"))}),
        section(QStringLiteral("help_outline"), QStringLiteral("helpFaq"),
                {entry(QStringLiteral("helpFaqNoTranscript")), entry(QStringLiteral("helpFaqBubbleMissing")),
                 entry(QStringLiteral("helpFaqApiKeyError")), entry(QStringLiteral("helpFaqWhereAreNotes"))}),
    };
}

QString HelpScreenContent::versionLabel(const QString& version) {
    return QStringLiteral("Quillora v") + version.section(QLatin1Char('+'), 0, 0);
}

}  // namespace quillora
