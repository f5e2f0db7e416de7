// A recorder failure as the user reads it: told by its cause in the interface's language.
#include <gtest/gtest.h>

#include "l10n/l10n_delegate.h"
#include "core/failure_texts/recorder_failure_text.h"

namespace quillora::test {
namespace {

// One recorder cause with the sentence expected in each language; the literals are UTF-8 and must
// be converted as such before comparing.
struct Case {
    RecorderFailure cause;
    const char* english;
    const char* german;
};

// The last three causes share one general sentence, so the text alone does not tell them apart. A
// cause added to the enum is tested only once it gets a row here.
const Case kCases[] = {
    {RecorderFailure::permissionDenied, "Microphone not allowed", "Mikrofon nicht erlaubt"},
    {RecorderFailure::noInputDevice, "No microphone detected. Please connect a microphone before recording.",
     "Kein Mikrofon erkannt. Bitte schließe vor der Aufnahme ein Mikrofon an."},
    {RecorderFailure::devicesUnreadable, "No audio input devices found", "Keine Audioeingabegeräte gefunden"},
    {RecorderFailure::notSaved, "A file in the app's storage could not be read or written.",
     "Eine Datei im Speicher der App konnte nicht gelesen oder geschrieben werden."},
    {RecorderFailure::noAudio, "Audio recording is empty or incomplete. Please record it again.",
     "Die Audioaufnahme ist leer oder unvollständig. Bitte nimm sie erneut auf."},
    {RecorderFailure::captureFailed, "Quillora recording failed", "Quillora-Aufnahme fehlgeschlagen"},
    {RecorderFailure::tooLong, "Quillora recording failed", "Quillora-Aufnahme fehlgeschlagen"},
    {RecorderFailure::microphoneNotReleased, "Quillora recording failed", "Quillora-Aufnahme fehlgeschlagen"},
};

TEST(RecorderFailureTextTest, EachCauseIsToldInTheInterfaceLanguage) {
    const L10n en = lookupL10n("en");
    const L10n de = lookupL10n("de");
    for (const Case& c : kCases) {
        // The cause has no printed name, so a failing row is identified by its enum number.
        SCOPED_TRACE(static_cast<int>(c.cause));
        const QString english = recorderFailureText(en, c.cause);
        EXPECT_EQ(english, QString::fromUtf8(c.english));
        EXPECT_EQ(recorderFailureText(de, c.cause), QString::fromUtf8(c.german));
        // Guards the table itself: if a row simply repeated the unknown-error sentence, the
        // equality check above would pass, and this line would still fail.
        EXPECT_NE(english, en.unknownError());
    }
}

}  // namespace
}  // namespace quillora::test
