#pragma once

#include <QStringList>
#include <QTemporaryDir>
#include <memory>

#include "core/services/settings/settings_service.h"
#include "core/services/transcription/notes_repository_transcription_store.h"
#include "core/services/transcription/settings_service_transcription_settings.h"
#include "fakes/fake_audio_recorder_platform.h"
#include "fakes/fake_recorder_settings.h"
#include "fakes/fake_vault_service.h"
#include "core/services/audio/audio_recorder_service.h"
#include "core/services/notes/notes_repository.h"
#include "support/test_database.h"

namespace quillora::test {

// What a hotkey dictation is made with, real over a test database: the settings, the notes
// repository and the queue's view of it, and the recorder on a scripted microphone, which
// writes into `recordings`.
struct DictationStore {
    TestDatabase database;
    QTemporaryDir recordings;
    SettingsService settings;
    FakeVaultService vault;
    NotesRepository notes{database.db(), vault, [this] { return QStringList{recordings.path()}; }};
    NotesRepositoryTranscriptionStore noteStore{notes};
    SettingsServiceTranscriptionSettings transcriptionSettings{settings};
    FakeAudioRecorderPlatform* microphone = new FakeAudioRecorderPlatform();
    FakeRecorderSettings recorderSettings;
    AudioRecorderService recorder{std::unique_ptr<AudioRecorderPlatform>(microphone), nullptr, &recorderSettings,
                                  [this]() -> QCoro::Task<QString> { co_return recordings.path(); }};
};

}  // namespace quillora::test
