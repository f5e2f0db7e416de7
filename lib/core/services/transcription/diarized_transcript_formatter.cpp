/*
 * Walks the word list once and appends to one buffer, opening a labelled block whenever the
 * speaker changes and adding blanks only where the pieces bring none.
 */
#include "core/services/transcription/diarized_transcript_formatter.h"

#include <QHash>
#include <QJsonObject>

#include "l10n/l10n.h"
#include "l10n/l10n_catalogue.h"
#include "l10n/l10n_delegate.h"

namespace quillora {

namespace {

QString memberText(const QJsonObject& word, const QString& name, const QString& absent) {
    const QJsonValue value = word.value(name);
    if (value.isUndefined() || value.isNull()) return absent;
    // Speaker ids may arrive as numbers; these become their text so that they can serve as keys.
    return value.isString() ? value.toString() : value.toVariant().toString();
}

// A word beginning with one of these joins the previous word without a blank.
bool startsWithoutBlank(const QString& text) {
    static const QString joiners = QStringLiteral(" \t\n,.!?;:-'\")}]");
    return !text.isEmpty() && joiners.contains(text.front());
}

QString withoutLeadingWhitespace(const QString& text) {
    qsizetype i = 0;
    while (i < text.size() && text.at(i).isSpace()) ++i;
    return text.mid(i);
}

}  // namespace

// With the label "Speaker", the words "Hello", "," and "world" of one speaker give "[Speaker 1]",
// a line end and "Hello, world": the comma joins directly, and "world" gets a blank.
QString DiarizedTranscriptFormatter::format(const QJsonArray& words, const QString& label) {
    QString buffer;
    QHash<QString, int> speakerNumbers;
    std::optional<QString> currentSpeaker;
    for (const QJsonValue& element : words) {
        const QJsonObject word = element.toObject();
        const QString text = memberText(word, QStringLiteral("text"), QString());
        const QString type = memberText(word, QStringLiteral("type"), QStringLiteral("word"));
        const QString speaker = memberText(word, QStringLiteral("speaker_id"), QStringLiteral("unknown"));

        if (type == QLatin1String("spacing")) {
            // Spacing never opens a block, and before the first word it is dropped.
            if (currentSpeaker) buffer += text;
            continue;
        }
        if (text.trimmed().isEmpty()) continue;

        // A speaker who returns keeps the first number; words without an id share the speaker
        // "unknown".
        if (!speakerNumbers.contains(speaker)) speakerNumbers.insert(speaker, int(speakerNumbers.size()) + 1);
        // An unset speaker differs from every id, so the first word opens a block too.
        if (currentSpeaker != speaker) {
            if (!buffer.isEmpty()) buffer += QStringLiteral("\n\n");
            buffer += QStringLiteral("[%1 %2]\n").arg(label).arg(speakerNumbers.value(speaker));
            currentSpeaker = speaker;
        }
        if (!buffer.isEmpty() && !buffer.endsWith(QLatin1Char('\n'))) {
            if (!buffer.endsWith(QLatin1Char(' ')) && !startsWithoutBlank(text)) buffer += QLatin1Char(' ');
            buffer += text;
        } else {
            // Just after a label line, the word's own leading blanks would indent the block.
            buffer += withoutLeadingWhitespace(text);
        }
    }
    return buffer.trimmed();
}

QString DiarizedTranscriptFormatter::speakerLabel(const std::optional<QString>& appLanguage) {
    // The interface's language when the transcript is written; English for any other code.
    const QString code = appLanguage.value_or(QString());
    const bool known = L10nCatalogue::supportedLanguages().contains(code);
    return lookupL10n(known ? code : QStringLiteral("en")).speakerLabel();
}

}  // namespace quillora
