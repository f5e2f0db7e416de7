/*
 * Breaks a text into an ordered list of chunks in two passes. First units yields trimmed
 * paragraphs, or the sentences of a paragraph over the limit; then split packs these greedily, in
 * order. Packed units are joined by a blank line, even sentences that came from one paragraph.
 */
#include "core/services/tts/tts_text_chunker.h"

#include <QRegularExpression>

namespace quillora {

namespace {

const QString kBlankLine = QStringLiteral("\n\n");

}  // namespace

QStringList TtsTextChunker::units(const QString& text) {
    static const QRegularExpression paragraphBreak(QStringLiteral("\n{2,}"));
    static const QRegularExpression sentenceEnd(QStringLiteral("(?<=[.!?])\\s+"));
    QStringList out;
    for (const QString& raw : text.split(paragraphBreak)) {
        const QString paragraph = raw.trimmed();
        if (paragraph.isEmpty()) continue;
        if (paragraph.size() <= maxChunkLength) {
            out << paragraph;
            continue;
        }
        // A sentence longer than a chunk stays whole.
        for (const QString& piece : paragraph.split(sentenceEnd)) {
            const QString sentence = piece.trimmed();
            if (!sentence.isEmpty()) out << sentence;
        }
    }
    return out;
}

QStringList TtsTextChunker::split(const QString& text) {
    QStringList chunks;
    QString current;
    for (const QString& unit : units(text)) {
        if (current.isEmpty()) {
            current = unit;
        } else if (current.size() + unit.size() + 1 <= maxChunkLength) {
            current += kBlankLine + unit;
        } else {
            chunks << current.trimmed();
            current = unit;
        }
    }
    if (!current.isEmpty()) chunks << current.trimmed();
    // A short tail joins its predecessor even past the limit: units of 450 and 60 are kept apart
    // above (511 > 500), yet leave here as one chunk of 512.
    if (chunks.size() >= 2 && chunks.last().size() < minLastChunkLength) {
        const QString last = chunks.takeLast();
        chunks.last() += kBlankLine + last;
    }
    // Empty or blank text yields no units and comes back unchanged, so the list has at least one
    // entry.
    if (chunks.isEmpty()) chunks << text;
    return chunks;
}

}  // namespace quillora
