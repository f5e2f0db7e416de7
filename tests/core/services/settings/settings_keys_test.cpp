// Every key of the settings table: its default, what a setter stores, what reads back,
// and how a stored value of the wrong form ("yes") reads.
#include <functional>

#include "settings_value_text.h"
#include "settings_test_fixture.h"

namespace quillora::test {

namespace {

using Read = std::function<QCoro::Task<QString>(SettingsService&)>;
using Write = std::function<QCoro::Task<void>(SettingsService&)>;

#define READ(getter) [](SettingsService& s) -> QCoro::Task<QString> { co_return show(co_await s.getter()); }
#define WRITE(setter, ...) [](SettingsService& s) -> QCoro::Task<void> { co_await s.setter(__VA_ARGS__); }

const QString sealed = QStringLiteral("<sealed>");

QList<QVariantMap> salesAndBareAgents() {
    return {QVariantMap{{QStringLiteral("name"), QStringLiteral("Sales")}, {QStringLiteral("id"), QStringLiteral("a1")}},
            QVariantMap{{QStringLiteral("name"), QStringLiteral("Bare")}, {QStringLiteral("id"), QString()}}};
}

// One engine's remembered voice: its id or its label; the closures live as long as the
// table, so the values they hold outlive every read and write.
Read readRememberedVoice(bool label, const char* engine) {
    return [label, name = QString::fromLatin1(engine)](SettingsService& s) -> QCoro::Task<QString> {
        const QString e = name;
        if (label) co_return show(co_await s.getRememberedTtsVoiceLabel(e));
        co_return show(co_await s.getRememberedTtsVoiceId(e));
    };
}
Write rememberVoice(const char* engine, const char* id, const char* label) {
    return [e = QString::fromLatin1(engine), i = QString::fromLatin1(id), l = QString::fromLatin1(label)](
               SettingsService& s) -> QCoro::Task<void> {
        const QString name = e, voice = i, shown = l;
        co_await s.rememberTtsVoice(name, voice, shown);
    };
}

struct KeyCase {
    QString key;
    Read read;
    QString defaultValue;  // what a fresh store reads
    Write write;           // none for keys the store only reads
    QString stored;        // the row after `write` (`sealed`: sealed, never the clear value)
    QString readBack;      // what reads after `write`
    QString readOfYes;     // what reads when the row holds "yes"
};

const QList<KeyCase>& cases() {
    static const QList<KeyCase> list = {
        // Transcription.
        {"transcription_provider", READ(getTranscriptionProvider), "whisperLocal",
         WRITE(setTranscriptionProvider, TranscriptionProvider::groq), "groq", "groq", "whisperLocal"},
        {"whisper_local_model", READ(getWhisperLocalModel), "base", WRITE(setWhisperLocalModel, "small"), "small",
         "small", "yes"},
        {"whisper_local_model", READ(getWhisperLocalModelOrNull), "<none>", WRITE(setWhisperLocalModel, "tiny"),
         "tiny", "tiny", "yes"},
        {"groq_model", READ(getGroqModel), "whisper-large-v3", WRITE(setGroqModel, "whisper-large-v3-turbo"),
         "whisper-large-v3-turbo", "whisper-large-v3-turbo", "yes"},
        {"elevenlabs_model", READ(getElevenLabsModel), "scribe_v2", WRITE(setElevenLabsModel, "scribe_v1"),
         "scribe_v1", "scribe_v1", "yes"},
        {"default_language", READ(getDefaultLanguage), "auto", WRITE(setDefaultLanguage, "SLK"), "SLK", "sk", "yes"},
        {"auto_transcribe", READ(getAutoTranscribe), "true", WRITE(setAutoTranscribe, false), "false", "false",
         "true"},
        {"auto_transcribe_imports", READ(getAutoTranscribeImports), "false", WRITE(setAutoTranscribeImports, true),
         "true", "true", "false"},
        {"auto_transcribe_max_minutes", READ(getAutoTranscribeMaxMinutes), "15",
         WRITE(setAutoTranscribeMaxMinutes, 0), "0", "0", "15"},
        {"filter_bracketed_text", READ(getFilterBracketedText), "true", WRITE(setFilterBracketedText, false),
         "false", "false", "true"},
        {"diarize", READ(getDiarize), "false", WRITE(setDiarize, true), "true", "true", "false"},
        {"diarize_imports", READ(getDiarizeImports), "false", WRITE(setDiarizeImports, true), "true", "true",
         "false"},
        {"num_speakers", READ(getNumSpeakers), "0", WRITE(setNumSpeakers, 3), "3", "3", "0"},
        {"wifi_only_download", READ(getWifiOnlyDownload), "true", WRITE(setWifiOnlyDownload, false), "false",
         "false", "false"},
        {"app_language", READ(getAppLanguage), "<none>", WRITE(setAppLanguage, "de"), "de", "de", "yes"},
        // Language models and merging.
        {"llm_provider", READ(getLlmProvider), "<none>", WRITE(setLlmProvider, "groq"), "groq", "groq", "yes"},
        {"llm_model", READ(getLlmModel), "<none>", WRITE(setLlmModel, "gpt-4.1"), "gpt-4.1", "gpt-4.1", "yes"},
        {"llm_model_strong", READ(getLlmModelStrong), "<none>", WRITE(setLlmModelStrong, "llama-3.3-70b-versatile"),
         "llama-3.3-70b-versatile", "openai/gpt-oss-120b", "yes"},
        {"llm_model_rewrite", READ(getLlmModelRewrite), "<none>", WRITE(setLlmModelRewrite, "gemini-2.0-flash"),
         "gemini-2.0-flash", "gemini-2.5-flash", "yes"},
        {"auto_generate_title", READ(getAutoGenerateTitle), "true", WRITE(setAutoGenerateTitle, false), "false",
         "false", "true"},
        {"auto_summarize", READ(getAutoSummarize), "false", WRITE(setAutoSummarize, true), "true", "true", "false"},
        {"auto_tagging", READ(getAutoTagging), "false", WRITE(setAutoTagging, true), "true", "true", "false"},
        {"auto_assign_project", READ(getAutoAssignProject), "true", WRITE(setAutoAssignProject, false), "false",
         "false", "true"},
        {"auto_extract_tasks", READ(getAutoExtractTasks), "true", WRITE(setAutoExtractTasks, false), "false",
         "false", "true"},
        {"quick_notes_ai_processing", READ(getQuickNotesAiProcessing), "false",
         WRITE(setQuickNotesAiProcessing, true), "true", "true", "false"},
        {"delete_audio_on_merge", READ(getDeleteAudioOnMerge), "true", WRITE(setDeleteAudioOnMerge, false), "false",
         "false", "true"},
        // Clipboard, desktop and hotkey.
        {"quick_notes_auto_copy", READ(getQuickNotesAutoCopy), "true", WRITE(setQuickNotesAutoCopy, false), "false",
         "false", "true"},
        {"desktop_auto_paste", READ(getDesktopAutoPaste), "true", WRITE(setDesktopAutoPaste, false), "false",
         "false", "true"},
        {"copy_to_clipboard_after_transcription", READ(getCopyToClipboardAfterTranscription), "true",
         WRITE(setCopyToClipboardAfterTranscription, false), "false", "false", "false"},
        {"desktop_hotkey", READ(getDesktopHotkey), "caps_lock", {}, {}, {}, "yes"},
        // Clean-up.
        {"trash_retention_hours", READ(getTrashRetentionHours), "24", WRITE(setTrashRetentionHours, 0), "0", "0",
         "24"},
        {"scratchpad_auto_delete_hours", READ(getScratchpadAutoDeleteHours), "24",
         WRITE(setScratchpadAutoDeleteHours, 72), "72", "72", "24"},
        {"auto_delete_audio_hours", READ(getAutoDeleteAudioHours), "48", WRITE(setAutoDeleteAudioHours, 0), "0",
         "0", "48"},
        {"auto_delete_protect_minutes", READ(getAutoDeleteProtectMinutes), "15",
         WRITE(setAutoDeleteProtectMinutes, 30), "30", "30", "15"},
        // Display and sharing.
        {"export_content_type", READ(getExportContentType), "transcript", WRITE(setExportContentType, "summary"),
         "summary", "summary", "yes"},
        {"summary_first", READ(getSummaryFirst), "false", WRITE(setSummaryFirst, true), "true", "true", "false"},
        {"global_search", READ(getGlobalSearch), "true", WRITE(setGlobalSearch, false), "false", "false", "true"},
        {"global_tag_filter", READ(getGlobalTagFilter), "true", WRITE(setGlobalTagFilter, false), "false", "false",
         "true"},
        {"floating_bubble_enabled", READ(getFloatingBubbleEnabled), "false", WRITE(setFloatingBubbleEnabled, true),
         "true", "true", "false"},
        {"compact_view", READ(getCompactView), "false", WRITE(setCompactView, true), "true", "true", "false"},
        {"notes_expanded", READ(getNotesExpanded), "false", WRITE(setNotesExpanded, true), "true", "true", "false"},
        // Reminders.
        {"task_reminders_enabled", READ(getTaskRemindersEnabled), "true", WRITE(setTaskRemindersEnabled, false),
         "false", "false", "false"},
        {"task_reminder_hour", READ(getTaskReminderTime), "09:00", WRITE(setTaskReminderTime, 18, 5), "18", "18:05",
         "09:00"},
        {"task_reminder_minute", READ(getTaskReminderTime), "09:00", WRITE(setTaskReminderTime, 7, 45), "45",
         "07:45", "09:00"},
        // Audio devices: empty reads as unset.
        {"audio_input_device_id", READ(getAudioInputDeviceId), "<none>", WRITE(setAudioInputDevice, "mic-1", "USB"),
         "mic-1", "mic-1", "yes"},
        {"audio_input_device_label", READ(getAudioInputDeviceLabel), "<none>",
         WRITE(setAudioInputDevice, "mic-1", "USB"), "USB", "USB", "yes"},
        {"audio_output_device_id", READ(getAudioOutputDeviceId), "<none>",
         WRITE(setAudioOutputDevice, "out-2", "Speakers"), "out-2", "out-2", "yes"},
        {"audio_output_device_label", READ(getAudioOutputDeviceLabel), "<none>",
         WRITE(setAudioOutputDevice, "out-2", "Speakers"), "Speakers", "Speakers", "yes"},
        // Speech output and voice assistant.
        {"tts_provider", READ(getTtsProvider), "auto", WRITE(setTtsProvider, "openai"), "openai", "openai", "yes"},
        {"tts_voice_id", READ(getTtsVoiceId), "<none>", WRITE(setTtsVoiceId, "v-9"), "v-9", "v-9", "yes"},
        {"tts_voice_label", READ(getTtsVoiceLabel), "<none>", WRITE(setTtsVoiceLabel, "Nova"), "Nova", "Nova",
         "yes"},
        // The voice each cloud engine keeps while another one is chosen.
        {"tts_voice_id_openai", readRememberedVoice(false, "openai"), "<none>", rememberVoice("openai", "nova", "Nova"),
         "nova", "nova", "yes"},
        {"tts_voice_label_elevenlabs", readRememberedVoice(true, "elevenlabs"), "<none>",
         rememberVoice("elevenlabs", "v-a", "Alpha"), "Alpha", "Alpha", "yes"},
        {"tts_model_id", READ(getTtsModelId), "eleven_flash_v2_5", WRITE(setTtsModelId, "eleven_v3"), "eleven_v3",
         "eleven_v3", "yes"},
        {"assistant_mode", READ(getAssistantMode), "native", WRITE(setAssistantMode, "agent"), "agent", "agent",
         "yes"},
        {"elevenlabs_agent_id", READ(getElevenLabsAgentId), "<none>", WRITE(setElevenLabsAgentId, "ag-1"), "ag-1",
         "ag-1", "yes"},
        {"elevenlabs_active_agent", READ(getElevenLabsActiveAgentIndex), "0", WRITE(setElevenLabsActiveAgentIndex, 2),
         "2", "2", "0"},
        {"elevenlabs_agents_json", READ(getElevenLabsAgents), "[]",
         WRITE(setElevenLabsAgents, salesAndBareAgents()),
         "Sales|a1;;Bare|", "[Sales=a1]", "[]"},
        // Interpreter.
        {"translator_lang_a", READ(getTranslatorPair), "sk/en/false", WRITE(setTranslatorPair, "de", "fr", true), "de",
         "de/fr/true", "yes/en/false"},
        {"translator_lang_b", READ(getTranslatorPair), "sk/en/false", WRITE(setTranslatorPair, "de", "fr", false),
         "fr", "de/fr/false", "sk/yes/false"},
        {"translator_auto_detect", READ(getTranslatorPair), "sk/en/false", WRITE(setTranslatorPair, "sk", "en", true),
         "true", "sk/en/true", "sk/en/false"},
        {"translator_configured", READ(isTranslatorConfigured), "false", WRITE(setTranslatorPair, "sk", "en", false),
         "true", "true", "false"},
        {"translator_voice_enabled", READ(getTranslatorVoiceEnabled), "true", WRITE(setTranslatorVoiceEnabled, false),
         "false", "false", "true"},
        {"translator_auto_copy_translation", READ(getTranslatorAutoCopyTranslation), "false",
         WRITE(setTranslatorAutoCopyTranslation, true), "true", "true", "false"},
        // App lock and call recording.
        {"app_lock_enabled", READ(getAppLockEnabled), "false", {}, {}, {}, "false"},
        {"app_lock_use_biometric", READ(getAppLockUseBiometric), "true", {}, {}, {}, "false"},
        {"call_recording_root_mode", READ(getCallRecordingRootMode), "false", {}, {}, {}, "false"},
        {"auto_call_recording", READ(getAutoCallRecording), "false", {}, {}, {}, "false"},
        // Secrets: a stored text without the sealed form reads as unset.
        {"api_key_elevenlabs", READ(getElevenLabsApiKey), "<none>", WRITE(setElevenLabsApiKey, "el-key-1"), sealed,
         "el-key-1", "<none>"},
        {"api_key_anthropic", READ(getAnthropicApiKey), "<none>", WRITE(setAnthropicApiKey, "sk-ant-1"), sealed,
         "sk-ant-1", "<none>"},
        {"api_key_openai", READ(getOpenAIApiKey), "<none>", WRITE(setOpenAIApiKey, "sk-openai-1"), sealed,
         "sk-openai-1", "<none>"},
        {"api_key_gemini", READ(getGeminiApiKey), "<none>", WRITE(setGeminiApiKey, "AIza-1"), sealed, "AIza-1",
         "<none>"},
        {"api_key_groq", READ(getGroqApiKey), "<none>", WRITE(setGroqApiKey, "gsk_1"), sealed, "gsk_1", "<none>"},
        {"api_key_firecrawl", READ(getFirecrawlApiKey), "<none>", WRITE(setFirecrawlApiKey, "fc-1"), sealed, "fc-1",
         "<none>"},
        {"sync_master_key_b64", READ(getSyncMasterKey), "<none>",
         WRITE(setSyncMasterKey, "AAECAwQFBgcICQoLDA0ODxAREhMUFRYXGBkaGxwdHh8="), sealed,
         "AAECAwQFBgcICQoLDA0ODxAREhMUFRYXGBkaGxwdHh8=", "<none>"},
    };
    return list;
}

#undef READ
#undef WRITE

}  // namespace

TEST_F(SettingsTest, EveryKeyHasItsDefaultEncodingAndReadRule) {
    for (const KeyCase& c : cases()) {
        SCOPED_TRACE(c.key.toStdString());
        clearAllRows();
        EXPECT_EQ(awaitTask(c.read(*settings)), c.defaultValue) << "default";

        if (c.write) {
            awaitTask(c.write(*settings));
            const std::optional<QString> row = rawRow(c.key);
            ASSERT_TRUE(row.has_value()) << "stored row";
            if (c.stored == sealed) {
                EXPECT_NE(*row, c.readBack) << "the clear value reached the row";
                EXPECT_TRUE(row->contains(QLatin1Char(':')));
            } else {
                EXPECT_EQ(*row, c.stored) << "stored row";
            }
            EXPECT_EQ(awaitTask(c.read(*settings)), c.readBack) << "read back from memory";
            reopen();
            EXPECT_EQ(awaitTask(c.read(*settings)), c.readBack) << "read back after a restart";
        }

        clearAllRows();
        putRawRow(c.key, QStringLiteral("yes"));
        EXPECT_EQ(awaitTask(c.read(*settings)), c.readOfYes) << "stored \"yes\"";
    }
}

}  // namespace quillora::test
