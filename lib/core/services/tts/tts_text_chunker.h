#pragma once

#include <QString>
#include <QStringList>

namespace quillora {

// Cuts a long text into pieces that a speech engine reads one after another: whole
// paragraphs where they fit, else whole sentences, gathered up to about 500 characters.
// Lengths count UTF-16 code units.
class TtsTextChunker {
public:
    static constexpr int maxChunkLength = 500;
    // A last piece shorter than this joins the one before it.
    static constexpr int minLastChunkLength = 100;

    static QStringList split(const QString& text);

private:
    static QStringList units(const QString& text);
};

}  // namespace quillora
