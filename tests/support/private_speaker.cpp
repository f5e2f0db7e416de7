/*
 * Runs a PulseAudio daemon through its command line and keeps the outcome in static state. start
 * must come before skipReason is asked, because the reason is also empty when nothing has been
 * started yet.
 */
#include "support/private_speaker.h"

#include <QStandardPaths>

#include "support/audio_fixtures.h"

namespace quillora::test {

void PrivateSpeaker::start() {
    if (QStandardPaths::findExecutable(QStringLiteral("pulseaudio")).isEmpty()) {
        skipReason_ = "pulseaudio is not installed: no audio output can play here";
        return;
    }
    // With -n the default configuration is not loaded, so the modules named here are the ones the
    // daemon starts with. The idle time of -1 keeps it running while no player is connected.
    started_ = AudioFixtures::run(QStringLiteral("pulseaudio"),
                                  {"--daemonize=yes", "--exit-idle-time=-1", "--disallow-exit", "-n",
                                   "--load=module-native-protocol-unix", "--load=module-null-sink sink_name=speaker",
                                   "--load=module-always-sink"});
    skipReason_ = started_ ? std::nullopt
                           : std::optional<const char*>("a private PulseAudio server could not be started: no audio output can play");
}

void PrivateSpeaker::stop() {
    if (started_) AudioFixtures::run(QStringLiteral("pulseaudio"), {"--kill"});
    started_ = false;
}

std::optional<const char*> PrivateSpeaker::skipReason() { return skipReason_; }

}  // namespace quillora::test
