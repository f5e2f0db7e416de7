#pragma once

#include <QMap>
#include <QProcessEnvironment>
#include <QString>
#include <QTemporaryDir>
#include <memory>
#include <optional>

#include "core/database/tables/notes_table.h"
#include "core/database/tables/transcription_jobs_table.h"
#include "servers/stt_provider_server.h"
#include "support/dictation/paste_target_window.h"
#include "support/dictation/quillora_process.h"
#include "support/dictation/virtual_microphone.h"
#include "support/dictation/x_keyboard.h"

namespace quillora {
class AppDatabase;
}

namespace quillora::test {

// The whole road of one dictation on this machine: the real program with a store of its
// own, transcribing through a loopback server that answers as the OpenAI engine does,
// recording from a virtual microphone that speaks, on the X server of the tests, with a
// small focused window of another application to paste into.
class DictationRoad {
public:
    struct Options {
        QString transcript = QStringLiteral("Remember to call the plumber on Monday morning.");
        bool autoTranscribe = true;
        QStringList arguments;  // of the program
        QMap<QString, QString> environment;  // added to the program's
    };

    explicit DictationRoad(Options options);
    DictationRoad() : DictationRoad(Options{}) {}
    ~DictationRoad();

    // Why the road cannot run on this machine, none when it can.
    std::optional<QString> unavailable() const;
    // Prepares the store, starts the program and waits until it listens for the hotkey
    // and the target window has the focus; on failure `why` says what went wrong.
    bool start(QString* why);
    // Starts the program again on the store it left, once the running one has ended.
    bool restart(QString* why);
    // Leaves `name` out of the environment of the program's next start.
    void removeFromEnvironment(const QString& name) { environment_.remove(name); }
    // Set to a text, the program kills itself with SIGKILL right after printing a line
    // that holds it.
    static inline const QString killAfterLineVariable = QStringLiteral("QUILLORA_TEST_KILL_AFTER_LINE");

    // CapsLock as a user presses it, through xdotool.
    static void capsLockDown();
    static void capsLockUp();
    // Runs the event loop until the target window holds text; false after `timeoutMs`.
    bool waitForPaste(int timeoutMs = 20000);

    // The rows as the program wrote them.
    QList<Note> notes();
    QList<TranscriptionJob> jobs();

    const Options& options() const { return options_; }
    SttProviderServer& engine() { return engine_; }
    PasteTargetWindow& target() { return target_; }
    XKeyboard& keyboard() { return keyboard_; }
    QuilloraProcess& app() { return *app_; }
    VirtualMicrophone& microphone() { return *microphone_; }
    static inline const QString scratchpadProjectId = QStringLiteral("system-scratchpad-project");

private:
    bool prepareStore(QString* why);
    bool launch(QString* why);
    AppDatabase& reader();

    Options options_;
    QTemporaryDir root_;
    QProcessEnvironment environment_;
    std::unique_ptr<VirtualMicrophone> microphone_;
    SttProviderServer engine_;
    XKeyboard keyboard_;
    PasteTargetWindow target_;
    std::unique_ptr<QuilloraProcess> app_;
    std::unique_ptr<AppDatabase> reader_;
};

}  // namespace quillora::test
