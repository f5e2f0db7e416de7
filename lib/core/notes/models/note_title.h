#pragma once

#include <QDateTime>
#include <QString>

namespace quillora {

class L10n;
struct VoiceNote;

// The title a note is shown with: its own, or one made of what it is and when it was
// made ("Voice Note 9:05" for a recording, "Text note 9:05" for typed or pasted text).
class NoteTitle {
public:
    static QString shown(const L10n& l10n, const VoiceNote& note);
    // The hour without a leading zero and the minute in two digits: 9:05.
    static QString clock(const QDateTime& time);
};

}  // namespace quillora
